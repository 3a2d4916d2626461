#include "app/prefs_file.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"

namespace {

using Stored = AppSetting::Stored;

constexpr int kStoredSettings = 0
#define VXM_SETTING(type, name, stored) +(Stored::stored != Stored::NotStored)
#include "app/settings.def"
#undef VXM_SETTING
    ;
static_assert(kStoredSettings == kUserPrefsFieldCount);

// The stored settings, in file order.
const std::vector<AppSetting>& Fields() {
  static const std::vector<AppSetting> fields = [] {
    std::vector<AppSetting> f;
    for (const AppSetting& s : AppSettings())
      if (s.stored != Stored::NotStored) f.push_back(s);
    return f;
  }();
  return fields;
}

constexpr size_t kMaxText = 0xFFFF;

// The longest prefix of `s` that fits `max` bytes without splitting a UTF-8 character.
std::string_view CutText(std::string_view s, size_t max) {
  return s.substr(0, platform::Utf8CutLength(s, max));
}

void PutBigEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t GetBigEndian(std::string_view in, size_t pos, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(in[pos + i]);
  return value;
}

int32_t DoubleToSetting(double d) {
  if (!std::isfinite(d)) return 0;
  const double whole = std::trunc(d);
  if (whole < -2147483648.0 || whole > 2147483647.0) return 0;
  return static_cast<int32_t>(whole);
}

}  // namespace

std::string UserPrefsPath() {
  return platform::PreferencesFolder() + kUserPrefsFileName;
}

std::string EncodeUserPrefs(const App& app) {
  std::string out;
  for (const AppSetting& f : Fields()) {
    switch (f.stored) {
      case Stored::NotStored:
        break;
      case Stored::Byte: {
        const int32_t v = app.*f.integer;
        out.push_back(static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v));
        break;
      }
      case Stored::Text: {
        const std::string_view text = CutText(app.*f.text, kMaxText);
        PutBigEndian(out, text.size(), 2);
        out.append(text);
        break;
      }
      case Stored::Double:
        PutBigEndian(out, std::bit_cast<uint64_t>(static_cast<double>(app.*f.integer)), 8);
        break;
    }
  }
  return out;
}

int DecodeUserPrefs(std::string_view bytes, App& app) {
  size_t pos = 0;
  int read = 0;
  for (const AppSetting& f : Fields()) {
    const size_t left = bytes.size() - pos;
    switch (f.stored) {
      case Stored::NotStored:
        break;
      case Stored::Byte:
        if (left < 1) return read;
        app.*f.integer = static_cast<unsigned char>(bytes[pos]);
        pos += 1;
        break;
      case Stored::Text: {
        if (left < 2) return read;
        const size_t length = GetBigEndian(bytes, pos, 2);
        if (left - 2 < length) return read;
        app.*f.text = std::string(bytes.substr(pos + 2, length));
        pos += 2 + length;
        break;
      }
      case Stored::Double:
        if (left < 8) return read;
        app.*f.integer = DoubleToSetting(std::bit_cast<double>(GetBigEndian(bytes, pos, 8)));
        pos += 8;
        break;
    }
    ++read;
  }
  return read;
}

bool SaveUserPrefs(const App& app, std::string* error) {
  return platform::WriteFileReplacing(UserPrefsPath(), EncodeUserPrefs(app), error);
}

namespace {

// The settings a damaged file did not hold keep their defaults. The user is told once: the
// damaged file is kept beside, and a sound one takes its place at once, so the next start finds
// nothing to say.
void KeepDamagedUserPrefs(const App& app, const std::string& path) {
  std::string error;
  const std::string copy = platform::KeepDamagedCopy(path, &error);
  if (copy.empty()) {
    platform::MsgBox(std::string(kDamagedUserPrefsMessage) +
                     "  A copy of the damaged file could not be kept.  " + error);
    return;
  }
  platform::MsgBox(std::string(kDamagedUserPrefsMessage) + "  The damaged file is kept as \"" +
                   copy + "\".");
  SaveUserPrefs(app);
}

}  // namespace

void App::ReadPrefs() {
  ReadUserPrefs();
}

void App::ReadUserPrefs() {
  const std::string path = UserPrefsPath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    windowposition.clear();
    return;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  // Nothing beyond the longest usable file is read, whatever lies there; one byte more shows
  // that there is more.
  std::string bytes(kUserPrefsMaxSize + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  const int read = DecodeUserPrefs(bytes, *this);
  // A sound file holds every field and nothing after them.
  if (read < kUserPrefsFieldCount || bytes.size() != EncodeUserPrefs(*this).size())
    KeepDamagedUserPrefs(*this, path);
}

void App::WritePrefs() {
  WriteUserPrefs();
}

// This runs at quit: the user is told why the preferences were not saved, and quitting goes
// on once the message is answered.
void App::WriteUserPrefs() {
  std::string error;
  if (!SaveUserPrefs(*this, &error))
    platform::MsgBox("Your preferences could not be saved.  " + error);
}
