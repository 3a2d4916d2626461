/*
 * Builds a window's controls on Qt widgets. A constructor makes its widget inside the window's
 * content area and hands it to Control, which names it, places it and enters it in a map from
 * widget to control. Input comes back as a Qt signal or a widget override, goes through Raise to
 * an Event_ method, and from there to the handler the program assigned. Radio buttons and check
 * boxes hold their value themselves and push it to the widget; pop-up menus and tab panels
 * remember the last index, so that a repeated one raises nothing.
 */
#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>

#include "platform/qt_access.h"
#include "platform/qt_internal.h"

namespace platform {

using internal::Q;
using internal::S;

namespace internal {
// Starts from the application's font and changes it: a size of 0 or less keeps the application's
// size, while bold, italic and underline are set either way, so false clears them.
QFont ToQFont(const Font& font) {
  QFont f = QApplication::font();
  if (!font.name.empty() && font.name != "System") {
    f.setFamily(Q(font.name));
  } else {
    // The layouts were made for a narrow sans-serif system face; a Helvetica-like one fits
    // their fixed sizes, the desktop's own face being the last resort.
    f.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), f.family()});
  }
  // Layout sizes are Mac points, drawn there as that many pixels; the controls' fixed sizes
  // were made for that.
  if (font.size > 0) f.setPixelSize(font.size);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  return f;
}
}  // namespace internal

namespace {

// A control's widget, made in its window's content area; the toolkit owns it with the window.
template <class W>
W* Make(Window& window) {
  return new W(qt::ContentOf(window));
}

// The control's own widget, as the kind it was made.
template <class W>
W* As(const Control& control) {
  // The cast is unchecked: W must be the class the widget was made as or one of its bases, as when
  // a RadioWidget is read as a QRadioButton.
  return static_cast<W*>(qt::WidgetOf(control));
}

// Which control each widget stands for, so that the application's event filter finds it.
std::map<const QObject*, Control*>& ControlsByWidget() {
  // Never destroyed: windows left at exit go with the process.
  static auto& controls = *new std::map<const QObject*, Control*>;
  return controls;
}

// Leaves exclusion to RadioButton::SetValue. Qt's own goes by the parent widget, and a window's
// controls share one parent, so separate groups would switch each other off.
class RadioWidget : public QRadioButton {
 public:
  RadioWidget(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }
  RadioButton* owner = nullptr;

 protected:
  // Takes the place of Qt's own toggle on a click: the owner's value changes first and the widget
  // follows through setChecked. A click on a button that is already on raises no Action.
  void nextCheckState() override {
    if (owner) owner->SetValue(true);
  }
};

// Passes a click to CheckBox::SetValue instead of toggling itself, so that a user's change and a
// program's take one path and raise the same Action.
class CheckWidget : public QCheckBox {
 public:
  CheckWidget(QWidget* parent) : QCheckBox(parent) {}
  CheckBox* owner = nullptr;

 protected:
  void nextCheckState() override {
    if (owner) owner->SetValue(!owner->Value());
  }
};

// A push button that shows the keyboard focus. The style draws a focused button as it draws the
// default one, so Tab onto the default button would show nothing: a dotted ring inside the
// button marks it once the keyboard has moved the focus.
class ButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPushButton::paintEvent(e);
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    // drawRect with a thin pen reaches one pixel past the rectangle's width and height, hence 4
    // against 3. In a button 80 wide the ring runs from x 3 to x 76, leaving 3 pixels clear on
    // both sides.
    p.drawRect(rect().adjusted(3, 3, -4, -4));
  }
};

// Draws the backdrop unscaled from the top left corner and passes pointer events on to its Canvas.
// Without a backdrop it paints nothing.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
  Canvas* owner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner || !owner->Backdrop()) return;
    QPainter p(this);
    p.drawImage(0, 0, qt::ImageOf(*owner->Backdrop()));
  }
  void enterEvent(QEnterEvent*) override {
    if (owner) owner->RaiseMouseEnter();
  }
  void leaveEvent(QEvent*) override {
    if (owner) owner->RaiseMouseExit();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (owner) owner->RaiseMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  }
};

// A horizontal slider that takes no keyboard focus. With tracking on, it reports values while the
// knob is being dragged, not just the one it is dropped at.
class SliderWidget : public QSlider {
 public:
  SliderWidget(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::NoFocus);
    setTracking(true);
  }
  Slider* owner = nullptr;

 protected:
  // While the knob is dragged the slider holds the mouse: the pointer counts as gone once the
  // button is up again.
  void leaveEvent(QEvent* e) override {
    QSlider::leaveEvent(e);
    if (owner) owner->RaiseMouseExit();
  }
};

class RectangleWidget : public QWidget {
 public:
  RectangleWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
  Rectangle* owner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner) return;
    QPainter p(this);
    const Color f = owner->FillColor(), b = owner->BorderColor();
    // The border gets at most half the shorter side, so the inner rectangle cannot turn inside
    // out: a width of 10 in a box of 30 by 12 becomes 6. A negative width counts as 0.
    const int w = std::clamp(owner->BorderWidth(), 0, std::min(width(), height()) / 2);
    // The border colour fills the whole widget, and the fill colour then covers all but a frame w
    // pixels wide.
    p.fillRect(rect(), QColor(b.r, b.g, b.b));
    p.fillRect(rect().adjusted(w, w, -w, -w), QColor(f.r, f.g, f.b));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (owner) owner->RaiseMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  }
};

