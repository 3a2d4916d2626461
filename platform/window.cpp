#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <map>
#include <optional>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/dispatch.h"
#include "platform/menus.h"
#include "platform/process.h"
#include "platform/qt_access.h"
#include "platform/qt_internal.h"
#include "platform/runtime.h"
#include "platform/service_slot.h"

#ifdef VXM_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's names clash with Qt's.
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None
#undef Bool
#undef Status
#undef Expose
#endif

namespace platform {

using internal::Q;

namespace {

bool IsX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

#ifdef VXM_HAVE_X11
Display* XDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}
#endif

// The owner last told to the window manager (BelongsTo), until the window is mapped again.
constexpr const char* kToldOwner = "vxm_toldOwner";
// Set on a palette shown until the manager has put it on the screen (its first exposure since).
constexpr const char* kAwaitsScreen = "vxm_awaitsScreen";

// Tells the window manager which of its functions a window has: only the boxes its flags ask
// for, and moving. Qt leaves the manager every function when a window asks for none of the
// boxes, so that it would offer to minimise a dialog. Called before the window is mapped.
void TellWindowFunctions(QWidget* w) {
#ifdef VXM_HAVE_X11
  Display* display = XDisplay();
  if (!display || !w->internalWinId()) return;
  const ::Window id = static_cast<::Window>(w->internalWinId());
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  // flags, functions, decorations, input mode, status.
  long value[5] = {0, 0, 0, 0, 0};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (format == 32)
      for (unsigned long i = 0; i < count && i < 5; ++i)
        value[i] = reinterpret_cast<long*>(data)[i];
    XFree(data);
  }
  enum : long {
    kHintFunctions = 1,
    kHintDecorations = 2,
    kResize = 2,
    kMove = 4,
    kMinimize = 8,
    kMaximize = 16,
    kClose = 32
  };
  enum : long {
    kDecorBorder = 2,
    kDecorResizeHandle = 4,
    kDecorTitle = 8,
    kDecorMenu = 16,
    kDecorMinimize = 32,
    kDecorMaximize = 64
  };
  const Qt::WindowFlags f = w->windowFlags();
  const bool resizable = w->minimumSize() != w->maximumSize();
  long functions = kMove;
  if (resizable) functions |= kResize;
  if (f & Qt::WindowMinimizeButtonHint) functions |= kMinimize;
  if (f & Qt::WindowMaximizeButtonHint) functions |= kMaximize;
  if (f & Qt::WindowCloseButtonHint) functions |= kClose;
  value[0] |= kHintFunctions;
  value[1] = functions;
  // The boxes too: a manager that draws a box whatever the functions (openbox draws every box
  // it is not told to leave out) would show a maximise box on a window of fixed size.
  if (!(f & Qt::FramelessWindowHint)) {
    long decorations = kDecorBorder | kDecorTitle;
    if (resizable) decorations |= kDecorResizeHandle;
    if (f & Qt::WindowSystemMenuHint) decorations |= kDecorMenu;
    if (f & Qt::WindowMinimizeButtonHint) decorations |= kDecorMinimize;
    if (f & Qt::WindowMaximizeButtonHint) decorations |= kDecorMaximize;
    value[0] |= kHintDecorations;
    value[2] = decorations;
  }
  XChangeProperty(display, id, hints, hints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(value), 5);
  XFlush(display);
#else
  (void)w;
#endif
}

// Whether a top-level widget holds the program while it shows: a modal window (a message box,
// a dialog shown with ShowModal, a window modal to another) or a progress sheet.
bool HoldsTheProgram(const QWidget* w);

std::vector<Window*> gWindows;  // open windows, oldest first
std::vector<Window*> gClosed;   // closed, waiting to be destroyed
bool gDestroyScheduled = false;
// The windows in the order they were last shown, for the front window without a window manager.
std::vector<Window*> gShownOrder;

// The windows the runtime owns, open or closed. Never destroyed itself: windows left at exit
// go with the process, after the toolkit has gone.
std::vector<std::unique_ptr<Window>>& Owned() {
  static auto& owned = *new std::vector<std::unique_ptr<Window>>;
  return owned;
}

// Whether a window manager frames the windows of the display: on X11 one holds the
// WM_S<screen> selection or names itself on the root window.
bool WindowManagerRunning() {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return true;
#ifdef VXM_HAVE_X11
  Display* display = XDisplay();
  if (!display) return true;
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
  if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != 0L)
    return true;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool named =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data && count == 1;
  if (data) XFree(data);
  return named;
#else
  return true;
#endif
}

// The area the controls lie in; it paints the window's back colour itself. A new colour is
// painted at the next turn of the event loop, or at once where the program asks for it.
class ContentWidget : public QWidget {
 public:
  explicit ContentWidget(QWidget* parent) : QWidget(parent) {}
  Color back{255, 255, 255};
  bool hasBack = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    const QColor c = hasBack ? QColor(back.r, back.g, back.b) : palette().color(QPalette::Window);
    p.fillRect(e->rect(), c);
  }
};

