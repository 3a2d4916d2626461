#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace platform {

// A list of rows of text cells in columns of equal width, without a heading, with a vertical
// scroll bar. Rows keep the order in which they were added; several may be selected at once.
// A cell may hold line ends: the list shows them as spaces and keeps the text as it is.
class ListBox : public Control {
 public:
  ListBox(Window& window, std::string name, Rect bounds, int columnCount = 1);

  int ColumnCount() const { return columns_; }
  int ListCount() const;
  // Adds a row at the end whose first cell is `text`; LastIndex is then its index.
  void AddRow(const std::string& text = {});
  int LastIndex() const { return lastIndex_; }
  void RemoveRow(int row);  // a row that does not exist: nothing
  void DeleteAllRows();
  std::string Cell(int row, int column) const;  // "" for a cell that does not exist
  void SetCell(int row, int column, const std::string& text);
  bool Selected(int row) const;
  void SetSelected(int row, bool selected);
  // The first selected row, -1 for none.
  int ListIndex() const;

  // A double-click on a row (the row is then selected).
  std::function<void()> DoubleClick;
  virtual void Event_DoubleClick();

 private:
  int columns_;
  int lastIndex_ = -1;
};

// A bar that shows Value out of Maximum; with a maximum of 0 it shows no amount.
class ProgressBar : public Control {
 public:
  ProgressBar(Window& window, std::string name, Rect bounds);
  int Maximum() const { return maximum_; }
  void SetMaximum(int maximum);
  int Value() const { return value_; }
  void SetValue(int value);

 private:
  void Show();
  int maximum_ = 100;
  int value_ = 0;
};

}  // namespace platform