// Twelve spokes, the leading one darkest, turning a step every 80 ms while shown.
class ChasingArrowsWidget : public QWidget {
 public:
  explicit ChasingArrowsWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % kSpokes;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(width(), height()) / 2.0;
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setWidthF(std::max(1.5, r / 4));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
      QColor c = pen.color();
      // Opacity runs from 0.15 to 1 around the circle: at step_ 0, spoke 0 is faintest and spoke
      // 11 full; at step_ 1, spoke 0 is full, so the dark spoke moves on clockwise by 30 degrees a
      // step. Adding kSpokes keeps the remainder from going negative.
      c.setAlphaF(0.15 + 0.85 * ((i - step_ + kSpokes) % kSpokes) / (kSpokes - 1.0));
      pen.setColor(c);
      p.setPen(pen);
      p.save();
      p.rotate(i * 360.0 / kSpokes);
      // With a pen of r / 4 the round cap adds r / 8, so a spoke ends at 0.975 r, still inside the
      // widget.
      p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.85));
      p.restore();
    }
  }

 private:
  static constexpr int kSpokes = 12;
  QTimer timer_;
  int step_ = 0;
};

// Tabs with less room around their captions than the desktop style gives.
class SmallTabStyle : public QProxyStyle {
 public:
  // Answers for the space around a tab's caption, in pixels; other metrics come from the style
  // this proxy stands in front of.
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return 12;
    if (metric == PM_TabBarTabVSpace) return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Tabs along the top and a frame below them; the pages' controls are the window's own and lie
// on top, shown or hidden as the value changes. The panel leaves the window's colour showing.
class TabWidget : public QWidget {
 public:
  TabWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
    // The frame drawn in paintEvent takes the place of the bar's own base line.
    bar->setDrawBase(false);
    bar->setExpanding(false);
    bar->setFocusPolicy(Qt::NoFocus);
  }
  QTabBar* bar;

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    // The frame begins on the bar's last pixel row, so that tabs and frame join: with a bar 24
    // high in a panel 200 high, it starts at y 23 and is 177 high.
    opt.rect = QRect(0, bar->height() - 1, width(), height() - bar->height() + 1);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = bar->size();
    opt.tabBarRect = bar->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
  }

 public:
  void Arrange() {
    // Centres the bar at the size its tabs ask for: 200 pixels in a panel of 300 start at x 50. It
    // has to run again when the tabs or their style change, not just on a resize.
    const QSize s = bar->sizeHint();
    bar->setGeometry((width() - s.width()) / 2, 0, std::min(s.width(), width()), s.height());
  }
};

}  // namespace

// Control

struct Control::Native {
  // A plain pointer: destroying the Native leaves the widget alive, as its Qt parent deletes it.
  QWidget* widget;
};

namespace {
std::unique_ptr<Control::Native> Wrap(QWidget* widget) {
  return std::make_unique<Control::Native>(Control::Native{widget});
}
}  // namespace

QWidget* internal::Access::Widget(const Control& control) {
  return control.native_->widget;
}

// An object that is not itself a control's widget gives nullptr. That includes the parts inside
// one, such as the QTabBar of a tab panel.
Control* qt::ControlOf(const QObject* object) {
  auto it = ControlsByWidget().find(object);
  return it == ControlsByWidget().end() ? nullptr : it->second;
}

// The widget already exists here, since derived constructors make it in their initialiser lists.
// They set their owner pointers and connect signals afterwards, so placing the widget raises no
// event of theirs.
Control::Control(Window& window, std::string name, Rect bounds, std::unique_ptr<Native> native)
    : window_(window), name_(std::move(name)), native_(std::move(native)) {
  QWidget* w = native_->widget;
  w->setObjectName(Q(name_));
  w->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
  ControlsByWidget()[w] = this;
}

Control::~Control() {
  // Takes out the constructor's entry, so that ControlOf cannot return a control that is gone. The
  // widget pointer serves as a key here and is not followed.
  ControlsByWidget().erase(native_->widget);
}

// Bounds are read from the widget itself, in pixels from the top left of the content area, so
// there is no second copy to keep in step.
int Control::Left() const {
  return native_->widget->x();
}
int Control::Top() const {
  return native_->widget->y();
}
int Control::Width() const {
  return native_->widget->width();
}
int Control::Height() const {
  return native_->widget->height();
}
void Control::SetBounds(Rect b) {
  native_->widget->setGeometry(b.left, b.top, b.width, b.height);
}
bool Control::Enabled() const {
  return native_->widget->isEnabled();
}
void Control::SetEnabled(bool enabled) {
  native_->widget->setEnabled(enabled);
}

// Sets the control's own flag and leaves the widget to the window, because what shows depends on
// the container and its page too, as Shows works out.
void Control::SetVisible(bool visible) {
  visible_ = visible;
  window_.UpdateControlVisibility();
}

