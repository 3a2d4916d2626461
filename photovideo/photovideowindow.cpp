/*
 * Builds the Photo-Video window and starts conversions from what it holds. Event_Open fills the
 * controls and the colour c from the defaults in App; from then on the controls, c, source and
 * destination are the working state, and App's defaults are written back only by "Save as
 * defaults". RUN goes through run, which hands p2v::Run the folder choice, a way to read the
 * settings and a progress callback, while quickrun passes the current settings alone to
 * p2v::QuickRun. RUN and Cancel hide the window and do not destroy it, so its values last until
 * the next showing.
 */
#include "photovideo/photovideowindow.h"

#include "app/app.h"
#include "app/menu_bar.h"
#include "app/vxm_module.h"
#include "photovideo/runs.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "save/production_files.h"

namespace {

using platform::Rect;

platform::Color ToColor(uint32_t c) {
  return {static_cast<uint8_t>(p2v::RedOf(c)), static_cast<uint8_t>(p2v::GreenOf(c)),
          static_cast<uint8_t>(p2v::BlueOf(c))};
}

// A popup's row from a stored setting; a value that names no row leaves the first one.
void SelectStoredRow(platform::PopupMenu& popup, int32_t stored) {
  if (stored >= 0 && stored < popup.ListCount()) popup.SetListIndex(stored);
}

// Clears the progress line however a run ends.
struct ProgressLine {
  // Holds a reference to the label, so the label must outlive this object; the destructor writes
  // to it.
  explicit ProgressLine(platform::StaticText& t) : text(t) {}
  ~ProgressLine() { text.SetText(""); }
  platform::StaticText& text;
};

}  // namespace

std::string FolderFieldText(const std::string& path) {
  return save::FolderText(path);
}

photovideowindow::photovideowindow() : platform::Window("photovideowindow") {}

void photovideowindow::Layout() {
  SetMenuBar(&TheMenu());
  SetFrame(Frame::ModalDialog);
  SetPlacement(Placement::MainScreenCentre);
  SetWidth(414);
  SetHeight(515);
  SetTitle("Photo-Video");
  SetCloseBox(false);
  // Made at start-up and hidden at once: made hidden, it never flashes on the screen.
  SetVisibleAtCreation(false);
}

