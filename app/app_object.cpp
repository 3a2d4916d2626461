#include <memory>

#include "app/app.h"

namespace {
std::unique_ptr<App> gApp;
}

App& TheApp() {
  if (!gApp) gApp = std::make_unique<App>();
  return *gApp;
}

void ResetApp() {
  gApp = std::make_unique<App>();
}
