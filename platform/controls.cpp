#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QToolButton>

#include "platform/qt_internal.h"

namespace platform {

using internal::Q;
using internal::S;

namespace internal {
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

template <class W>
W* Make(Window& window) {
  return new W(window.ContentWidget());
}

class RadioWidget : public QRadioButton {
 public:
  RadioWidget(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }
  RadioButton* owner = nullptr;

 protected:
  void nextCheckState() override {
    if (owner) owner->SetValue(true);
  }
};

class CheckWidget : public QCheckBox {
 public:
  CheckWidget(QWidget* parent) : QCheckBox(parent) {}
  CheckBox* owner = nullptr;

 protected:
  void nextCheckState() override {
    if (owner) owner->SetValue(!owner->Value());
  }
};

class CanvasWidget : public QWidget {
 public:
  CanvasWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
  Canvas* owner = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner || !owner->Backdrop()) return;
    QPainter p(this);
    p.drawImage(0, 0, owner->Backdrop()->Image());
  }
  void enterEvent(QEnterEvent*) override {
    if (owner) owner->Event_MouseEnter();
  }
  void leaveEvent(QEvent*) override {
    if (owner) owner->Event_MouseExit();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (owner) owner->Event_MouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  }
};

// Tabs with less room around their captions than the desktop style gives.
class SmallTabStyle : public QProxyStyle {
 public:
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
    opt.rect = QRect(0, bar->height() - 1, width(), height() - bar->height() + 1);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = bar->size();
    opt.tabBarRect = bar->geometry();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
  }

 public:
  void Arrange() {
    const QSize s = bar->sizeHint();
    bar->setGeometry((width() - s.width()) / 2, 0, std::min(s.width(), width()), s.height());
  }
};

}  // namespace

// Control

Control::Control(Window& window, std::string name, Rect bounds, QWidget* widget)
    : window_(window), name_(std::move(name)), widget_(widget) {
  widget_->setObjectName(Q(name_));
  widget_->setProperty("vxm_control", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
  widget_->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

Control::~Control() = default;

int Control::Left() const {
  return widget_->x();
}
int Control::Top() const {
  return widget_->y();
}
int Control::Width() const {
  return widget_->width();
}
int Control::Height() const {
  return widget_->height();
}
void Control::SetBounds(Rect b) {
  widget_->setGeometry(b.left, b.top, b.width, b.height);
}
bool Control::Enabled() const {
  return widget_->isEnabled();
}
void Control::SetEnabled(bool enabled) {
  widget_->setEnabled(enabled);
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  window_.UpdateControlVisibility();
}

void Control::SetFont(const Font& font) {
  widget_->setFont(internal::ToQFont(font));
}
void Control::SetHelpTag(const std::string& text) {
  widget_->setToolTip(Q(text));
}
void Control::SetAcceptFocus(bool accept) {
  widget_->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
}

void Control::SetContainer(Control* container, int page) {
  container_ = container;
  page_ = page;
  window_.UpdateControlVisibility();
}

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
  return widget_->hasFocus();
}
void Control::SetFocus() {
  widget_->setFocus(Qt::OtherFocusReason);
}
void Control::Refresh() {
  widget_->repaint();
}

void Control::AddMenuHandler(const std::string& entryName, MenuHandler handler) {
  menuHandlers_[entryName] = std::move(handler);
}

const MenuHandler* Control::FindMenuHandler(const std::string& entryName) const {
  auto it = menuHandlers_.find(entryName);
  return it == menuHandlers_.end() ? nullptr : &it->second;
}

void Control::Event_GotFocus() {
  if (GotFocus) GotFocus();
}

void Control::Event_LostFocus() {
  if (LostFocus) LostFocus();
}

// PushButton

PushButton::PushButton(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Make<QPushButton>(window)) {
  auto* b = static_cast<QPushButton*>(Widget());
  b->setText(Q(caption));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, [this] { Event_Action(); });
}

std::string PushButton::Caption() const {
  return S(static_cast<QPushButton*>(Widget())->text());
}
void PushButton::SetCaption(const std::string& caption) {
  static_cast<QPushButton*>(Widget())->setText(Q(caption));
}

void PushButton::SetDefault(bool on) {
  default_ = on;
  static_cast<QPushButton*>(Widget())->setDefault(on);
}

void PushButton::Push() {
  if (Enabled()) Event_Action();
}

void PushButton::Event_Action() {
  if (Action) Action();
}

// BevelButton

BevelButton::BevelButton(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Make<QToolButton>(window)) {
  auto* b = static_cast<QToolButton*>(Widget());
  b->setText(Q(caption));
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QObject::connect(b, &QToolButton::clicked, [this] { Event_Action(); });
}