void Control::SetFont(const Font& font) {
  native_->widget->setFont(internal::ToQFont(font));
}
void Control::SetHelpTag(const std::string& text) {
  native_->widget->setToolTip(Q(text));
}
void Control::SetAcceptFocus(bool accept) {
  // StrongFocus takes the focus by Tab and by click, NoFocus by neither.
  native_->widget->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

// With a page below 0 the control follows its container whichever tab is in front.
void Control::SetContainer(Control* container, int page) {
  container_ = container;
  page_ = page;
  window_.UpdateControlVisibility();
}

// Climbs from container to container: the control and each container above it must be visible, and
// where a page is given, the tab panel must have it in front. A control on page 1 is therefore
// hidden while its panel's Value is 0, whatever its own flag says. The chain must not lead back to
// itself, or the recursion would not end.
bool Control::Shows() const {
  if (!visible_) return false;
  if (!container_) return true;
  if (!container_->Shows()) return false;
  if (page_ >= 0) {
    auto* tabs = dynamic_cast<const TabPanel*>(container_);
    if (tabs && tabs->Value() != page_) return false;
  }
  return true;
}

bool Control::IsFocused() const {
  return native_->widget->hasFocus();
}
void Control::SetFocus() {
  native_->widget->setFocus(Qt::OtherFocusReason);
}
void Control::Refresh() {
  // repaint draws before it returns, where update would wait for the event loop, so a change can
  // be seen while a long task is running.
  native_->widget->repaint();
}

void Control::AddMenuHandler(const std::string& entryName, MenuHandler handler) {
  // A second handler under the same entry name replaces the first.
  menuHandlers_[entryName] = std::move(handler);
}

const MenuHandler* Control::FindMenuHandler(const std::string& entryName) const {
  auto it = menuHandlers_.find(entryName);
  return it == menuHandlers_.end() ? nullptr : &it->second;
}

void Control::Event_GotFocus() {
  // A handler may be left unassigned, hence the test before the call; the other Event_ methods
  // keep to the same rule.
  if (GotFocus) GotFocus();
}

void Control::Event_LostFocus() {
  if (LostFocus) LostFocus();
}

// PushButton

PushButton::PushButton(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Wrap(Make<ButtonWidget>(window))) {
  auto* b = As<QPushButton>(*this);
  b->setText(Q(caption));
  // Without this, a push button in a dialog would become the default as it gets the focus, and
  // Enter would press it instead of the button SetDefault chose.
  b->setAutoDefault(false);
  // The slot holds a bare this, so the control must live for as long as its widget can emit. The
  // same goes for the other connections made in this code.
  QObject::connect(b, &QPushButton::clicked, [this] { Raise([this] { Event_Action(); }); });
}

std::string PushButton::Caption() const {
  return S(As<QPushButton>(*this)->text());
}
void PushButton::SetCaption(const std::string& caption) {
  As<QPushButton>(*this)->setText(Q(caption));
}

void PushButton::SetDefault(bool on) {
  default_ = on;
  As<QPushButton>(*this)->setDefault(on);
}

void PushButton::Push() {
  // Raises the event directly, without the widget's clicked signal; a disabled button ignores it,
  // as it would a click.
  if (Enabled()) Raise([this] { Event_Action(); });
}

void PushButton::Event_Action() {
  if (Action) Action();
}

// BevelButton

BevelButton::BevelButton(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Wrap(Make<QToolButton>(window))) {
  auto* b = As<QToolButton>(*this);
  b->setText(Q(caption));
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QObject::connect(b, &QToolButton::clicked, [this] {
    // With a menu, Action comes from ChooseRow once a row is taken. Raised on the click as well,
    // it would run before menuValue_ holds the choice.
    if (!hasMenu_) Raise([this] { Event_Action(); });
  });
}

std::string BevelButton::Caption() const {
  return S(As<QToolButton>(*this)->text());
}
void BevelButton::SetCaption(const std::string& caption) {
  As<QToolButton>(*this)->setText(Q(caption));
}

void BevelButton::SetIcon(PicturePtr icon) {
  auto* b = As<QToolButton>(*this);
  if (icon) {
    b->setIcon(QIcon(QPixmap::fromImage(qt::ImageOf(*icon))));
    // Set to the picture's own size, as Qt would otherwise shrink a larger picture to the style's
    // usual icon size.
    b->setIconSize(QSize(icon->Width(), icon->Height()));
    // The caption is looked at now, so it has to be set before the icon if it is to appear beneath
    // it.
    b->setToolButtonStyle(b->text().isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextUnderIcon);
  } else {
    b->setIcon(QIcon());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
}

void BevelButton::SetValue(bool pressed) {
  value_ = pressed;
  // setDown changes the look and emits no clicked signal, so setting the value raises no Action.
  As<QToolButton>(*this)->setDown(pressed);
}

void BevelButton::Push() {
  if (Enabled()) Raise([this] { Event_Action(); });
}

void BevelButton::Event_Action() {
  if (Action) Action();
}

void BevelButton::SetHasMenu(bool on) {
  hasMenu_ = on;
  auto* b = As<QToolButton>(*this);
  if (!on) {
    b->setMenu(nullptr);
    return;
  }
  // The menu is the button's child because setMenu does not take ownership. It starts empty and is
  // not filled from rows_, so SetHasMenu comes before AddRow; a row then has the same number in
  // the menu and in rows_, which the choice below relies on.
  auto* menu = new QMenu(b);
  QObject::connect(menu, &QMenu::triggered, [this, menu](QAction* a) {
    ChooseRow(static_cast<int>(menu->actions().indexOf(a)));
  });
  b->setMenu(menu);
  b->setPopupMode(QToolButton::InstantPopup);
}

void BevelButton::AddRow(const std::string& text) {
  rows_.push_back(text);
  if (QMenu* menu = As<QToolButton>(*this)->menu()) menu->addAction(Q(text));
}

void BevelButton::DeleteAllRows() {
  rows_.clear();
  if (QMenu* menu = As<QToolButton>(*this)->menu()) menu->clear();
}

std::string BevelButton::List(int row) const {
  return row >= 0 && row < ListCount() ? rows_[row] : std::string();
}

// The menu's choices and the program's both come through here. menuValue_ is set before Action is
// raised, so that the handler can read it, and taking the same row twice raises Action twice.
void BevelButton::ChooseRow(int row) {
  if (row < 0 || row >= ListCount() || !Enabled()) return;
  menuValue_ = row;
  Raise([this] { Event_Action(); });
}

// RadioButton

RadioButton::RadioButton(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Wrap(Make<RadioWidget>(window))) {
  auto* b = As<RadioWidget>(*this);
  b->owner = this;
  b->setText(Q(caption));
}

std::string RadioButton::Caption() const {
  return S(As<QRadioButton>(*this)->text());
}

// Turning a button on turns off the others of its group: those in the same window with the same
// container and page. They go off without an Action. Turning a button off raises none either, and
// can leave the group with no button on.
void RadioButton::SetValue(bool on) {
  auto* b = As<QRadioButton>(*this);
  if (!on) {
    value_ = false;
    b->setChecked(false);
    return;
  }
  for (const auto& c : Owner().Controls()) {
    auto* other = dynamic_cast<RadioButton*>(c.get());
    if (other && other != this && other->Container() == Container() && other->Page() == Page() &&
        other->value_) {
      other->value_ = false;
      As<QRadioButton>(*other)->setChecked(false);
    }
  }
  // The old value is noted before it is overwritten, so Action comes just when the button went
  // from off to on. It is raised last, when the handler can already read the whole group's new
  // state.
  const bool changed = !value_;
  value_ = true;
  b->setChecked(true);
  if (changed) Raise([this] { Event_Action(); });
}

void RadioButton::Event_Action() {
  if (Action) Action();
}

// CheckBox

CheckBox::CheckBox(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Wrap(Make<CheckWidget>(window))) {
  auto* b = As<CheckWidget>(*this);
  b->owner = this;
  b->setText(Q(caption));
}

std::string CheckBox::Caption() const {
  return S(As<QCheckBox>(*this)->text());
}

void CheckBox::SetValue(bool on) {
  // Setting the value it already has ends here, so a handler that sets it again does not loop. A
  // real change raises Action even when the program made it, so filling in a stored setting runs
  // the handler too.
  if (on == value_) return;
  value_ = on;
  As<QCheckBox>(*this)->setChecked(on);
  Raise([this] { Event_Action(); });
}

void CheckBox::Event_Action() {
  if (Action) Action();
}

// PopupMenu

PopupMenu::PopupMenu(Window& window, std::string name, Rect bounds,
                     const std::vector<std::string>& rows)
    : Control(window, std::move(name), bounds, Wrap(Make<QComboBox>(window))) {
  auto* box = As<QComboBox>(*this);
  box->setMaxVisibleItems(30);
  for (const auto& r : rows) box->addItem(Q(r));
  // A combo box selects its first row as it is filled. last_ takes that in before the signal is
  // connected: 0 with rows, -1 without.
  last_ = box->currentIndex();
  // Comes for the user's choice and for SetListIndex alike, so both raise Change.
  QObject::connect(box, &QComboBox::currentIndexChanged, [this](int index) {
    if (index == last_) return;
    last_ = index;
    Raise([this] { Event_Change(); });
  });
}

void PopupMenu::AddRow(const std::string& text) {
  auto* box = As<QComboBox>(*this);
  const QSignalBlocker block(box);  // the first row becomes current without a Change
  box->addItem(Q(text));
  last_ = box->currentIndex();
}

void PopupMenu::DeleteAllRows() {
  auto* box = As<QComboBox>(*this);
  // clear moves the current index to -1; with the signal blocked that raises no Change, and last_
  // has to follow by hand.
  const QSignalBlocker block(box);
  box->clear();
  last_ = -1;
}

int PopupMenu::ListCount() const {
  return As<QComboBox>(*this)->count();
}

std::string PopupMenu::List(int row) const {
  return S(As<QComboBox>(*this)->itemText(row));
}

int PopupMenu::ListIndex() const {
  return As<QComboBox>(*this)->currentIndex();
}

void PopupMenu::SetListIndex(int row) {
  // -1 is let through and leaves no row selected.
  if (row < -1 || row >= ListCount()) return;  // no such row: the selection stays
  As<QComboBox>(*this)->setCurrentIndex(row);
}

std::string PopupMenu::Text() const {
  return S(As<QComboBox>(*this)->currentText());
}

void PopupMenu::Event_Change() {
  if (Change) Change();
}

// TabPanel

TabPanel::TabPanel(Window& window, std::string name, Rect bounds,
                   const std::vector<std::string>& captions)
    : Control(window, std::move(name), bounds, Wrap(Make<TabWidget>(window))) {
  auto* w = As<TabWidget>(*this);
  for (const auto& c : captions) w->bar->addTab(Q(c));
  // The added tabs changed the size the bar asks for, and no resize of the panel need follow.
  w->Arrange();
  last_ = w->bar->currentIndex();
  QObject::connect(w->bar, &QTabBar::currentChanged, [this](int index) {
    if (index == last_) return;
    last_ = index;
    // The controls of the old and new page are switched before the handler runs, so that it finds
    // the new page in place.
    Owner().UpdateControlVisibility();
    Raise([this] { Event_Change(); });
  });
}

int TabPanel::PanelCount() const {
  return As<TabWidget>(*this)->bar->count();
}

std::string TabPanel::Caption(int page) const {
  return S(As<TabWidget>(*this)->bar->tabText(page));
}

int TabPanel::Value() const {
  return As<TabWidget>(*this)->bar->currentIndex();
}

void TabPanel::SetValue(int page) {
  if (page < 0 || page >= PanelCount()) return;
  As<TabWidget>(*this)->bar->setCurrentIndex(page);
}

void TabPanel::SetSmallTabs(bool on) {
  auto* w = As<TabWidget>(*this);
  if (on) {
    auto* style = new SmallTabStyle;
    // setStyle does not take ownership, so the style is made the bar's child and goes with it.
    style->setParent(w->bar);
    w->bar->setStyle(style);
  } else {
    // A null style gives the bar back the application's own.
    w->bar->setStyle(nullptr);
  }
  w->Arrange();
  w->update();
}

void TabPanel::Event_Change() {
  if (Change) Change();
}

// StaticText

StaticText::StaticText(Window& window, std::string name, Rect bounds, const std::string& text)
    : Control(window, std::move(name), bounds, Wrap(Make<QLabel>(window))) {
  auto* l = As<QLabel>(*this);
  // Left to guess, QLabel could read a text with angle brackets in it as rich text and hide them.
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetText(text);
}

namespace internal {

// Breaks each paragraph into lines at most width pixels wide and joins them with line feeds, for a
// label whose own wrapping is off. A word too long for a line, such as a long path, is broken
// inside, where QLabel's wrapping would let it run over the edge.
QString WrappedLines(const QString& text, const QFont& font, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width decides how many characters the line takes, so its start and length can be read
      // only after this. Trimming then drops the space at which the line was broken.
      line.setLineWidth(width);
      lines.push_back(paragraph.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (paragraph.isEmpty()) lines.push_back(QString());
  }
  return lines.join(u'\n');
}

}  // namespace internal

void StaticText::SetText(const std::string& text) {
  text_ = text;
  auto* label = As<QLabel>(*this);
  const QString lines = internal::Lines(text);
  // Wraps to the font and width the label has now, so both have to be set before the text.
  label->setText(showsWholeText_ ? internal::WrappedLines(lines, label->font(), Width()) : lines);
  if (showsWholeText_) MakeRoom();
}

void StaticText::SetShowsWholeText(bool on) {
  showsWholeText_ = on;
  // extra_ is the height MakeRoom has added so far; taking it off gives the laid-out height again.
  // A line of 20 grown to 48 has an extra_ of 28 and gives 20.
  baseHeight_ = Height() - extra_;
  As<QLabel>(*this)->setWordWrap(false);  // the lines are broken by WrappedLines
  SetText(text_);
}

// Grows the line to fit its text, moving what lies below and stretching the window and the frames
// around it. Take a line at y 60, 20 high, whose text needs 48: extra is 28, a control at y 100
// goes to 128 and the window gains 28. If the next text needs 34, extra stays 28 and nothing
// moves. An empty text makes change -28, and all of it goes back.
void StaticText::MakeRoom() {
  auto* label = As<QLabel>(*this);
  int extra = 0;
  if (!text_.empty()) extra = std::max(0, label->sizeHint().height() - baseHeight_);
  // The room made stays while the line shows text, so a line that changes often (a run's
  // progress) does not make the window jump at each change.
  if (!text_.empty()) extra = std::max(extra, extra_);
  const int change = extra - extra_;
  if (change == 0) return;
  const int top = Top();
  const int below = top + baseHeight_;  // a control starting here or lower lies below the line
  // The controls all lie directly in the content area, so moving a frame would not carry along
  // what it encloses; each control is shifted for itself.
  for (const auto& c : Owner().Controls()) {
    if (c.get() == this) continue;
    // A frame that starts above the line and reaches past its base height encloses it, so it is
    // stretched. Other controls that start higher than below, such as a button beside the line,
    // stay where they are.
    const bool around = dynamic_cast<GroupBox*>(c.get()) || dynamic_cast<TabPanel*>(c.get()) ||
                        dynamic_cast<Placard*>(c.get());
    if (c->Top() >= below)
      c->SetBounds({c->Left(), c->Top() + change, c->Width(), c->Height()});
    else if (around && c->Top() < top && c->Top() + c->Height() >= below)
      c->SetBounds({c->Left(), c->Top(), c->Width(), c->Height() + change});
  }
  extra_ = extra;
  SetBounds({Left(), top, Width(), baseHeight_ + extra_});
  Owner().SetHeight(Owner().Height() + change);
}

void StaticText::SetMultiline(bool on) {
  As<QLabel>(*this)->setWordWrap(on);
}

void StaticText::SetTextColor(Color color) {
  // QLabel draws its text in the WindowText role; changing a copy of the palette leaves the other
  // roles as they were.
  QPalette p = qt::WidgetOf(*this)->palette();
  p.setColor(QPalette::WindowText, QColor(color.r, color.g, color.b));
  qt::WidgetOf(*this)->setPalette(p);
}

void StaticText::SetAlignment(Align align) {
  const Qt::Alignment h = align == Align::Left     ? Qt::AlignLeft
                          : align == Align::Centre ? Qt::AlignHCenter
                                                   : Qt::AlignRight;
  As<QLabel>(*this)->setAlignment(h | Qt::AlignTop);
}

// GroupBox

GroupBox::GroupBox(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Wrap(Make<QGroupBox>(window))) {
  auto* g = As<QGroupBox>(*this);
  g->setTitle(Q(caption));
  // It only frames what lies inside it; clicks go through to the controls beneath.
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::string GroupBox::Caption() const {
  return S(As<QGroupBox>(*this)->title());
}

// Separator

Separator::Separator(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<QFrame>(window))) {
  auto* f = As<QFrame>(*this);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
}

// Placard

Placard::Placard(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<QFrame>(window))) {
  As<QFrame>(*this)->setFrameStyle(QFrame::Panel | QFrame::Raised);
}

// Slider

Slider::Slider(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<SliderWidget>(window))) {
  auto* s = As<SliderWidget>(*this);
  s->owner = this;
  // valueChanged comes for the user's moves and for SetValue, and also when a new minimum or
  // maximum pushes the value into range. Setting the same value again emits nothing.
  QObject::connect(s, &QSlider::valueChanged, [this] { Raise([this] { Event_ValueChanged(); }); });
}

