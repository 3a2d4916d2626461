#pragma once
// Shared by the runtime's Qt realisations only; never included outside platform/.
#include <QFont>
#include <QString>
#include <string>

#include "platform/controls.h"

class QWidget;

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
// The text broken into lines no wider than `width`: between words where it can, and inside a
// word too long for a line (a server's name, a file name without blanks).
QString WrappedLines(const QString& text, const QFont& font, int width);

// The name of the Qt property that tells which process a top-level widget belongs to.
inline constexpr const char* kProcessProperty = "vxm_process";

// Whether the window exists still (open, or closed and not yet destroyed).
bool WindowExists(const Window* window);

// Puts a top-level window wholly on the screen that holds most of it, moved the least needed,
// its frame included where the window manager's frame is known; a resizable window larger than
// the screen is made smaller. With `choosePlace` the runtime first chooses where it opens
// (window_placement.cpp). True when its size changed.
bool PlaceOnScreen(QWidget* window, bool choosePlace);
// Once the window manager has framed a window that was placed before its frame was known (at
// its first paint), SettleOnScreen puts it on its screen again, frame included, once; true when
// its size changed. AwaitsFrame tells whether the window is such a window.
bool AwaitsFrame(const QWidget* window);
bool SettleOnScreen(QWidget* window);
// Centres a top-level window on the main screen's free area.
void CentreOnMainScreen(QWidget* window);

// Makes sure the runtime's application-wide event filter is installed.
void InstallEventFilter();
// Makes the desktop keyboard start listening before the first question (the event-filter
// realisation only knows the keys pressed after it was made).
void StartKeyboard();

}  // namespace platform::internal
