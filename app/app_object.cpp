#include <memory>

#include "app/app.h"

namespace {
std::unique_ptr<App> gApp;
}

App::App() {
  // The FTP favourites file holds its passwords encoded with this key; files written by every
  // earlier version used it, so it keeps its value.
  favouriteskey = "qemwlasnu";
}

App& TheApp() {
  if (!gApp) gApp = std::make_unique<App>();
  return *gApp;
}

void ResetApp() {
  gApp = std::make_unique<App>();
}

namespace {

constexpr AppSetting Member(const char* name, AppSetting::Stored stored, int32_t App::*m) {
  return {name, stored, m, nullptr, nullptr};
}
constexpr AppSetting Member(const char* name, AppSetting::Stored stored, bool App::*m) {
  return {name, stored, nullptr, m, nullptr};
}
constexpr AppSetting Member(const char* name, AppSetting::Stored stored, std::string App::*m) {
  return {name, stored, nullptr, nullptr, m};
}

constexpr AppSetting kSettings[] = {
#define VXM_SETTING(type, name, stored) Member(#name, AppSetting::Stored::stored, &App::name),
#include "app/settings.def"
#undef VXM_SETTING
};

}  // namespace

std::span<const AppSetting> AppSettings() {
  return kSettings;
}