int Slider::Minimum() const {
  return As<QSlider>(*this)->minimum();
}
int Slider::Maximum() const {
  return As<QSlider>(*this)->maximum();
}
int Slider::Value() const {
  return As<QSlider>(*this)->value();
}
void Slider::SetMinimum(int minimum) {
  As<QSlider>(*this)->setMinimum(minimum);
}
void Slider::SetMaximum(int maximum) {
  As<QSlider>(*this)->setMaximum(maximum);
}
void Slider::SetValue(int value) {
  As<QSlider>(*this)->setValue(value);
}
void Slider::SetLineStep(int step) {
  As<QSlider>(*this)->setSingleStep(step);
}
void Slider::SetPageStep(int step) {
  As<QSlider>(*this)->setPageStep(step);
}

void Slider::RaiseMouseExit() {
  Raise([this] { Event_MouseExit(); });
}

void Slider::Event_ValueChanged() {
  if (ValueChanged) ValueChanged();
}

void Slider::Event_MouseExit() {
  if (MouseExit) MouseExit();
}

// Canvas

Canvas::Canvas(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<CanvasWidget>(window))) {
  As<CanvasWidget>(*this)->owner = this;
}

void Canvas::SetBackdrop(PicturePtr picture) {
  backdrop_ = std::move(picture);
  // update schedules a paint, which then reads backdrop_; a null picture leaves the canvas
  // unpainted.
  qt::WidgetOf(*this)->update();
}

