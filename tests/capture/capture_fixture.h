#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/menu_bar.h"
#include "capture/capture_window.h"
#include "formats/action_recorder.h"
#include "harness/pty_pair.h"
#include "platform/qt_access.h"
#include "platform/test_services.h"
#include "tests/app/config_folder.h"
#include "tests/capture/hex.h"

namespace testing_capture {

// The capture window on the test services: a fresh preferences folder and settings, the
// scripts recorded, the test pattern at 720 x 486 on a clock moved by hand, a simulated
// FireWire bus, and the menu bar installed.
class CaptureTest : public ConfigFolderTest {
 protected:
  void SetUp() override {
    ConfigFolderTest::SetUp();
    platform::SetAppMenuBar(&TheMenu());
  }
  void TearDown() override {
    platform::CloseAllWindows();
    platform::DestroyClosedWindows();
    platform::SetAppMenuBar(nullptr);
    ReleaseMenu();
    ConfigFolderTest::TearDown();
  }

  class CaptureWindow& Open() {
    return CaptureWindow();
  }
  // The capture window becomes the active window, as a click on it makes it.
  void Activate(platform::Window& w) { QApplication::setActiveWindow(platform::qt::WidgetOf(w)); }
  // A socat pair as the second serial port of the system's list; the first one is missing.
  harness::PtyPair& SerialDeck() {
    pty_ = std::make_unique<harness::PtyPair>(tmp_.path().toStdString());
    EXPECT_TRUE(pty_->Ready()) << pty_->Error();
    rt_.serialPorts.ports = {{"ttyS0", tmp_.path().toStdString() + "/no-such-port"},
                             {"deck", pty_->DeckEnd()}};
    return *pty_;
  }
  std::string Received(size_t atLeast = 0) { return Hex(pty_->Read(atLeast, atLeast ? 1000 : 50)); }
  std::vector<std::string> Frames() {
    std::vector<std::string> out;
    for (const auto& f : rt_.firewire.frames) out.push_back(Hex(std::string(f.begin(), f.end())));
    rt_.firewire.frames.clear();
    return out;
  }

  platform::FakeRuntime rt_;
  testing_formats::ActionRecorder scripts_;
  std::unique_ptr<harness::PtyPair> pty_;
};

}  // namespace testing_capture
