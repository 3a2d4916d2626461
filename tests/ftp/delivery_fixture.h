#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/vxm_module.h"
#include "ftp/delivery.h"
#include "ftp/favourites.h"
#include "ftp/ftp_globals.h"
#include "ftp/quickftpwindow.h"
#include "host/image_host.h"
#include "platform/file_items.h"
#include "platform/script_runtime.h"
#include "platform/test_services.h"
#include "save/savewindow.h"
#include "scripts/bridge.h"
#include "shell/startup.h"

// The program as start-up leaves it, FTP delivery wired, on the test services and the real
// image host, with a fresh configuration folder (for the favourites file). The messages shown
// are kept; the image host's front document is made by Document().
class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid());
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", config_.path().toUtf8().constData(), 1);
    previous_ = platform::SetScriptEngine(&host_);
    shell::PrepareStart();
    rt_.processes.SwitchTo("8BIM");
  }
  void TearDown() override {
    shell::ReleaseAll();
    VXMModule::ClearDocumentGlobals();
    platform::SetScriptEngine(previous_);
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  // A saved white document of w x h square pixels in front, four channels when `alpha`, and
  // the document globals read from it as the save entry reads them.
  void Document(int w, int h, bool alpha, const std::string& name = "promo.psd") {
    host::Document& d = host_.NewDocument(w, h, 1.0);
    if (alpha) d.alpha = host::Channel(w, h, 255);
    d.name = name;
    d.path = config_.path().toStdString() + "/" + name;
    VXMModule::ReadDocumentGlobals(ParseDocumentDescription(getdocinfo({})));
  }

  // The favourites file with one favourite, the default one.
  static void Favourite(const std::string& name, const std::string& server,
                        const std::string& login, const std::string& password) {
    ftp::FavouritesFile file;
    file.defaultName = name;
    file.favourites.push_back({name, server, "", login, password});
    std::string error;
    ASSERT_TRUE(ftp::WriteFavouritesFile(file, &error)) << error;
  }

  // Quick save's settings: to FTP, Targa at "No Resizing", Separate Files as asked.
  static void QuickToFtp(bool separateFiles) {
    App& a = TheApp();
    a.enablequicksave = 1;
    a.quicksavetype = 1;
    a.savefiletype = 0;
    a.savefileformat = 4;
    a.defaultsepfiles = separateFiles ? 1 : 0;
  }

  // Lets the event loop run until the delivery has ended, its clean-up included (a cancel's, or
  // the one behind a failed upload's error).
  static bool WaitForEnd(int ms = 20000) {
    return QTest::qWaitFor(
        [] {
          return !ftp::Delivering() &&
                 !(FTPGlobals::FTPSession && FTPGlobals::FTPSession->CleaningUp());
        },
        ms);
  }

  std::vector<std::string> Messages() const { return rt_.messages.Texts(); }

  platform::FakeRuntime rt_;
  host::ImageHost host_;
  QTemporaryDir config_;
  std::optional<std::string> savedConfig_;
  platform::ScriptEngine* previous_ = nullptr;
};