void Canvas::RaiseMouseEnter() {
  Raise([this] { Event_MouseEnter(); });
}

void Canvas::RaiseMouseExit() {
  Raise([this] { Event_MouseExit(); });
}

bool Canvas::RaiseMouseDown(int x, int y) {
  // Carries the handler's answer out of the lambda; it starts as false, which is also the answer
  // when no handler is assigned.
  bool tracked = false;
  Raise([&] { tracked = Event_MouseDown(x, y); });
  return tracked;
}

void Canvas::Event_MouseEnter() {
  if (MouseEnter) MouseEnter();
}

void Canvas::Event_MouseExit() {
  if (MouseExit) MouseExit();
}

bool Canvas::Event_MouseDown(int x, int y) {
  return MouseDown ? MouseDown(x, y) : false;
}

// Rectangle

Rectangle::Rectangle(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<RectangleWidget>(window))) {
  As<RectangleWidget>(*this)->owner = this;
}

void Rectangle::SetFillColor(Color color) {
  fill_ = color;
  qt::WidgetOf(*this)->update();
}

void Rectangle::SetBorderColor(Color color) {
  border_ = color;
  qt::WidgetOf(*this)->update();
}

void Rectangle::SetBorderWidth(int pixels) {
  // Kept as given and limited at each paint, so a rectangle made larger later can show the full
  // width asked for.
  borderWidth_ = pixels;
  qt::WidgetOf(*this)->update();
}

