#pragma once
// Shared by the runtime's Qt realisations only; never included outside platform/.
#include <QFont>
#include <QString>
#include <string>

#include "platform/controls.h"

namespace platform::internal {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
inline std::string S(const QString& s) {
  return s.toStdString();
}
// Texts the program builds separate lines with CR; Qt wants LF.
inline QString Lines(const std::string& s) {
  QString q = Q(s);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}
QFont ToQFont(const Font& font);

// The name of the Qt property that tells which process a top-level widget belongs to.
inline constexpr const char* kProcessProperty = "vxm_process";

// Whether the window exists still (open, or closed and not yet destroyed).
bool WindowExists(const Window* window);

// Makes sure the runtime's application-wide event filter is installed.
void InstallEventFilter();
// Makes the desktop keyboard start listening before the first question (the event-filter
// realisation only knows the keys pressed after it was made).
void StartKeyboard();

}  // namespace platform::internal