// The window's edge, drawn over everything in it, where no frame surrounds the window: a sheet,
// or any window without a window manager. A white window over a white document would otherwise
// show no end.
class EdgeWidget : public QWidget {
 public:
  explicit EdgeWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

// The same edge on a dialog that the runtime did not make (a message box, a file dialog, the
// image host's own dialogs): it follows the dialog's size and lies above what the dialog holds.
class FollowingEdge : public EdgeWidget {
 public:
  static constexpr const char* kName = "vxm_edge";
  explicit FollowingEdge(QWidget* dialog) : EdgeWidget(dialog) {
    setObjectName(kName);
    dialog->installEventFilter(this);
    Fit();
    show();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::ChildAdded)
      Fit();
    return false;
  }

 private:
  void Fit() {
    setGeometry(parentWidget()->rect());
    raise();
  }
};

class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(Window* owner) : owner_(owner) {
    content = new ContentWidget(this);
    edge = new EdgeWidget(this);
  }
  ContentWidget* content;
  EdgeWidget* edge;
  QMenuBar* menuBar = nullptr;
  bool closeBox = true;
  bool escCloses = false;

  int MenuHeight() const { return menuBar ? menuBar->sizeHint().height() : 0; }
  void Arrange() {
    const int mh = MenuHeight();
    if (menuBar) menuBar->setGeometry(0, 0, width(), mh);
    content->setGeometry(0, mh, width(), std::max(0, height() - mh));
    edge->setGeometry(rect());
  }
  void Forget() { owner_ = nullptr; }
  Window* Owner() const { return owner_; }

  // The push button that Return (`isDefault`) or Esc presses: a shown, enabled Default or
  // Cancel button.
  PushButton* KeyButton(bool isDefault) const {
    if (!owner_) return nullptr;
    for (const auto& c : owner_->Controls())
      if (auto* b = dynamic_cast<PushButton*>(c.get());
          b && b->Shows() && b->Enabled() && (isDefault ? b->Default() : b->Cancel()))
        return b;
    return nullptr;
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    Arrange();
    if (owner_ && e->spontaneous())  // the user resized it
      Dispatch(owner_, [o = owner_] { o->Event_Resized(); });
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (!owner_) return;
    if (closeBox) {
      owner_->Close();
    } else if (PushButton* cancel = KeyButton(false)) {
      // A window manager that draws a close box the window did not ask for (openbox always
      // does): it does what the window's Cancel does, as Esc.
      cancel->Push();
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!owner_) return QWidget::keyPressEvent(e);
    const bool ret = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool esc = e->key() == Qt::Key_Escape;
    if ((ret || esc) && e->modifiers() == Qt::NoModifier) {
      if (PushButton* b = KeyButton(ret)) {
        b->Push();
        return;
      }
      if (esc && escCloses && closeBox) {
        owner_->Close();
        return;
      }
    }
    QWidget::keyPressEvent(e);
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Show) {
      TellWindowFunctions(this);
      const bool frameless = windowFlags() & Qt::FramelessWindowHint;
      edge->setVisible(frameless || !WindowManagerRunning());
      edge->raise();
    }
    if (owner_) {
      if (e->type() == QEvent::WindowActivate)
        Dispatch(owner_, [o = owner_] { o->Event_Activate(); });
      if (e->type() == QEvent::WindowDeactivate)
        Dispatch(owner_, [o = owner_] { o->Event_Deactivate(); });
    }
    return QWidget::event(e);
  }

 private:
  Window* owner_;
};

bool HoldsTheProgram(const QWidget* w) {
  const Qt::WindowFlags f = w->windowFlags();
  const bool sheet = (f & Qt::WindowType_Mask) == Qt::Dialog && (f & Qt::FramelessWindowHint);
  return w->isModal() || sheet;
}

bool IsPalette(const QWidget* w) {
  return (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
}

// A dialog-like window that blocks nothing and belongs to no other window (Photo-Video, About):
// the user may work in a document beside it, and then it must not sink behind the document.
bool IsFreeDialog(const QWidget* w) {
  const Qt::WindowFlags f = w->windowFlags();
  return (f & Qt::WindowType_Mask) == Qt::Dialog && !(f & Qt::FramelessWindowHint) &&
         !w->isModal() && !w->parentWidget();
}

// The windows whose order the window manager is told: the program's windows, dialogs and
// message boxes, the image host's, the palettes; not menus or tool tips.
bool IsOrdered(const QWidget* w) {
  const Qt::WindowType t = w->windowType();
  return t == Qt::Window || t == Qt::Dialog || t == Qt::Tool;
}

// The windows that hold the program (message boxes, file dialogs, modal windows), the last one
// shown last.
std::vector<QPointer<QWidget>> gHolders;

bool Shows(const QWidget* w, const QWidget* going) {
  return w && w != going && w->isVisible() && !w->isMinimized();
}

// Without a window manager nothing keeps an order: the visible palettes, then the free dialogs,
// then the windows that hold the program are raised again above the document windows (the image
// host's among them) whenever one of those comes forward or a palette shows.
void RaiseInOrder() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (bool palettes : {true, false})
    for (QWidget* w : windows)
      if (Shows(w, nullptr) && dynamic_cast<WindowWidget*>(w) &&
          (palettes ? IsPalette(w) : IsFreeDialog(w)))
        w->raise();
  for (const QPointer<QWidget>& w : gHolders)
    if (Shows(w, nullptr)) w->raise();
}