std::string BevelButton::Caption() const {
  return S(static_cast<QToolButton*>(Widget())->text());
}
void BevelButton::SetCaption(const std::string& caption) {
  static_cast<QToolButton*>(Widget())->setText(Q(caption));
}

void BevelButton::SetIcon(PicturePtr icon) {
  auto* b = static_cast<QToolButton*>(Widget());
  if (icon) {
    b->setIcon(QIcon(QPixmap::fromImage(icon->Image())));
    b->setIconSize(QSize(icon->Width(), icon->Height()));
    b->setToolButtonStyle(b->text().isEmpty() ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextUnderIcon);
  } else {
    b->setIcon(QIcon());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
}

void BevelButton::SetValue(bool pressed) {
  value_ = pressed;
  static_cast<QToolButton*>(Widget())->setDown(pressed);
}

void BevelButton::Push() {
  if (Enabled()) Event_Action();
}

void BevelButton::Event_Action() {
  if (Action) Action();
}

// RadioButton

RadioButton::RadioButton(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Make<RadioWidget>(window)) {
  auto* b = static_cast<RadioWidget*>(Widget());
  b->owner = this;
  b->setText(Q(caption));
}

std::string RadioButton::Caption() const {
  return S(static_cast<QRadioButton*>(Widget())->text());
}

void RadioButton::SetValue(bool on) {
  auto* b = static_cast<QRadioButton*>(Widget());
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
      static_cast<QRadioButton*>(other->Widget())->setChecked(false);
    }
  }
  const bool changed = !value_;
  value_ = true;
  b->setChecked(true);
  if (changed) Event_Action();
}

void RadioButton::Event_Action() {
  if (Action) Action();
}

// CheckBox

CheckBox::CheckBox(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Make<CheckWidget>(window)) {
  auto* b = static_cast<CheckWidget*>(Widget());
  b->owner = this;
  b->setText(Q(caption));
}

std::string CheckBox::Caption() const {
  return S(static_cast<QCheckBox*>(Widget())->text());
}

void CheckBox::SetValue(bool on) {
  if (on == value_) return;
  value_ = on;
  static_cast<QCheckBox*>(Widget())->setChecked(on);
  Event_Action();
}

void CheckBox::Event_Action() {
  if (Action) Action();
}

// PopupMenu

PopupMenu::PopupMenu(Window& window, std::string name, Rect bounds,
                     const std::vector<std::string>& rows)
    : Control(window, std::move(name), bounds, Make<QComboBox>(window)) {
  auto* box = static_cast<QComboBox*>(Widget());
  box->setMaxVisibleItems(30);
  for (const auto& r : rows) box->addItem(Q(r));
  last_ = box->currentIndex();
  QObject::connect(box, &QComboBox::currentIndexChanged, [this](int index) {
    if (index == last_) return;
    last_ = index;
    Event_Change();
  });
}

void PopupMenu::AddRow(const std::string& text) {
  auto* box = static_cast<QComboBox*>(Widget());
  const QSignalBlocker block(box);  // the first row becomes current without a Change
  box->addItem(Q(text));
  last_ = box->currentIndex();
}

void PopupMenu::DeleteAllRows() {
  auto* box = static_cast<QComboBox*>(Widget());
  const QSignalBlocker block(box);
  box->clear();
  last_ = -1;
}

int PopupMenu::ListCount() const {
  return static_cast<QComboBox*>(Widget())->count();
}

std::string PopupMenu::List(int row) const {
  return S(static_cast<QComboBox*>(Widget())->itemText(row));
}

int PopupMenu::ListIndex() const {
  return static_cast<QComboBox*>(Widget())->currentIndex();
}

void PopupMenu::SetListIndex(int row) {
  if (row < -1 || row >= ListCount()) return;  // no such row: the selection stays
  static_cast<QComboBox*>(Widget())->setCurrentIndex(row);
}

std::string PopupMenu::Text() const {
  return S(static_cast<QComboBox*>(Widget())->currentText());
}

void PopupMenu::Event_Change() {
  if (Change) Change();
}

// TabPanel

TabPanel::TabPanel(Window& window, std::string name, Rect bounds,
                   const std::vector<std::string>& captions)
    : Control(window, std::move(name), bounds, Make<TabWidget>(window)) {
  auto* w = static_cast<TabWidget*>(Widget());
  for (const auto& c : captions) w->bar->addTab(Q(c));
  w->Arrange();
  last_ = w->bar->currentIndex();
  QObject::connect(w->bar, &QTabBar::currentChanged, [this](int index) {
    if (index == last_) return;
    last_ = index;
    Owner().UpdateControlVisibility();
    Event_Change();
  });
}

