#pragma once
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "harness/file_info.h"
#include "host/image_host.h"
#include "platform/script_runtime.h"
#include "platform/text.h"

// A layer of the given name and pixels.
inline host::Layer Named(const std::string& name, host::Raster pixels) {
  host::Layer l;
  l.name = name;
  l.pixels = std::move(pixels);
  return l;
}

// A written file as another program reads it: "Targa 720 x 486, 4 channels".
inline std::string DescribeImageFile(const std::string& path) {
  const auto info = harness::InspectImageFile(path);
  if (!info) return "no picture";
  return info->type + " " + platform::FormatInt(info->width) + " x " +
         platform::FormatInt(info->height) + ", " + platform::FormatInt(info->channels) +
         " channels";
}

// A fresh image host installed as the script engine, and a temporary folder, for each test.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::SetScriptEngine(&host_);
    host_.SetLogSink([this](const std::string& line) { hostLog_.push_back(line); });
    ASSERT_TRUE(tmp_.isValid());
  }
  void TearDown() override { platform::SetScriptEngine(previous_); }
  std::string TempPath(const std::string& name) const {
    return tmp_.path().toStdString() + "/" + name;
  }

  host::ImageHost host_;
  QTemporaryDir tmp_;
  std::vector<std::string> hostLog_;
  platform::ScriptEngine* previous_ = nullptr;
};