// The top-level window of the process that a floating window floats over (the image host's).
QWidget* FloaterWindow(const QString& process) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::Window &&
        w->property(internal::kProcessProperty).toString() == process)
      return w;
  return nullptr;
}

// Tells the window manager which window `w` belongs to (WM_TRANSIENT_FOR), so that it keeps `w`
// above that one; nullptr: the whole program (the root window, ICCCM's "transient for the group"),
// above all of its windows. Qt writes the property only when a window is mapped, so a window
// whose owner goes or comes while it shows is told here.
void BelongsTo(QWidget* w, const QWidget* owner) {
#ifdef VXM_HAVE_X11
  Display* display = XDisplay();
  if (!display || !w->internalWinId()) return;
  const ::Window id = static_cast<::Window>(w->internalWinId());
  ::Window target = owner && owner->internalWinId() ? static_cast<::Window>(owner->internalWinId())
                                                    : DefaultRootWindow(display);
  const QVariant told = w->property(kToldOwner);
  if (told.isValid() && told.toULongLong() == target) return;
  w->setProperty(kToldOwner, QVariant::fromValue<qulonglong>(target));
  XChangeProperty(display, id, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&target), 1);
  XFlush(display);
#else
  (void)w;
  (void)owner;
#endif
}

// A floating window (a palette, the FTP Status window) is a tool window of the window of the
// process it floats over (the image host's, unless it names another): the window manager keeps
// it above that window, and only there. Told before it is mapped, when Qt tells the manager.
void FloatOver(QWidget* w, const std::string& process) {
  QWidget* over = FloaterWindow(Q(process.empty() ? kHostCreator : process));
  w->winId();
  w->windowHandle()->setTransientParent(over && over != w ? over->windowHandle() : nullptr);
}