bool Rectangle::RaiseMouseDown(int x, int y) {
  bool tracked = false;
  Raise([&] { tracked = Event_MouseDown(x, y); });
  return tracked;
}

bool Rectangle::Event_MouseDown(int x, int y) {
  return MouseDown ? MouseDown(x, y) : false;
}

// ChasingArrows

ChasingArrows::ChasingArrows(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<ChasingArrowsWidget>(window))) {}

// EditField

namespace {

QPlainTextEdit* MakeTextArea(Window& window) {
  auto* e = Make<QPlainTextEdit>(window);
  // Tab moves on to the next control, as it does from a single-line field, instead of being typed
  // into the text.
  e->setTabChangesFocus(true);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return e;
}

}  // namespace

// One class over two kinds of widget. multiline_ is set here from lines and tells the methods
// which cast is valid, so each one that touches the widget has to test it first.
EditField::EditField(Window& window, std::string name, Rect bounds, const std::string& text,
                     Lines lines)
    : Control(window, std::move(name), bounds,
              Wrap(lines == kMultiline ? static_cast<QWidget*>(MakeTextArea(window))
                                       : Make<QLineEdit>(window))),
      multiline_(lines == kMultiline) {
  if (multiline_) {
    auto* e = As<QPlainTextEdit>(*this);
    // The first text goes in before the signal is connected, here and in the single-line case, so
    // it raises no TextChange.
    e->setPlainText(internal::Lines(text));
    QObject::connect(e, &QPlainTextEdit::textChanged,
                     [this] { Raise([this] { Event_TextChange(); }); });
    return;
  }
  auto* e = As<QLineEdit>(*this);
  e->setText(Q(text));
  QObject::connect(e, &QLineEdit::textChanged, [this] { Raise([this] { Event_TextChange(); }); });
}

std::string EditField::Text() const {
  if (multiline_) {
    QString q = As<QPlainTextEdit>(*this)->toPlainText();
    // Line ends go out as carriage returns, one character for one, so the length that TextLength
    // counts still holds.
    q.replace(QChar('\n'), QChar('\r'));
    return S(q);
  }
  return S(As<QLineEdit>(*this)->text());
}
void EditField::SetText(const std::string& text) {
  if (multiline_)
    As<QPlainTextEdit>(*this)->setPlainText(internal::Lines(text));
  else
    As<QLineEdit>(*this)->setText(Q(text));
}

