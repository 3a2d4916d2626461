/*
 * Shows rows of text cells in a Qt tree widget without branches, and a bar for progress. ListBox
 * reaches its tree through Control's widget pointer and keeps each cell twice: the exact text
 * under Qt::UserRole, which Cell gives back, and a one-line form for display. Double-clicks travel
 * from the widget through its owner pointer to Event_DoubleClick and the caller's function.
 * ProgressBar keeps its own value and maximum and sets the Qt bar from them at each change.
 */
#include "platform/list_box.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTreeWidget>

#include "platform/qt_internal.h"

namespace platform {

using internal::Q;
using internal::S;

namespace {

// The rows, with columns kept of equal width as the list's width changes.
class ListWidget : public QTreeWidget {
 public:
  ListWidget(QWidget* parent, int columns) : QTreeWidget(parent) {
    setColumnCount(columns);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
  }
  ListBox* owner = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QTreeWidget::resizeEvent(e);
    const int n = columnCount();
    // Whole division leaves a remainder at the right: 100 pixels in 3 columns give 33 each and 1
    // over. ListBox passes at least one column, so n is not zero.
    for (int c = 0; c < n; ++c) setColumnWidth(c, viewport()->width() / n);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    // Clicks below the last row hit no item and raise nothing.
    if (owner && itemAt(e->position().toPoint())) owner->Event_DoubleClick();
  }
};

// The cell's text as the list shows it: one line.
QString Shown(const std::string& text) {
  QString q = Q(text);
  // The pair goes first; otherwise a CR LF would become two spaces.
  q.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  q.replace(QChar('\r'), QChar(' '));
  q.replace(QChar('\n'), QChar(' '));
  return q;
}

}  // namespace

ListBox::ListBox(Window& window, std::string name, Rect bounds, int columnCount)
    : Control(window, std::move(name), bounds,
              new ListWidget(window.ContentWidget(), std::max(1, columnCount))),
      columns_(std::max(1, columnCount)) {
  static_cast<ListWidget*>(Widget())->owner = this;
}

static QTreeWidget* Tree(const Control* c) {
  return static_cast<QTreeWidget*>(c->Widget());
}

int ListBox::ListCount() const {
  return Tree(this)->topLevelItemCount();
}

void ListBox::AddRow(const std::string& text) {
  auto* item = new QTreeWidgetItem();
  for (int c = 0; c < columns_; ++c) item->setData(c, Qt::UserRole, QString());
  // The tree owns the item from here on. It must be in the tree before SetCell, which finds it by
  // row number.
  Tree(this)->addTopLevelItem(item);
  lastIndex_ = ListCount() - 1;
  SetCell(lastIndex_, 0, text);
}

void ListBox::RemoveRow(int row) {
  if (row < 0 || row >= ListCount()) return;
  // Taking an item out hands it back to the caller, so it is deleted here.
  delete Tree(this)->takeTopLevelItem(row);
}

void ListBox::DeleteAllRows() {
  Tree(this)->clear();
}

std::string ListBox::Cell(int row, int column) const {
  const QTreeWidgetItem* item = Tree(this)->topLevelItem(row);
  if (!item || column < 0 || column >= columns_) return {};
  return S(item->data(column, Qt::UserRole).toString());
}

void ListBox::SetCell(int row, int column, const std::string& text) {
  QTreeWidgetItem* item = Tree(this)->topLevelItem(row);
  if (!item || column < 0 || column >= columns_) return;
  item->setData(column, Qt::UserRole, Q(text));
  item->setText(column, Shown(text));
}

bool ListBox::Selected(int row) const {
  const QTreeWidgetItem* item = Tree(this)->topLevelItem(row);
  return item && item->isSelected();
}

void ListBox::SetSelected(int row, bool selected) {
  if (QTreeWidgetItem* item = Tree(this)->topLevelItem(row)) item->setSelected(selected);
}

int ListBox::ListIndex() const {
  for (int r = 0; r < ListCount(); ++r)
    if (Selected(r)) return r;
  return -1;
}

void ListBox::Event_DoubleClick() {
  if (DoubleClick) DoubleClick();
}

ProgressBar::ProgressBar(Window& window, std::string name, Rect bounds)
    : Control(window, std::move(name), bounds, new QProgressBar(window.ContentWidget())) {
  static_cast<QProgressBar*>(Widget())->setTextVisible(false);
  Show();
}

void ProgressBar::SetMaximum(int maximum) {
  maximum_ = maximum;
  Show();
}

void ProgressBar::SetValue(int value) {
  // The value is kept as given and limited only for display: 15 with a maximum of 10 shows 10, and
  // shows 15 once the maximum is raised to 20.
  value_ = value;
  Show();
}

// Qt shows a busy bar for a range of 0 to 0; here that is an empty bar.
void ProgressBar::Show() {
  auto* bar = static_cast<QProgressBar*>(Widget());
  if (maximum_ <= 0) {
    bar->setRange(0, 1);
    bar->setValue(0);
    return;
  }
  bar->setRange(0, maximum_);
  bar->setValue(std::clamp(value_, 0, maximum_));
}

}  // namespace platform