// The order a desktop user expects, kept by the window manager through who belongs to whom: the
// image host's window at the bottom, the palettes (tool windows of the host's window) above it,
// the free dialogs above the palette that shows (else above all of the program's windows), and
// the windows that hold the program above everything. A palette hides and shows as the front
// process changes, so the free dialogs are told again whenever a window comes or goes; `going`
// is about to hide.
void KeepOrder(const QWidget* going) {
  if (!IsX11() || !WindowManagerRunning()) return;
  const QWidgetList windows = QApplication::topLevelWidgets();
  QWidget* palette = nullptr;
  std::vector<QWidget*> freeDialogs;
  for (QWidget* w : windows) {
    if (!Shows(w, going) || !dynamic_cast<WindowWidget*>(w)) continue;
    // Only once the manager has put it on the screen: told sooner, metacity puts the free
    // dialog above everything, over a message box waiting for an answer too.
    if (IsPalette(w) && !palette && !w->property(kAwaitsScreen).toBool()) palette = w;
    if (IsFreeDialog(w)) freeDialogs.push_back(w);
  }
  for (QWidget* w : freeDialogs) BelongsTo(w, palette);
  // A window that holds the program belongs to all of it, as a window manager keeps such a
  // window above every other of the program, a palette shown meanwhile included; one modal to
  // another window belongs to that one, as Qt says.
  std::erase_if(gHolders, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
  for (const QPointer<QWidget>& w : gHolders)
    if (w != going && !(w->windowModality() == Qt::WindowModal && w->parentWidget()))
      BelongsTo(w, nullptr);
}

// A palette shown is on the screen (or, should no exposure come, it is by now): the free dialogs
// belong to it from here on.
void OnTheScreen(QWidget* w) {
  if (!w->property(kAwaitsScreen).toBool()) return;
  w->setProperty(kAwaitsScreen, false);
  QTimer::singleShot(0, qApp, [] { KeepOrder(nullptr); });
}

// A window that takes the keyboard when it comes forward: the program's windows, the image
// host's, dialogs and message boxes; not the palettes, menus or tool tips.
bool TakesTheKeyboard(const QWidget* w) {
  const Qt::WindowType t = w->windowType();
  return (t == Qt::Window || t == Qt::Dialog) && !w->testAttribute(Qt::WA_ShowWithoutActivating) &&
         !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// The windows that had the keyboard, the last one last.
std::vector<QPointer<QWidget>> gKeyboardOrder;
// The window hiding with the keyboard, between losing it and its hide event.
QPointer<QWidget> gKeyboardLeaving;

// When the window that has the keyboard goes (a dialog or message box answered, a window
// closed), the window that had it before takes it again, or the one that holds the program
// meanwhile. A window manager would do so; without one the keyboard would go to no window and
// keys to whatever lies under the pointer.
void ReturnTheKeyboard(QWidget* going) {
  std::erase_if(gKeyboardOrder, [going](const QPointer<QWidget>& w) { return !w || w == going; });
  QWidget* next = QApplication::activeModalWidget();
  if (next == going || (next && !next->isVisible())) next = nullptr;
  for (auto it = gKeyboardOrder.rbegin(); !next && it != gKeyboardOrder.rend(); ++it)
    if ((*it)->isVisible() && !(*it)->isMinimized()) next = *it;
  if (next) next->activateWindow();
}

// One filter for the whole application: it brings the menus up to date before a shortcut is
// matched, tells controls when they gain or lose the focus, keeps the palettes on top, and gives
// the keyboard back when a window that had it goes.
class RuntimeFilter : public QObject {
 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate ||
         e->type() == QEvent::Hide) &&
        QGuiApplication::platformName() != QLatin1String("offscreen"))
      if (auto* w = qobject_cast<QWidget*>(obj); w && w->isWindow() && TakesTheKeyboard(w)) {
        if (e->type() == QEvent::WindowActivate) {
          std::erase_if(gKeyboardOrder, [w](const QPointer<QWidget>& o) { return !o || o == w; });
          gKeyboardOrder.emplace_back(w);
        } else if (e->type() == QEvent::WindowDeactivate) {
          // Hiding the active window takes the keyboard from it before the window hides; another
          // program taking it leaves the window shown.
          if (w->isHidden() && !QApplication::activeWindow()) gKeyboardLeaving = w;
        } else if (!e->spontaneous() &&
                   (gKeyboardLeaving == w || QApplication::activeWindow() == w)) {
          gKeyboardLeaving = nullptr;
          ReturnTheKeyboard(w);
        }
      }
    // The image host's own windows are shown by the same rule as the runtime's (SetVisible).
    if (e->type() == QEvent::Show && !e->spontaneous())
      if (auto* w = qobject_cast<QWidget*>(obj);
          w && w->isWindow() && w->windowType() == Qt::Window && !dynamic_cast<WindowWidget*>(w) &&
          w->property(internal::kProcessProperty).isValid())
        internal::PlaceOnScreen(w, !w->testAttribute(Qt::WA_Moved));
    // Framed by now: put on the screen again once the paint is over.
    if (e->type() == QEvent::Paint)
      if (auto* w = qobject_cast<QWidget*>(obj); w && w->isWindow() && internal::AwaitsFrame(w))
        QTimer::singleShot(0, w, [w] {
          if (!internal::SettleOnScreen(w)) return;
          if (auto* ours = dynamic_cast<WindowWidget*>(w); ours && ours->Owner())
            Dispatch(ours->Owner(), [o = ours->Owner()] { o->Event_Resized(); });
        });
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && !e->spontaneous())
      if (auto* w = qobject_cast<QWidget*>(obj); w && w->isWindow() && IsOrdered(w)) {
        if (e->type() == QEvent::Show) {
          // Qt tells the window manager an owner of its own as it maps the window.
          w->setProperty(kToldOwner, QVariant());
          if (HoldsTheProgram(w)) {
            std::erase(gHolders, w);
            gHolders.emplace_back(w);
          }
          if (qobject_cast<QDialog*>(w) && !dynamic_cast<WindowWidget*>(w) &&
              !w->findChild<QWidget*>(FollowingEdge::kName, Qt::FindDirectChildrenOnly) &&
              !WindowManagerRunning())
            new FollowingEdge(w);
        }
        QTimer::singleShot(0, qApp, [] { KeepOrder(nullptr); });
      }
    // A palette on the screen: the free dialogs belong to it now.
    if (e->type() == QEvent::Expose)
      if (auto* window = qobject_cast<QWindow*>(obj);
          window && window->isExposed() && window->type() == Qt::Tool)
        if (QWidget* w = QWidget::find(window->winId())) OnTheScreen(w);
    switch (e->type()) {
      case QEvent::WindowActivate:
      case QEvent::Show:
        // Without a window manager: a document window (the host's among them) coming forward,
        // or a palette shown again where it lay before; menus and dialogs are left alone.
        if (auto* w = qobject_cast<QWidget*>(obj);
            w && w->isWindow() &&
            ((w->windowFlags() & Qt::WindowType_Mask) == Qt::Window ||
             (e->type() == QEvent::Show && IsPalette(w))) &&
            IsX11() && !WindowManagerRunning())
          QTimer::singleShot(0, qApp, RaiseInOrder);
        break;
      case QEvent::WindowStateChange: {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isWindow() || !w->isMinimized()) break;
        if (HoldsTheProgram(w)) {
          // A window manager may still minimise a modal window (openbox always offers to); the
          // program would then wait for a window no one can reach. It comes straight back.
          QTimer::singleShot(0, w, [w] {
            w->showNormal();
            w->raise();
            w->activateWindow();
          });
        } else if (IsPalette(w) || IsFreeDialog(w)) {
          // So does a floating window (a palette, the FTP Status window) or a free dialog
          // (Photo-Video): it is in no task bar, so nothing would bring it back, and showing it
          // again leaves it minimised. It takes no focus, and one hidden meanwhile stays hidden.
          QTimer::singleShot(0, w, [w] {
            if (w->isVisible() && w->isMinimized())
              w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
          });
        }
        break;
      }
      case QEvent::ShortcutOverride:
        if (auto* w = qobject_cast<QWidget*>(obj); w && dynamic_cast<WindowWidget*>(w->window()))
          UpdateMenus();
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        // Moving between windows and opening a menu keep each window's focus where it is: a
        // field keeps it while its window is in the background.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::PopupFocusReason) break;
        if (e->type() == QEvent::FocusOut && reason == Qt::ActiveWindowFocusReason) break;
        Control* control = qt::ControlOf(obj);
        if (!control) break;
        Dispatch(&control->Owner(), [control, in = e->type() == QEvent::FocusIn] {
          if (in)
            control->Event_GotFocus();
          else
            control->Event_LostFocus();
        });
        break;
      }
      default:
        break;
    }
    return false;
  }
};

}  // namespace