// Counts UTF-16 units, not bytes: an accented letter stored as one character is 1, an emoji
// usually 2 or more. SelStart and SelLength use the same units.
int EditField::TextLength() const {
  if (multiline_) return static_cast<int>(As<QPlainTextEdit>(*this)->toPlainText().size());
  return static_cast<int>(As<QLineEdit>(*this)->text().size());
}

int EditField::SelStart() const {
  if (multiline_) return As<QPlainTextEdit>(*this)->textCursor().selectionStart();
  auto* e = As<QLineEdit>(*this);
  // Without a selection QLineEdit gives -1 as its start, so the cursor's place is returned
  // instead.
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int EditField::SelLength() const {
  if (multiline_) {
    const QTextCursor c = As<QPlainTextEdit>(*this)->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  auto* e = As<QLineEdit>(*this);
  return e->hasSelectedText() ? e->selectionLength() : 0;
}

// Moving the cursor drops the selection in both kinds of field, so the start has to be set before
// the length.
void EditField::SetSelStart(int start) {
  if (multiline_) {
    auto* e = As<QPlainTextEdit>(*this);
    QTextCursor c = e->textCursor();
    // Qt refuses a position outside the text, hence the clamp: 50 in a text of 12 goes to the end.
    c.setPosition(std::clamp(start, 0, TextLength()));
    e->setTextCursor(c);
    return;
  }
  As<QLineEdit>(*this)->setCursorPosition(start);
}

// Selects from the present start, which is read before the cursor moves. In a multi-line text of
// 9, start 4 and length 10 select from 4 to 9. A length of 0 or less leaves just the cursor at the
// start.
void EditField::SetSelLength(int length) {
  const int start = SelStart();
  if (multiline_) {
    auto* e = As<QPlainTextEdit>(*this);
    QTextCursor c = e->textCursor();
    c.setPosition(start);
    if (length > 0) c.setPosition(std::min(start + length, TextLength()), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    return;
  }
  auto* e = As<QLineEdit>(*this);
  if (length <= 0)
    e->setCursorPosition(start);
  else
    e->setSelection(start, length);
}

bool EditField::ReadOnly() const {
  return multiline_ ? As<QPlainTextEdit>(*this)->isReadOnly() : As<QLineEdit>(*this)->isReadOnly();
}

void EditField::SetReadOnly(bool on) {
  if (multiline_)
    As<QPlainTextEdit>(*this)->setReadOnly(on);
  else
    As<QLineEdit>(*this)->setReadOnly(on);
}

void EditField::SetPassword(bool on) {
  password_ = on;
  // QPlainTextEdit has no echo mode, so a multi-line field just records the flag.
  if (!multiline_) As<QLineEdit>(*this)->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void EditField::SetLimitText(int characters) {
  // 0 or less lifts the limit, 32767 being QLineEdit's own default. A text already longer than a
  // new limit is cut to it.
  if (!multiline_) As<QLineEdit>(*this)->setMaxLength(characters > 0 ? characters : 32767);
}

void EditField::Event_TextChange() {
  if (TextChange) TextChange();
}

// ListBox

namespace {

// The rows, with columns kept of equal width as the list's width changes.
class ListWidget : public QTreeWidget {
 public:
  ListWidget(QWidget* parent, int columns) : QTreeWidget(parent) {
    setColumnCount(columns);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // Lets Qt take one row's height for them all instead of measuring each, which counts in a long
    // list. It fits because Shown keeps a cell to one line.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stretched, the last column would take up whatever is left and undo the equal widths
    // FitColumns gives.
    header()->setStretchLastSection(false);
  }
  ListBox* owner = nullptr;

  // The shown columns share the width equally.
  void FitColumns() {
    int shown = 0;
    for (int c = 0; c < columnCount(); ++c) shown += isColumnHidden(c) ? 0 : 1;
    // The viewport's width leaves out the scroll bar. The division drops the remainder: three
    // columns in 200 pixels get 66 each, and 2 pixels stay free at the right.
    for (int c = 0; c < columnCount(); ++c)
      if (!isColumnHidden(c)) setColumnWidth(c, viewport()->width() / std::max(1, shown));
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QTreeWidget::resizeEvent(e);
    FitColumns();
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    if (owner && itemAt(p) && e->button() == Qt::LeftButton) {
      // The handler sees a left click on a row before Qt does. If it answers true, the base class
      // is not called and the selection stays as it was; a press elsewhere or with another button
      // goes straight to Qt.
      if (owner->RaiseCellClick(indexOfTopLevelItem(itemAt(p)), columnAt(p.x()), p.x(), p.y())) {
        e->accept();
        return;
      }
    }
    QTreeWidget::mousePressEvent(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    if (owner && itemAt(e->position().toPoint()))
      owner->DoubleClickRow(indexOfTopLevelItem(itemAt(e->position().toPoint())));
  }
};

// The cell's text as the list shows it: one line. A text of one line is shared, not copied.
QString Shown(const QString& text) {
  if (!text.contains(QChar('\r')) && !text.contains(QChar('\n'))) return text;
  QString q = text;
  // The pair has to go first, or a carriage return with its line feed would become two spaces.
  q.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  q.replace(QChar('\r'), QChar(' '));
  q.replace(QChar('\n'), QChar(' '));
  q.squeeze();
  return q;
}

}  // namespace

// A count below 1 becomes one column, in the widget and in columns_ alike, so AddRow has a column
// 0 to write to.
ListBox::ListBox(Window& window, std::string name, Rect bounds, int columnCount)
    : Control(window, std::move(name), bounds,
              Wrap(new ListWidget(qt::ContentOf(window), std::max(1, columnCount)))),
      columns_(std::max(1, columnCount)),
      visibleColumns_(columns_) {
  As<ListWidget>(*this)->owner = this;
}

// Hides columns from the right: of 5 columns with a count of 2, columns 2 to 4 are hidden, and
// Cell can still read them. It belongs before the rows are filled, as SetCell gives a drawn text
// to the columns visible at that moment.
void ListBox::SetVisibleColumns(int count) {
  visibleColumns_ = std::clamp(count, 1, columns_);
  auto* list = As<ListWidget>(*this);
  for (int c = 0; c < columns_; ++c) list->setColumnHidden(c, c >= visibleColumns_);
  list->FitColumns();
}

void ListBox::SetSingleSelection(bool on) {
  As<QTreeWidget>(*this)->setSelectionMode(on ? QAbstractItemView::SingleSelection
                                              : QAbstractItemView::ExtendedSelection);
}

// Plays a click for the program in the order a mouse click has: the CellClick handler first, then
// the selection if the handler left it alone. The position is passed as 0, 0. Outside single
// selection, the row joins those already selected.
void ListBox::ClickCell(int row, int column) {
  if (row < 0 || row >= ListCount() || column < 0 || column >= columns_ || !Enabled()) return;
  if (RaiseCellClick(row, column, 0, 0)) return;
  auto* list = As<QTreeWidget>(*this);
  if (list->selectionMode() == QAbstractItemView::SingleSelection) list->clearSelection();
  SetSelected(row, true);
}

bool ListBox::RaiseCellClick(int row, int column, int x, int y) {
  bool handled = false;
  Raise([&] { handled = Event_CellClick(row, column, x, y); });
  return handled;
}

bool ListBox::Event_CellClick(int row, int column, int x, int y) {
  return CellClick ? CellClick(row, column, x, y) : false;
}

int ListBox::ListCount() const {
  return As<QTreeWidget>(*this)->topLevelItemCount();
}

void ListBox::AddRow(const std::string& text) {
  auto* item = new QTreeWidgetItem();
  for (int c = 0; c < columns_; ++c) item->setData(c, Qt::UserRole, QString());
  // The item has to be in the tree before SetCell, which finds it by its row number; the tree owns
  // it from here on.
  As<QTreeWidget>(*this)->addTopLevelItem(item);
  lastIndex_ = ListCount() - 1;
  SetCell(lastIndex_, 0, text);
}

void ListBox::RemoveRow(int row) {
  if (row < 0 || row >= ListCount()) return;
  // takeTopLevelItem gives the item back to the caller, so it is deleted here. The rows after it
  // move up by one.
  delete As<QTreeWidget>(*this)->takeTopLevelItem(row);
}

void ListBox::DeleteAllRows() {
  As<QTreeWidget>(*this)->clear();
}

std::string ListBox::Cell(int row, int column) const {
  const QTreeWidgetItem* item = As<QTreeWidget>(*this)->topLevelItem(row);
  if (!item || column < 0 || column >= columns_) return {};
  // Reads the text kept under UserRole, not the drawn one, so line ends that Shown turned into
  // spaces come back whole.
  return S(item->data(column, Qt::UserRole).toString());
}

void ListBox::SetCell(int row, int column, const std::string& text) {
  QTreeWidgetItem* item = As<QTreeWidget>(*this)->topLevelItem(row);
  if (!item || column < 0 || column >= columns_) return;
  // Converted from UTF-8, a text keeps room for as many characters as it had bytes; a list of
  // many rows would hold that room for good.
  QString kept = Q(text);
  kept.squeeze();
  item->setData(column, Qt::UserRole, kept);
  // A hidden column's text is kept, never drawn.
  if (column < visibleColumns_) item->setText(column, Shown(kept));
}

bool ListBox::Selected(int row) const {
  const QTreeWidgetItem* item = As<QTreeWidget>(*this)->topLevelItem(row);
  return item && item->isSelected();
}

void ListBox::SetSelected(int row, bool selected) {
  if (QTreeWidgetItem* item = As<QTreeWidget>(*this)->topLevelItem(row))
    item->setSelected(selected);
}

// Gives the topmost selected row, or -1. It goes by the selection and not by Qt's current item,
// which can be a row that is not selected.
int ListBox::ListIndex() const {
  for (int r = 0; r < ListCount(); ++r)
    if (Selected(r)) return r;
  return -1;
}

void ListBox::DoubleClickRow(int row) {
  if (row < 0 || row >= ListCount() || !Enabled()) return;
  // Selected before the event is raised, so that a handler asking ListIndex in a single-selection
  // list gets this row.
  SetSelected(row, true);
  Raise([this] { Event_DoubleClick(); });
}

void ListBox::Event_DoubleClick() {
  if (DoubleClick) DoubleClick();
}

// ProgressBar

ProgressBar::ProgressBar(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Wrap(Make<QProgressBar>(window))) {
  As<QProgressBar>(*this)->setTextVisible(false);
  Show();
}

// Maximum and value can be set in either order, as both are kept as given and limited when shown:
// a value of 80 under a maximum of 50 fills the bar, and stands at 80 once the maximum is 100.
void ProgressBar::SetMaximum(int maximum) {
  maximum_ = maximum;
  Show();
}

void ProgressBar::SetValue(int value) {
  value_ = value;
  Show();
}

// Qt shows a busy bar for a range of 0 to 0; here that is an empty bar.
void ProgressBar::Show() {
  auto* bar = As<QProgressBar>(*this);
  if (maximum_ <= 0) {
    bar->setRange(0, 1);
    bar->setValue(0);
    return;
  }
  bar->setRange(0, maximum_);
  bar->setValue(std::clamp(value_, 0, maximum_));
}

}  // namespace platform