void photovideowindow::CreateControls() {
  PushButton1 = &Add<platform::PushButton>("PushButton1", Rect{318, 20, 82, 24}, "RUN");
  PushButton1->SetDefault(true);
  PushButton1->Action = [this] { PushButton1_Action(); };
  PushButton2 = &Add<platform::PushButton>("PushButton2", Rect{318, 54, 82, 24}, "Cancel");
  PushButton2->SetCancel(true);
  PushButton2->Action = [this] { PushButton2_Action(); };

  StaticText4 = &Add<platform::StaticText>(
      "StaticText4", Rect{20, 224, 374, 30},
      "NOTE:  If you do not select \"Run on folder\" below, this will be applied only to the open "
      "file you have in Photoshop.");
  StaticText4->SetFont({"System", 10});
  StaticText4->SetMultiline(true);

  GroupBox1 = &Add<platform::GroupBox>("GroupBox1", Rect{14, 284, 386, 217}, "Batch");
  runfolder = &Add<platform::CheckBox>("runfolder", Rect{28, 308, 200, 20}, "Run on folder");
  Separator1 = &Add<platform::Separator>("Separator1", Rect{28, 334, 358, 4});
  StaticText5 = &Add<platform::StaticText>("StaticText5", Rect{28, 344, 200, 18}, "Source folder:");
  sourcefield = &Add<platform::EditField>("sourcefield", Rect{28, 364, 270, 22});
  sourcefield->SetReadOnly(true);
  PushButton3 = &Add<platform::PushButton>("PushButton3", Rect{306, 364, 80, 22}, "Select");
  PushButton3->Action = [this] { PushButton3_Action(); };
  Separator2 = &Add<platform::Separator>("Separator2", Rect{28, 420, 358, 4});
  StaticText6 =
      &Add<platform::StaticText>("StaticText6", Rect{28, 430, 200, 18}, "Destination folder:");
  destinationfield = &Add<platform::EditField>("destinationfield", Rect{28, 450, 270, 22});
  destinationfield->SetReadOnly(true);
  PushButton4 = &Add<platform::PushButton>("PushButton4", Rect{306, 450, 80, 22}, "Select");
  PushButton4->Action = [this] { PushButton4_Action(); };
  Separator3 = &Add<platform::Separator>("Separator3", Rect{28, 482, 358, 4});
  subfolders =
      &Add<platform::CheckBox>("subfolders", Rect{28, 392, 200, 20}, "Include sub folders");
  // The loop runs after the controls are made because it needs their pointers. Their positions
  // count from the window and not from the box: Separator3's top of 482 would lie far outside a
  // box 217 high, but falls within its span of 284 to 501.
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           runfolder, Separator1, StaticText5, sourcefield, PushButton3, Separator2, StaticText6,
           destinationfield, PushButton4, Separator3, subfolders})
    c->SetContainer(GroupBox1);

  GroupBox2 = &Add<platform::GroupBox>("GroupBox2", Rect{14, 10, 290, 206}, "Settings");
  StaticText1 = &Add<platform::StaticText>("StaticText1", Rect{28, 40, 120, 20}, "Video Format:");
  // The rows come from the shared table, and the defaults store a row's index, so reordering
  // kFormats or kPixelAspects would change what a stored setting means.
  vidformat = &Add<platform::PopupMenu>(
      "vidformat", Rect{150, 37, 140, 24},
      std::vector<std::string>(std::begin(p2v::kFormats), std::end(p2v::kFormats)));
  vidformat->SetListIndex(0);
  StaticText2 =
      &Add<platform::StaticText>("StaticText2", Rect{28, 74, 120, 20}, "Pixel Aspect Ratio:");
  par = &Add<platform::PopupMenu>(
      "par", Rect{150, 71, 140, 24},
      std::vector<std::string>(std::begin(p2v::kPixelAspects), std::end(p2v::kPixelAspects)));
  par->SetListIndex(0);
  StaticText3 = &Add<platform::StaticText>("StaticText3", Rect{28, 108, 120, 20}, "Image Border:");
  imgborder = &Add<platform::EditField>("imgborder", Rect{150, 105, 44, 24}, "0");
  imgborder->SetLimitText(3);
  BevelButton1 =
      &Add<platform::BevelButton>("BevelButton1", Rect{176, 180, 114, 24}, "Save as defaults");
  BevelButton1->SetFont({"System", 10});
  BevelButton1->Action = [this] { BevelButton1_Action(); };
  StaticText7 = &Add<platform::StaticText>("StaticText7", Rect{28, 146, 120, 20}, "Color:");
  Rectangle1 = &Add<platform::Rectangle>("Rectangle1", Rect{150, 139, 33, 33});
  Rectangle1->SetBorderWidth(1);
  // Uses whatever c holds at this point; Event_Open fills the rectangle again after setting c from
  // the stored parts.
  Rectangle1->SetFillColor(ToColor(c));
  Rectangle1->MouseDown = [this](int x, int y) { return Rectangle1_MouseDown(x, y); };
  p2valpha = &Add<platform::CheckBox>("p2valpha", Rect{28, 182, 140, 20}, "Create Alpha");
  for (platform::Control* c : std::initializer_list<platform::Control*>{
           StaticText1, vidformat, StaticText2, par, StaticText3, imgborder, BevelButton1,
           StaticText7, Rectangle1, p2valpha})
    c->SetContainer(GroupBox2);

  StaticText8 = &Add<platform::StaticText>("StaticText8", Rect{214, 262, 186, 18},
                                           "(Press ESC to stop batch)");
  StaticText8->SetAlignment(platform::StaticText::Align::Right);
  progress = &Add<platform::StaticText>("progress", Rect{14, 262, 196, 18});
  progress->SetFont({"System", 10});
  progress->SetShowsWholeText(true);  // a long file name is read whole
}

void photovideowindow::Event_Open() {
  const App& app = TheApp();
  // CreateControls has already selected row 0 in both popups, so a stored index out of range ends
  // as "D1" or "non".
  SelectStoredRow(*vidformat, app.p2vformat);
  SelectStoredRow(*par, app.p2vpar);
  imgborder->SetText(platform::FormatInt(app.p2vborder));
  // ColourOf holds the stored parts to 0 to 255, so c is a valid colour even when a setting is out
  // of range.
  c = p2v::ColourOf(app.p2vr, app.p2vg, app.p2vb);
  Rectangle1->SetFillColor(ToColor(c));
  p2valpha->SetValue(app.p2valpha == 1);
}