namespace internal {
void InstallEventFilter() {
  static RuntimeFilter* filter = nullptr;
  if (filter || !qApp) return;
  filter = new RuntimeFilter;
  qApp->installEventFilter(filter);
}
}  // namespace internal

struct Window::Impl {
  std::string className;
  WindowWidget* widget = nullptr;
  Frame frame = Frame::Document;
  Placement placement = Placement::Default;
  bool resizable = true;
  bool visibleAtCreation = false;
  bool built = false;    // the construction hooks have run
  bool closing = false;  // Event_Close is running
  bool closed = false;
  MenuBar* menuBar = nullptr;
  Window* modalOwner = nullptr;
  std::string process = kThisCreator;
  std::string floater;
  QSize minSize{64, 64}, maxSize{32000, 32000};
  // Where the window lay when it was last hidden, until the program moves or sizes it.
  std::optional<QRect> hiddenAt;
  std::vector<std::unique_ptr<Control>> controls;
  std::map<std::string, MenuHandler> handlers;
  std::function<void()> closedCallback;

  void ApplyFlags() {
    Qt::WindowFlags f;
    switch (frame) {
      case Frame::Document:
        f = Qt::Window;
        break;
      case Frame::ModalDialog:
      case Frame::MovableModal:
        f = Qt::Dialog;
        break;
      case Frame::Floating:
        f = Qt::Tool;
        break;
      case Frame::GlobalFloating:
        f = Qt::Tool;
        break;
      case Frame::Sheet:
        f = Qt::Dialog | Qt::FramelessWindowHint;
        break;
    }
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (widget->closeBox) f |= Qt::WindowCloseButtonHint;
    if (resizable && frame == Frame::Document) f |= Qt::WindowMinMaxButtonsHint;
    if (process.empty()) f |= Qt::WindowDoesNotAcceptFocus;
    const bool wasVisible = widget->isVisible();
    widget->setWindowFlags(f);
    if (frame == Frame::MovableModal) widget->setWindowModality(Qt::ApplicationModal);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, process.empty() ||
                                                           frame == Frame::GlobalFloating ||
                                                           frame == Frame::Floating);
    // A palette is never the active window, yet its help tags must show.
    widget->setAttribute(Qt::WA_AlwaysShowToolTips, process.empty());
    widget->setProperty(internal::kProcessProperty, Q(process));
    if (wasVisible) widget->show();
  }

  QSize ContentSize() const { return widget->content->size(); }
  // Sizes the window so that its content area has this size.
  void ApplySize(QSize size) {
    const int mh = widget->MenuHeight();
    const QSize total(size.width(), size.height() + mh);
    if (resizable) {
      widget->setMinimumSize(minSize.width(), minSize.height() + mh);
      widget->setMaximumSize(maxSize.width(), std::min(32000, maxSize.height() + mh));
      widget->resize(total);
    } else {
      widget->setFixedSize(total);
    }
    widget->Arrange();
  }
};

Window::Window(std::string className) : d_(std::make_unique<Impl>()) {
  internal::InstallEventFilter();
  d_->className = std::move(className);
  d_->widget = new WindowWidget(this);
  d_->widget->setObjectName(Q(d_->className));
  d_->ApplyFlags();
  d_->ApplySize(QSize(300, 300));
  gWindows.push_back(this);
}

Window::~Window() {
  TellClosed();
  std::erase(gShownOrder, this);
  std::erase(gWindows, this);
  std::erase(gClosed, this);
  // A window modal to this one is its widget's child: it must not go with this widget.
  for (const auto& w : Owned())
    if (w && w->d_->modalOwner == this) w->SetModalTo(nullptr);
  d_->widget->Forget();
  delete d_->widget;  // the controls' widgets go with it
  d_->controls.clear();
}

const std::string& Window::ClassName() const {
  return d_->className;
}

