// The save window's save into a folder: its checks, the replace prompt's answers, and how the
// window ends.
#include "save/local_save.h"

#include <QDir>

#include "save/production_files.h"
#include "save/save_fixture.h"

namespace {

using save::LocalSaveEnd;
using testing_save::Log;

// Runs SaveToFolder on forms built by hand, against a temporary folder and a recording engine, and
// compares the messages, prompts and engine calls logged with the exact list expected. Form fills
// in what the window would hold, Save supplies a prompt that logs itself and answers through the
// shared replacefile flag, and TakeLog hands over what was logged since it was last called. The
// returned end matters as much as the log: KeepWindow leaves the window up for another try, Done
// lets it close.
class LocalSaveTest : public testing_save::SaveTest {
 protected:
  // The form carries the folder only as display text, which FolderText shortens past fifty
  // characters, so Save passes the real path separately.
  save::LocalSaveForm Form(const std::string& name, bool separate = false) const {
    return {name, save::FolderText(Folder()), "Targa", "NTSC D1", false, separate};
  }
  // Saves with the prompt answering `answer` ("" when it must not be asked).
  LocalSaveEnd Save(const save::LocalSaveForm& form, const std::string& answer = "") {
    // The answer travels back only through replacefile: "Replace" sets it, anything else clears
    // it.
    return save::SaveToFolder(form, Folder(), [&] {
      recorder_.log.push_back("prompt");
      EXPECT_FALSE(answer.empty()) << "the prompt was not expected";
      TheApp().replacefile = answer == "Replace";
    });
  }
};

TEST_F(LocalSaveTest, ANameAndAFolderAreNeededBeforeAnythingRuns) {
  struct Case {
    const char* name;
    std::string folderText;
    const char* message;
  };
  const Case cases[] = {
      {"", "/f/", save::kNameAndLocationMessage}, {"promo", "", save::kNameAndLocationMessage},
      {"..", "/f/", save::kBadNameMessage},       {"a/b", "/f/", save::kBadNameMessage},
      {"promo\r", "/f/", save::kBadNameMessage},
  };
  for (const Case& c : cases) {
    save::LocalSaveForm form = Form(c.name);
    // Save still passes the real Folder(), so the empty-location refusal has to come from the
    // shown text alone.
    form.folderText = c.folderText;
    EXPECT_EQ(Save(form), LocalSaveEnd::KeepWindow) << c.name;
    EXPECT_EQ(TakeLog(), Log{std::string("message ") + c.message}) << c.name;
  }
  EXPECT_TRUE(rt_.processes.broughtForward.empty());
}

TEST_F(LocalSaveTest, TheReplacePromptGuardsOnlyTheMainFile) {
  struct Case {
    const char* what;
    std::vector<const char*> existing;
    const char* answer;
    Log expected;
  };
  const std::string main = "SaveTarga24bitD1 F/promo.tga,1.0";
  const std::string alpha = "SaveTarga24bitD1 F/promo_alpha.tga,1.0";
  const Case cases[] = {
      {"new file", {}, "", {"mksepalpha", alpha, "clssepalpha", main}},
      {"only the alpha file exists",
       {"promo_alpha.tga"},
       "",
       {"mksepalpha", alpha, "clssepalpha", main}},
      {"replace", {"promo.tga"}, "Replace", {"prompt", "mksepalpha", alpha, "clssepalpha", main}},
      {"cancel", {"promo.tga"}, "Cancel", {"prompt"}},
      // Another type's file of the same name is no reason to ask.
      {"a TIFF of that name", {"promo.tif"}, "", {"mksepalpha", alpha, "clssepalpha", main}},
  };
  // Four channels give the document an alpha to separate; with three, a single file would be
  // written.
  VXMModule::docchannels = "4";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files touched for the previous case would otherwise bring up the prompt in this one.
    QDir(tmp_.path()).removeRecursively();
    QDir().mkpath(tmp_.path());
    for (const char* name : c.existing) Touch(name);
    TheApp().replacefile = true;  // left over: it must not answer for the user
    // Cancel in the prompt also ends in Done: the window closes although nothing was written.
    EXPECT_EQ(Save(Form("promo", true), c.answer), LocalSaveEnd::Done);
    EXPECT_EQ(TakeLog(), c.expected);
    EXPECT_FALSE(TheApp().replacefile);
  }
}

TEST_F(LocalSaveTest, AVanishedFolderEndsTheWindowWithItsMessage) {
  const std::string gone = Folder() + "gone/";
  const save::LocalSaveForm form{"promo", save::FolderText(gone), "PSD", "NTSC D1", false, false};
  // No prompt is supplied, because a missing folder has to end the save before any question.
  // Unlike a bad name, it does not keep the window.
  EXPECT_EQ(save::SaveToFolder(form, gone, {}), LocalSaveEnd::Done);
  EXPECT_EQ(TakeLog(), Log{std::string("message ") + save::kLocationGoneMessage});
}

TEST_F(LocalSaveTest, ARefusedSizeKeepsTheWindowForAnotherTry) {
  Globals("1920.0", "1080.0", "1.0", "3");
  EXPECT_EQ(Save(Form("promo")), LocalSaveEnd::KeepWindow);
  EXPECT_EQ(TakeLog(),
            Log{"message Your image is not the correct size to be saved as a NTSC D1 file."});
}

TEST_F(LocalSaveTest, ASaveStartedInsideASaveDoesNothing) {
  // As if a second click arrived while the size message of the first save was up.
  Globals("1920.0", "1080.0", "1.0", "3");
  // Starts as the opposite of the expected end, so the check below fails unless the nested call
  // really returned KeepWindow.
  LocalSaveEnd inner = LocalSaveEnd::Done;
  rt_.messages.onShow = [&](const platform::MessageBoxRequest& m) {
    recorder_.Message(m.text);
    rt_.messages.onShow = nullptr;
    // Runs while the first SaveToFolder is still on the stack, waiting for its message to return.
    inner = Save(Form("second"));
  };
  EXPECT_EQ(Save(Form("promo")), LocalSaveEnd::KeepWindow);
  EXPECT_EQ(inner, LocalSaveEnd::KeepWindow);
  EXPECT_EQ(TakeLog(),
            Log{"message Your image is not the correct size to be saved as a NTSC D1 file."});
}

}  // namespace
