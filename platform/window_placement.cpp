// Where a window shows: where the program put it, or where the runtime chooses for it, and in
// either case wholly on a screen. The same rule holds with and without a window manager, so a
// window never opens out of reach, nor at 0,0 over another window's menu bar.
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/process.h"
#include "platform/qt_internal.h"
#include "platform/screens.h"

namespace platform::internal {

namespace {

constexpr int kGap = 8;  // between a window and what it keeps clear of

QRect Whole(const ScreenInfo& s) {
  return QRect(s.left, s.top, s.width, s.height);
}

// Where windows may lie on a screen: without the desktop's panels.
QRect Usable(const ScreenInfo& s) {
  const QRect a(s.availLeft, s.availTop, s.availWidth, s.availHeight);
  return a.isEmpty() ? Whole(s) : a;
}

bool Framed(const QWidget* w) {
  return !(w->windowFlags() & Qt::FramelessWindowHint);
}

// The windows a user sees as windows (not menus, tool tips or the like).
bool IsWindow(const QWidget* w) {
  const Qt::WindowType t = w->windowType();
  return w->isWindow() && (t == Qt::Window || t == Qt::Dialog || t == Qt::Tool);
}

bool IsPalette(const QWidget* w) {
  const QVariant process = w->property(kProcessProperty);
  return w->windowType() == Qt::Tool && process.isValid() && process.toString().isEmpty();
}

// Windows placed before the window manager's frame around them was known.
std::vector<QPointer<QWidget>>& Unframed() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

bool OwnFrameKnown(const QWidget* w) {
  const QWindow* h = w->windowHandle();
  return !Framed(w) || (h && !h->frameMargins().isNull());
}

// The window manager's frame around the window. It is known only once the window manager has
// framed the window; before that, the frames it gave the program's other windows are the best
// guess. Without a window manager there is none.
QMargins FrameOf(const QWidget* w) {
  if (!Framed(w)) return {};
  if (const QWindow* h = w->windowHandle()) {
    const QMargins own = h->frameMargins();
    if (!own.isNull()) return own;
  }
  QMargins m;
  for (const QWidget* o : QApplication::topLevelWidgets()) {
    if (o == w || !o->isVisible() || !IsWindow(o) || !Framed(o) || !o->windowHandle()) continue;
    const QMargins f = o->windowHandle()->frameMargins();
    m = QMargins(std::max(m.left(), f.left()), std::max(m.top(), f.top()),
                 std::max(m.right(), f.right()), std::max(m.bottom(), f.bottom()));
  }
  return m;
}

QRect FrameRect(const QWidget* w, const QMargins& frame) {
  return w->geometry().marginsAdded(frame);
}

// The screen that holds most of the window; the main screen when none holds any of it.
const ScreenInfo& HoldingScreen(const std::vector<ScreenInfo>& screens, const QRect& frame) {
  const ScreenInfo* best = &screens.front();
  long long most = 0;
  for (const ScreenInfo& s : screens) {
    const QRect in = Whole(s).intersected(frame);
    const long long area = in.isEmpty() ? 0 : static_cast<long long>(in.width()) * in.height();
    if (area > most) most = area, best = &s;
  }
  return *best;
}

// The frame moved the least that puts it wholly inside the area; one larger than the area keeps
// its top left corner inside, where its title bar and menus are.
QRect MovedInto(QRect frame, const QRect& area) {
  frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
  frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
  return frame;
}

// The menu bars a window shows, in screen coordinates.
std::vector<QRect> MenuBarsOf(const QWidget* w) {
  std::vector<QRect> bars;
  for (const QMenuBar* bar : w->findChildren<QMenuBar*>())
    if (bar->window() == w && bar->isVisibleTo(w))
      bars.emplace_back(w->geometry().topLeft() + bar->mapTo(w, QPoint(0, 0)), bar->size());
  return bars;
}

// The strip at the top of the content where the window's own menu bar lies, relative to the
// content's top left; empty when it has none.
QRect OwnMenuStrip(const QWidget* w) {
  for (const QMenuBar* bar : w->findChildren<QMenuBar*>())
    if (bar->window() == w && !bar->isHidden())
      return QRect(0, 0, w->width(), bar->sizeHint().height());
  return {};
}

// Chooses the place of a window that the program gave none: centred on the main screen, unless
// it would lie over another window's menu bar or, for the image host's windows, under a
// palette that floats over them; then the nearest place beside what is in the way.
QRect ChoosePlace(const QWidget* w, const QRect& frameSize, const QMargins& frame,
                  const QRect& area) {
  std::vector<QRect> bars, palettes;
  for (const QWidget* o : QApplication::topLevelWidgets()) {
    if (o == w || !IsWindow(o)) continue;
    if (IsPalette(o)) {
      // Hidden or not: the palettes show whenever the image host is in front.
      palettes.push_back(FrameRect(o, FrameOf(o)));
    } else if (o->isVisible()) {
      for (const QRect& bar : MenuBarsOf(o)) bars.push_back(bar);
    }
  }
  const bool underPalettes = w->property(kProcessProperty).toString() == kHostCreator;
  const QRect ownBar = OwnMenuStrip(w);
  auto clear = [&](const QRect& f) {
    for (const QRect& bar : bars)
      if (f.intersects(bar)) return false;
    if (underPalettes && !ownBar.isEmpty()) {
      const QRect mine = ownBar.translated(f.topLeft() + QPoint(frame.left(), frame.top()));
      for (const QRect& p : palettes)
        if (mine.intersects(p)) return false;
    }
    return true;
  };
  QRect centred = frameSize;
  centred.moveCenter(area.center());
  centred = MovedInto(centred, area);
  std::vector<QRect> candidates{centred};
  std::vector<QRect> obstacles = bars;
  if (underPalettes) obstacles.insert(obstacles.end(), palettes.begin(), palettes.end());
  for (const QRect& o : obstacles) {
    candidates.push_back(
        MovedInto(centred.translated(o.right() + 1 + kGap - centred.left(), 0), area));
    candidates.push_back(
        MovedInto(centred.translated(0, o.bottom() + 1 + kGap - centred.top()), area));
  }
  for (const QRect& c : candidates)
    if (clear(c)) return c;
  return centred;
}

}  // namespace

bool PlaceOnScreen(QWidget* w, bool choosePlace) {
  const std::vector<ScreenInfo> screens = Screens();
  if (screens.empty()) return false;
  const QMargins frame = FrameOf(w);
  QRect f = FrameRect(w, frame);
  if (choosePlace) f = ChoosePlace(w, f, frame, Usable(screens.front()));
  const QRect area = Usable(HoldingScreen(screens, f));
  const QSize before = w->size();
  // A window the user may resize is made to fit a smaller screen; any other keeps its size.
  if (w->minimumSize() != w->maximumSize() &&
      (f.width() > area.width() || f.height() > area.height())) {
    const QSize fits =
        (area.size().shrunkBy(frame)).boundedTo(w->size()).expandedTo(w->minimumSize());
    f.setSize(fits.grownBy(frame));
  }
  const QRect content = MovedInto(f, area).marginsRemoved(frame);
  if (content != w->geometry()) w->setGeometry(content);
  if (!OwnFrameKnown(w) && std::find(Unframed().begin(), Unframed().end(), w) == Unframed().end())
    Unframed().emplace_back(w);
  return w->size() != before;
}

bool AwaitsFrame(const QWidget* w) {
  const auto& unframed = Unframed();
  return !unframed.empty() && std::find(unframed.begin(), unframed.end(), w) != unframed.end();
}

bool SettleOnScreen(QWidget* w) {
  auto& unframed = Unframed();
  if (unframed.empty()) return false;
  const auto it = std::find(unframed.begin(), unframed.end(), w);
  if (it == unframed.end()) return false;
  unframed.erase(it);
  std::erase(unframed, nullptr);
  // Once only: without a window manager the frame never comes.
  return OwnFrameKnown(w) && PlaceOnScreen(w, false);
}

void CentreOnMainScreen(QWidget* w) {
  const std::vector<ScreenInfo> screens = Screens();
  if (screens.empty()) return;
  const QMargins frame = FrameOf(w);
  QRect f = FrameRect(w, frame);
  f.moveCenter(Usable(screens.front()).center());
  w->setGeometry(f.marginsRemoved(frame));
}

}  // namespace platform::internal