namespace {

// The controls in the order a reader meets them: row by row from the top, each row from the
// left, and the controls inside a group box or tab panel where their container stands. A
// control lies in the row of the one above it when it begins above that one's middle, so a
// label and its field a few pixels lower read as one row.
void AppendInReadingOrder(const std::vector<Control*>& all, const Control* container,
                          std::vector<Control*>& out) {
  std::vector<Control*> here;
  for (Control* c : all)
    if (c->Container() == container) here.push_back(c);
  std::ranges::stable_sort(here, {}, &Control::Top);
  for (size_t first = 0; first < here.size();) {
    const int middle = here[first]->Top() + here[first]->Height() / 2;
    size_t end = first + 1;
    while (end < here.size() && here[end]->Top() < middle) ++end;
    std::stable_sort(here.begin() + first, here.begin() + end,
                     [](const Control* a, const Control* b) { return a->Left() < b->Left(); });
    first = end;
  }
  for (Control* c : here) {
    out.push_back(c);
    AppendInReadingOrder(all, c, out);
  }
}

}  // namespace

void Window::SetTabOrderByReading() {
  std::vector<Control*> all;
  for (const auto& c : d_->controls) all.push_back(c.get());
  std::vector<Control*> ordered;
  AppendInReadingOrder(all, nullptr, ordered);
  QWidget* previous = nullptr;
  for (Control* c : ordered) {
    QWidget* w = qt::WidgetOf(*c);
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void Window::Construct() {
  Layout();
  CreateControls();
  AddMenuHandlers();
  UpdateControlVisibility();
  // Tab goes through the controls as the window reads, whatever order they were made in.
  SetTabOrderByReading();
  if (d_->placement == Placement::MainScreenCentre) internal::CentreOnMainScreen(d_->widget);
  d_->built = true;
  Dispatch(this, [this] { Event_Open(); });
  if (d_->visibleAtCreation && !d_->closed) SetVisible(true);
}

void Window::SetFrame(Frame frame) {
  d_->frame = frame;
  d_->ApplyFlags();
}
Window::Frame Window::GetFrame() const {
  return d_->frame;
}
void Window::SetTitle(const std::string& title) {
  d_->widget->setWindowTitle(Q(title));
}
std::string Window::Title() const {
  return d_->widget->windowTitle().toStdString();
}

void Window::SetMinimumSize(int width, int height) {
  d_->minSize = QSize(width, height);
  d_->ApplySize(d_->ContentSize());
}

void Window::SetMaximumSize(int width, int height) {
  d_->maxSize = QSize(width, height);
  d_->ApplySize(d_->ContentSize());
}

void Window::SetResizable(bool resizable) {
  d_->resizable = resizable;
  if (resizable) {
    d_->widget->setMinimumSize(0, 0);
    d_->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  d_->ApplyFlags();
  d_->ApplySize(d_->ContentSize());
}

void Window::SetCloseBox(bool closeBox) {
  d_->widget->closeBox = closeBox;
  d_->ApplyFlags();
}

void Window::SetEscCloses(bool closes) {
  d_->widget->escCloses = closes;
}

void Window::SetPlacement(Placement placement) {
  d_->placement = placement;
}
void Window::SetVisibleAtCreation(bool visible) {
  d_->visibleAtCreation = visible;
}

void Window::SetModalTo(Window* owner) {
  if (owner == d_->modalOwner) return;
  d_->modalOwner = owner;
  QWidget* w = d_->widget;
  const bool wasVisible = w->isVisible();
  w->setParent(owner ? owner->d_->widget : nullptr, w->windowFlags());
  w->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
  if (wasVisible) w->show();
}

Window* Window::ModalTo() const {
  return d_->modalOwner;
}

void Window::SetMenuBar(MenuBar* bar, bool shown) {
  d_->menuBar = bar;
  WindowWidget* w = d_->widget;
  for (QAction* a : w->actions()) w->removeAction(a);
  delete w->menuBar;
  w->menuBar = nullptr;
  if (!bar) return;
  if (shown) {
    w->menuBar = new QMenuBar(w);
    for (const auto& heading : bar->Children()) {
      QMenu* menu = w->menuBar->addMenu(Q(heading->Text()));
      QObject::connect(menu, &QMenu::aboutToShow, [] { UpdateMenus(); });
      for (const auto& entry : heading->Children()) {
        if (entry->IsSeparator())
          menu->addSeparator();
        else
          menu->addAction(qt::ActionOf(*entry));
      }
    }
    w->menuBar->show();
  } else {
    // Not drawn, but its shortcuts work while the window is in front.
    for (const auto& heading : bar->Children())
      for (const auto& entry : heading->Children())
        if (!entry->IsSeparator()) w->addAction(qt::ActionOf(*entry));
  }
  d_->ApplySize(d_->ContentSize());
}

MenuBar* Window::GetMenuBar() const {
  return d_->menuBar;
}

void Window::SetProcess(const std::string& creator) {
  d_->process = creator;
  d_->ApplyFlags();
}
const std::string& Window::Process() const {
  return d_->process;
}
void Window::SetFloaterProcess(const std::string& creator) {
  d_->floater = creator;
}
const std::string& Window::FloaterProcess() const {
  return d_->floater;
}

bool Window::Visible() const {
  return !d_->closed && d_->widget->isVisible();
}

void Window::SetVisible(bool visible) {
  if (d_->closed || visible == Visible()) return;
  if (visible) {
    // A manager that lets a window go may leave it where its frame's corner was (metacity does):
    // shown again there, it would lie a title bar higher each time.
    if (d_->hiddenAt && *d_->hiddenAt != d_->widget->geometry())
      d_->widget->setGeometry(*d_->hiddenAt);
    d_->hiddenAt.reset();
    // A window that the program placed nowhere (it never moved it) is placed by the runtime.
    if (internal::PlaceOnScreen(d_->widget, !d_->widget->testAttribute(Qt::WA_Moved)) && d_->built)
      Dispatch(this, [this] { Event_Resized(); });
    if (d_->closed) return;
    if (d_->frame == Frame::GlobalFloating) FloatOver(d_->widget, d_->floater);
    if (IsPalette(d_->widget)) {
      d_->widget->setProperty(kAwaitsScreen, true);
      QTimer::singleShot(500, d_->widget, [w = d_->widget] { OnTheScreen(w); });
    }
    d_->widget->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
      // Without a window manager a window shown again stays where it lay; with one, the manager
      // puts it in its place.
      if (!WindowManagerRunning()) d_->widget->raise();
      // A window the program shows takes the keyboard: a window manager would give it the
      // focus, and without one nothing else does (Qt sets it once the window is mapped). The
      // palettes and the floating windows never take it.
      if (!d_->widget->testAttribute(Qt::WA_ShowWithoutActivating)) d_->widget->activateWindow();
    }
    // Shown last, in front: where no window manager says which window is active (offscreen).
    std::erase(gShownOrder, this);
    gShownOrder.push_back(this);
    KeepOrder(nullptr);
  } else {
    KeepOrder(d_->widget);
    d_->hiddenAt = d_->widget->geometry();
    d_->widget->hide();
  }
  NotifyRuntime(visible ? RuntimeEvent::WindowShown : RuntimeEvent::WindowHidden, d_->className);
}

namespace {

// Ends a nested loop as soon as the window it waits for is hidden, closed or destroyed.
class HideWatcher : public QObject {
 public:
  explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

class DesktopModalWindows : public ModalWindowService {
 public:
  void Run(Window& window) override {
    QPointer<QWidget> widget = qt::WidgetOf(window);
    const Qt::WindowModality before = widget->windowModality();
    if (!window.Visible()) widget->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    widget->installEventFilter(&watcher);
    QObject::connect(widget, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.SetVisible(true);
    if (window.Visible()) loop.exec();
    // A handler may have closed the window, and the loop destroyed it.
    if (!widget) return;
    widget->removeEventFilter(&watcher);
    if (!widget->isVisible()) widget->setWindowModality(before);
  }
};

ServiceSlot<ModalWindowService> gModalWindows{
    []() -> ModalWindowService* { return new DesktopModalWindows; }};

}  // namespace

ModalWindowService* SetModalWindowService(ModalWindowService* service) {
  return gModalWindows.Install(service);
}

void Window::ShowModal() {
  if (d_->closed) return;
  const ModalScope modal;
  gModalWindows.Get().Run(*this);
}

int Window::Left() const {
  return d_->widget->geometry().x();
}
int Window::Top() const {
  return d_->widget->geometry().y();
}
int Window::Width() const {
  return d_->ContentSize().width();
}
int Window::Height() const {
  return d_->ContentSize().height();
}

// The content's own position: a frame that the window has only once it shows does not move it.
void Window::SetLeft(int left) {
  d_->hiddenAt.reset();
  QRect g = d_->widget->geometry();
  g.moveLeft(left);
  d_->widget->setGeometry(g);
}

void Window::SetTop(int top) {
  d_->hiddenAt.reset();
  QRect g = d_->widget->geometry();
  g.moveTop(top);
  d_->widget->setGeometry(g);
}

void Window::SetWidth(int width) {
  if (width == Width()) return;
  d_->ApplySize(QSize(width, Height()));
  Resized();
}

void Window::SetHeight(int height) {
  if (height == Height()) return;
  d_->ApplySize(QSize(Width(), height));
  Resized();
}

void Window::Resized() {
  d_->hiddenAt.reset();
  // A window that grows where it shows stays wholly on its screen.
  if (Visible()) internal::PlaceOnScreen(d_->widget, false);
  if (d_->built) Dispatch(this, [this] { Event_Resized(); });
}

Color Window::BackColor() const {
  return d_->widget->content->back;
}
void Window::SetBackColor(Color color) {
  d_->widget->content->back = color;
  d_->widget->content->hasBack = true;
  // Drawn once the event loop turns again, not with the next RefreshRect: a busy colour shows
  // only where it was painted at once, and the colour set at the end of an action is the one
  // the whole window takes afterwards.
  QMetaObject::invokeMethod(
      d_->widget->content, [content = d_->widget->content] { content->update(); },
      Qt::QueuedConnection);
}
bool Window::HasBackColor() const {
  return d_->widget->content->hasBack;
}
void Window::SetHasBackColor(bool on) {
  d_->widget->content->hasBack = on;
}

void Window::Refresh(bool) {
  d_->widget->content->repaint();
}

void Window::RefreshRect(int left, int top, int width, int height, bool) {
  d_->widget->content->repaint(left, top, width, height);
}

void Window::Close() {
  if (d_->closed || d_->closing) return;
  d_->closing = true;
  // The windows modal to this one close first, as a sheet goes with its window.
  for (Window* w : std::vector<Window*>(gWindows))
    if (w->d_->modalOwner == this) w->Close();
  Dispatch(this, [this] { Event_Close(); });
  d_->closed = true;
  const bool wasVisible = d_->widget->isVisible();
  if (wasVisible) KeepOrder(d_->widget);
  d_->widget->hide();
  // Its own widget again, whenever its owner goes.
  if (d_->modalOwner) SetModalTo(nullptr);
  if (wasVisible) NotifyRuntime(RuntimeEvent::WindowHidden, d_->className);
  std::erase(gWindows, this);
  gClosed.push_back(this);
  TellClosed();
  if (!gDestroyScheduled && qApp) {
    gDestroyScheduled = true;
    QTimer::singleShot(0, [] { DestroyClosedWindows(); });
  }
}

bool Window::Closed() const {
  return d_->closed;
}

Control* Window::FindControl(const std::string& name) const {
  for (const auto& c : d_->controls)
    if (c->Name() == name) return c.get();
  return nullptr;
}

const std::vector<std::unique_ptr<Control>>& Window::Controls() const {
  return d_->controls;
}

Control* Window::FocusControl() const {
  QWidget* f = d_->widget->focusWidget();
  if (!f) return nullptr;
  for (const auto& c : d_->controls)
    if (qt::WidgetOf(*c) == f || qt::WidgetOf(*c)->isAncestorOf(f)) return c.get();
  return nullptr;
}

void Window::AddMenuHandler(const std::string& entryName, MenuHandler handler) {
  d_->handlers[entryName] = std::move(handler);
}

const MenuHandler* Window::FindMenuHandler(const std::string& entryName) const {
  auto it = d_->handlers.find(entryName);
  return it == d_->handlers.end() ? nullptr : &it->second;
}

void Window::SetClosedCallback(std::function<void()> callback) {
  d_->closedCallback = std::move(callback);
}

// Once only: a getter that has made a new window since must not lose it when the old one goes.
void Window::TellClosed() {
  if (auto callback = std::exchange(d_->closedCallback, nullptr)) callback();
}

QWidget* internal::Access::Widget(const Window& window) {
  return window.d_->widget;
}
QWidget* internal::Access::Content(const Window& window) {
  return window.d_->widget->content;
}

void Window::UpdateControlVisibility() {
  for (const auto& c : d_->controls) qt::WidgetOf(*c)->setVisible(c->Shows());
}

void Window::Adopt(std::unique_ptr<Control> control) {
  qt::WidgetOf(*control)->show();
  qt::WidgetOf(*control)->raise();  // later controls lie on top
  d_->controls.push_back(std::move(control));
}

Window& internal::OpenWindow(std::unique_ptr<Window> window) {
  Window& w = *window;
  Owned().push_back(std::move(window));
  w.Construct();
  return w;
}

void Window::ShowError(const std::string& message) {
  MsgBox(message);
}

namespace internal {
bool WindowExists(const Window* window) {
  return std::find(gWindows.begin(), gWindows.end(), window) != gWindows.end() ||
         std::find(gClosed.begin(), gClosed.end(), window) != gClosed.end();
}
}  // namespace internal

std::vector<Window*> AllWindows() {
  return gWindows;
}

Window* FrontWindow() {
  if (QWidget* active = QApplication::activeWindow()) {
    for (Window* w : gWindows)
      if (qt::WidgetOf(*w) == active) return w;
    return nullptr;
  }
  // Offscreen no window manager makes a shown window active: the last window of this program
  // shown that still shows is in front, as a desktop would have it.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) return nullptr;
  for (auto it = gShownOrder.rbegin(); it != gShownOrder.rend(); ++it) {
    Window* w = *it;
    const Window::Frame f = w->GetFrame();
    if (w->Visible() && !w->Closed() && !w->Process().empty() && f != Window::Frame::Floating &&
        f != Window::Frame::GlobalFloating)
      return w;
  }
  return nullptr;
}

void CloseAllWindows() {
  auto windows = gWindows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (std::find(gWindows.begin(), gWindows.end(), *it) != gWindows.end()) (*it)->Close();
  }
}

void DestroyClosedWindows() {
  gDestroyScheduled = false;
  auto closed = std::move(gClosed);
  gClosed.clear();
  // Taken out of the list first: a window's destruction may close or make others.
  std::vector<std::unique_ptr<Window>> going;
  for (Window* w : closed) {
    auto it = std::ranges::find_if(Owned(), [w](const auto& p) { return p.get() == w; });
    if (it == Owned().end()) continue;
    going.push_back(std::move(*it));
    Owned().erase(it);
  }
}

}  // namespace platform