void photovideowindow::PushButton1_Action() {
  // When run reports false the window stays up with its choices intact, so the user can change
  // them and press RUN again.
  if (!run()) return;
  Hide();
  // Unticked after a successful run and after Cancel, so a folder run has to be asked for anew at
  // the next showing. The folders and the sub-folder choice are kept.
  runfolder->SetValue(false);
  VXMModule::SetPSFront();
}

// Closes as a successful run does, but converts nothing. Changed settings are not put back: they
// stay in the controls, and quickrun will use them.
void photovideowindow::PushButton2_Action() {
  Hide();
  runfolder->SetValue(false);
  VXMModule::SetPSFront();
}

void photovideowindow::PushButton3_Action() {
  // The chooser's answer replaces the folder, a cancel included; the field keeps its text then.
  source = platform::SelectFolder("Choose the folder of photos to convert", source);
  if (!source.empty()) sourcefield->SetText(FolderFieldText(source));
}

void photovideowindow::PushButton4_Action() {
  destination = platform::SelectFolder("Choose the folder for the video frames", destination);
  if (!destination.empty()) destinationfield->SetText(FolderFieldText(destination));
}

// Copies the present choices into App, with the popups as row indices. The border is reduced to a
// number here, so "12px" is stored as 12, whereas a run is given the text as typed.
void photovideowindow::BevelButton1_Action() {
  App& app = TheApp();
  app.p2vformat = vidformat->ListIndex();
  app.p2vpar = par->ListIndex();
  app.p2vborder = p2v::BorderSetting(imgborder->Text());
  app.p2vr = p2v::RedOf(c);
  app.p2vg = p2v::GreenOf(c);
  app.p2vb = p2v::BlueOf(c);
  app.p2valpha = p2valpha->Value() ? 1 : 0;
}

bool photovideowindow::Rectangle1_MouseDown(int, int) {
  // The chooser works on a copy that starts as the present colour; c takes it over only when the
  // chooser reports a choice, so a cancel leaves the colour alone.
  platform::Color picked = ToColor(c);
  if (platform::SelectColor(picked, "Select a Color"))
    c = p2v::ColourOf(picked.r, picked.g, picked.b);
  Rectangle1->SetFillColor(ToColor(c));
  return false;
}

// Takes a snapshot by value, with the popups as row texts, which is what the script expects. The
// values are matched to the fields of p2v::Settings by position, so their order must follow that
// struct.
p2v::Settings photovideowindow::CurrentSettings() const {
  return {vidformat->Text(), par->Text(), imgborder->Text(), c, p2valpha->Value()};
}

// The ticks and folders are read once at the start, but the settings go in as a function that
// reads the controls whenever it is called. In the progress callback, a `before` of 0 with the
// name "a.tif" shows "Converting file 1: a.tif", and an empty name blanks the line.
bool photovideowindow::run() {
  const p2v::RunChoice choice{runfolder->Value(), subfolders->Value(), source, destination};
  // Must be a named object declared ahead of the run: its destructor then clears the line after
  // p2v::Run has returned or thrown. An unnamed temporary would be gone before the run began.
  const ProgressLine line(*progress);
  // Nothing turns the event loop during a folder run: the line is painted at once.
  return p2v::Run([this] { return CurrentSettings(); }, choice,
                  [this](int before, const std::string& name) {
                    // A name holding a line end is written out, so the line stays one line.
                    progress->SetText(name.empty()
                                          ? std::string()
                                          : "Converting file " + platform::FormatInt(before + 1) +
                                                ": " + platform::EscapeControlCharacters(name));
                    progress->Refresh();
                  });
}

// Reads the controls even while the window is hidden, so settings changed but not saved as
// defaults count here too. It takes no folder choice and shows no progress.
void photovideowindow::quickrun() {
  p2v::QuickRun(CurrentSettings());
}

// The instance is a local static, so it is set up at the first call, and later calls reach the
// same window with its folders and control values.
class photovideowindow& photovideowindow() {
  static platform::Instance<class photovideowindow> instance;
  return instance.Get();
}