int TabPanel::PanelCount() const {
  return static_cast<TabWidget*>(Widget())->bar->count();
}

std::string TabPanel::Caption(int page) const {
  return S(static_cast<TabWidget*>(Widget())->bar->tabText(page));
}

int TabPanel::Value() const {
  return static_cast<TabWidget*>(Widget())->bar->currentIndex();
}

void TabPanel::SetValue(int page) {
  if (page < 0 || page >= PanelCount()) return;
  static_cast<TabWidget*>(Widget())->bar->setCurrentIndex(page);
}

void TabPanel::SetSmallTabs(bool on) {
  auto* w = static_cast<TabWidget*>(Widget());
  if (on) {
    auto* style = new SmallTabStyle;
    style->setParent(w->bar);
    w->bar->setStyle(style);
  } else {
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
    : Control(window, std::move(name), bounds, Make<QLabel>(window)) {
  auto* l = static_cast<QLabel*>(Widget());
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetText(text);
}

void StaticText::SetText(const std::string& text) {
  text_ = text;
  static_cast<QLabel*>(Widget())->setText(internal::Lines(text));
}

void StaticText::SetMultiline(bool on) {
  static_cast<QLabel*>(Widget())->setWordWrap(on);
}

void StaticText::SetTextColor(Color color) {
  QPalette p = Widget()->palette();
  p.setColor(QPalette::WindowText, QColor(color.r, color.g, color.b));
  Widget()->setPalette(p);
}

void StaticText::SetAlignment(Align align) {
  const Qt::Alignment h = align == Align::Left     ? Qt::AlignLeft
                          : align == Align::Centre ? Qt::AlignHCenter
                                                   : Qt::AlignRight;
  static_cast<QLabel*>(Widget())->setAlignment(h | Qt::AlignTop);
}

// GroupBox

GroupBox::GroupBox(Window& window, std::string name, Rect bounds, const std::string& caption)
    : Control(window, std::move(name), bounds, Make<QGroupBox>(window)) {
  auto* g = static_cast<QGroupBox*>(Widget());
  g->setTitle(Q(caption));
  // It only frames what lies inside it; clicks go through to the controls beneath.
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::string GroupBox::Caption() const {
  return S(static_cast<QGroupBox*>(Widget())->title());
}

// Separator

Separator::Separator(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Make<QFrame>(window)) {
  auto* f = static_cast<QFrame*>(Widget());
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
}

// Canvas

Canvas::Canvas(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, Make<CanvasWidget>(window)) {
  static_cast<CanvasWidget*>(Widget())->owner = this;
}

void Canvas::SetBackdrop(PicturePtr picture) {
  backdrop_ = std::move(picture);
  Widget()->update();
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

// EditField

EditField::EditField(Window& window, std::string name, Rect bounds, const std::string& text)
    : Control(window, std::move(name), bounds, Make<QLineEdit>(window)) {
  auto* e = static_cast<QLineEdit*>(Widget());
  e->setText(Q(text));
  QObject::connect(e, &QLineEdit::textChanged, [this] { Event_TextChange(); });
}

std::string EditField::Text() const {
  return S(static_cast<QLineEdit*>(Widget())->text());
}
void EditField::SetText(const std::string& text) {
  static_cast<QLineEdit*>(Widget())->setText(Q(text));
}

int EditField::TextLength() const {
  return static_cast<int>(static_cast<QLineEdit*>(Widget())->text().size());
}

int EditField::SelStart() const {
  auto* e = static_cast<QLineEdit*>(Widget());
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

int EditField::SelLength() const {
  auto* e = static_cast<QLineEdit*>(Widget());
  return e->hasSelectedText() ? e->selectionLength() : 0;
}

void EditField::SetSelStart(int start) {
  static_cast<QLineEdit*>(Widget())->setCursorPosition(start);
}

void EditField::SetSelLength(int length) {
  auto* e = static_cast<QLineEdit*>(Widget());
  const int start = SelStart();
  if (length <= 0)
    e->setCursorPosition(start);
  else
    e->setSelection(start, length);
}

void EditField::SetReadOnly(bool on) {
  static_cast<QLineEdit*>(Widget())->setReadOnly(on);
}

void EditField::SetPassword(bool on) {
  static_cast<QLineEdit*>(Widget())->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void EditField::Event_TextChange() {
  if (TextChange) TextChange();
}

}  // namespace platform
