#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/picture.h"
#include "platform/variant.h"
#include "platform/window.h"

// The controls of the runtime's windows. A control is made by its window (Window::Add), lies at
// a fixed position of the window's content area whatever its container, and is found by name.
// A control's own event fires whenever its value changes, by the user or by code: a popup's
// Change when ListIndex is set, a radio button's and a check box's Action when Value is set,
// a tab panel's Change when Value is set. Handlers must tolerate being re-entered that way.
// Every event runs inside the runtime's guard (dispatch.h): an error it raises is shown to the
// user there and never reaches the code that set the value.

namespace platform {

// A font as the layouts name it; "System" is the desktop's own face. Sizes are in points of
// the layouts, drawn as that many pixels; 0 is the runtime's default size.
struct Font {
  std::string name = "System";
  int size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class Control {
 public:
  // The toolkit's widget of the control, known inside platform/ only.
  struct Native;
  Control(Window& window, std::string name, Rect bounds, std::unique_ptr<Native> native);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Window& Owner() const { return window_; }

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(Rect bounds);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void SetFont(const Font& font);
  void SetHelpTag(const std::string& text);
  void SetAcceptFocus(bool accept);

  // The container: a group box, or one page of a tab panel. A control shows only while its
  // container shows; radio buttons exclude each other only within their container.
  void SetContainer(Control* container, int page = -1);
  Control* Container() const { return container_; }
  int Page() const { return page_; }
  // Whether the control and every container around it are shown.
  bool Shows() const;

  bool IsFocused() const;
  void SetFocus();
  void Refresh();

  // The control's own menu handlers: when the control has the focus, it answers a chosen
  // entry before its window and the application do.
  void AddMenuHandler(const std::string& entryName, MenuHandler handler);
  const MenuHandler* FindMenuHandler(const std::string& entryName) const;

  // Events.
  std::function<void()> GotFocus, LostFocus;
  virtual void Event_GotFocus();
  virtual void Event_LostFocus();
  // Raised while the menus are brought up to date and the control has the focus.
  virtual void Event_EnableMenuItems() {}

 protected:
  // Raises one of the control's events inside the runtime's guard, whoever changed the value.
  template <class Event>
  void Raise(Event&& event) {
    Dispatch(&window_, std::forward<Event>(event));
  }

 private:
  friend struct internal::Access;
  Window& window_;
  std::string name_;
  std::unique_ptr<Native> native_;
  bool visible_ = true;
  Control* container_ = nullptr;
  int page_ = -1;
  std::map<std::string, MenuHandler> menuHandlers_;
};

class PushButton : public Control {
 public:
  PushButton(Window& window, std::string name, Rect bounds, const std::string& caption);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Return presses the default button, Escape the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  // Presses the button as a click would (nothing when it is disabled).
  void Push();

  std::function<void()> Action;
  virtual void Event_Action();

 private:
  bool default_ = false;
  bool cancel_ = false;
};

// A bevel button: a caption and an icon; Value shows it pressed.
class BevelButton : public Control {
 public:
  BevelButton(Window& window, std::string name, Rect bounds, const std::string& caption);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  void SetIcon(PicturePtr icon);
  bool Value() const { return value_; }
  void SetValue(bool pressed);
  void Push();

  // A menu that drops down when the button is clicked. Choosing one of its rows sets MenuValue
  // to that row and fires Action; a menu closed without a choice fires nothing.
  void SetHasMenu(bool on);
  bool HasMenu() const { return hasMenu_; }
  void AddRow(const std::string& text);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(rows_.size()); }
  std::string List(int row) const;  // "" for a row that does not exist
  int MenuValue() const { return menuValue_; }
  // Chooses a row of the menu as the user would (nothing for a row that does not exist).
  void ChooseRow(int row);

  std::function<void()> Action;
  virtual void Event_Action();

 private:
  bool value_ = false;
  bool hasMenu_ = false;
  std::vector<std::string> rows_;
  int menuValue_ = -1;
};

class RadioButton : public Control {
 public:
  RadioButton(Window& window, std::string name, Rect bounds, const std::string& caption);
  std::string Caption() const;
  // Turning a button on turns off the others of its container and fires Action; turning it
  // off fires nothing.
  bool Value() const { return value_; }
  void SetValue(bool on);

  std::function<void()> Action;
  virtual void Event_Action();

 private:
  bool value_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Window& window, std::string name, Rect bounds, const std::string& caption);
  std::string Caption() const;
  // Action fires whenever the value changes.
  bool Value() const { return value_; }
  void SetValue(bool on);

  std::function<void()> Action;
  virtual void Event_Action();

 private:
  bool value_ = false;
};

class PopupMenu : public Control {
 public:
  PopupMenu(Window& window, std::string name, Rect bounds,
            const std::vector<std::string>& rows = {});
  void AddRow(const std::string& text);
  void DeleteAllRows();
  int ListCount() const;
  std::string List(int row) const;
  // The selected row, -1 for none; setting it fires Change when it changes. A row that does
  // not exist leaves the selection as it is.
  int ListIndex() const;
  void SetListIndex(int row);
  // The text of the selected row ("" for none).
  std::string Text() const;

  std::function<void()> Change;
  virtual void Event_Change();

 private:
  int last_ = -1;
};

// Tabs along the top; each tab is a page that other controls name as their container.
class TabPanel : public Control {
 public:
  TabPanel(Window& window, std::string name, Rect bounds, const std::vector<std::string>& captions);
  int PanelCount() const;
  std::string Caption(int page) const;
  // The page shown; setting it fires Change when it changes.
  int Value() const;
  void SetValue(int page);
  // Small tabs: narrow and low, for a panel that fills a small palette.
  void SetSmallTabs(bool on);

  std::function<void()> Change;
  virtual void Event_Change();

 private:
  int last_ = 0;
};

class StaticText : public Control {
 public:
  enum class Align { Left, Centre, Right };
  StaticText(Window& window, std::string name, Rect bounds, const std::string& text = {});
  // Lines are separated by CR (13) or LF; both show as line breaks.
  std::string Text() const { return text_; }
  void SetText(const std::string& text);
  void SetMultiline(bool on);
  void SetTextColor(Color color);
  void SetAlignment(Align align);
  // A line of status or error: it shows its whole text, however long. A text wider than the
  // label wraps, and the label grows downwards by the lines it needs; the window makes room,
  // growing by as much, with the controls below the label moved down and the group boxes and
  // tab panels around it grown. The room stays while the line holds text, and goes when the
  // text is emptied.
  void SetShowsWholeText(bool on);

 private:
  // Gives the label the height its text needs, moving the window's other controls to match.
  void MakeRoom();
  std::string text_;
  bool showsWholeText_ = false;
  int baseHeight_ = 0;  // the label's height as laid out
  int extra_ = 0;       // the room made below it for more lines
};

class GroupBox : public Control {
 public:
  GroupBox(Window& window, std::string name, Rect bounds, const std::string& caption);
  std::string Caption() const;
};

class Separator : public Control {
 public:
  Separator(Window& window, std::string name, Rect bounds);
};

// A raised panel that frames the controls laid over it.
class Placard : public Control {
 public:
  Placard(Window& window, std::string name, Rect bounds);
};

// A horizontal slider. Its value follows the knob while it is dragged; ValueChanged fires
// whenever the value changes, by the user or by code (a new range that moves it included).
class Slider : public Control {
 public:
  Slider(Window& window, std::string name, Rect bounds);
  int Minimum() const;
  int Maximum() const;
  int Value() const;
  void SetMinimum(int minimum);
  void SetMaximum(int maximum);
  void SetValue(int value);
  void SetLineStep(int step);
  void SetPageStep(int step);

  std::function<void()> ValueChanged, MouseExit;
  virtual void Event_ValueChanged();
  virtual void Event_MouseExit();
  // For the runtime's widget, and the harness: the pointer has left the slider.
  void RaiseMouseExit();
};

// A drawing area: its backdrop picture, and the mouse.
class Canvas : public Control {
 public:
  Canvas(Window& window, std::string name, Rect bounds);
  PicturePtr Backdrop() const { return backdrop_; }
  void SetBackdrop(PicturePtr picture);

  std::function<void()> MouseEnter, MouseExit;
  // Answers whether the click is tracked further; x and y are relative to the canvas.
  std::function<bool(int x, int y)> MouseDown;
  virtual void Event_MouseEnter();
  virtual void Event_MouseExit();
  virtual bool Event_MouseDown(int x, int y);
  // The pointer as the user moves and clicks it: the events inside the runtime's guard.
  void RaiseMouseEnter();
  void RaiseMouseExit();
  bool RaiseMouseDown(int x, int y);

 private:
  PicturePtr backdrop_;
};

// A rectangle filled with one colour inside a border; a click raises MouseDown.
class Rectangle : public Control {
 public:
  Rectangle(Window& window, std::string name, Rect bounds);
  Color FillColor() const { return fill_; }
  void SetFillColor(Color color);
  Color BorderColor() const { return border_; }
  void SetBorderColor(Color color);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int pixels);

  // Answers whether the click is tracked further; x and y are relative to the rectangle.
  std::function<bool(int x, int y)> MouseDown;
  virtual bool Event_MouseDown(int x, int y);
  // A click as the user makes it: the event inside the runtime's guard.
  bool RaiseMouseDown(int x, int y);

 private:
  Color fill_{255, 255, 255};
  Color border_{0, 0, 0};
  int borderWidth_ = 1;
};

// The busy indicator: arrows chasing each other round a circle, turning while it shows.
class ChasingArrows : public Control {
 public:
  ChasingArrows(Window& window, std::string name, Rect bounds);
};

// A text field: one line, or several with a vertical scroll bar, in which Tab moves the focus
// on and the lines are separated by CR.
class EditField : public Control {
 public:
  enum Lines { kSingleLine, kMultiline };
  EditField(Window& window, std::string name, Rect bounds, const std::string& text = {},
            Lines lines = kSingleLine);
  bool Multiline() const { return multiline_; }
  std::string Text() const;
  void SetText(const std::string& text);
  // The text's length, in the units of the selection (characters).
  int TextLength() const;
  // The selection, in characters.
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  bool ReadOnly() const;
  void SetReadOnly(bool on);
  void SetPassword(bool on);
  // Whether typed characters show as bullets (a password field).
  bool Password() const { return password_; }
  // At most this many characters can be typed or set in a one-line field; 0 for no limit.
  void SetLimitText(int characters);

  std::function<void()> TextChange;
  virtual void Event_TextChange();

 private:
  bool multiline_ = false;
  bool password_ = false;
};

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
  // A double-click on a row, as the user gives it (the row is selected first).
  void DoubleClickRow(int row);
  // A click on a cell, as the user gives it: CellClick runs first, and unless it answers true
  // the list selects the row as usual. Cells that do not exist: nothing.
  void ClickCell(int row, int column);
  // Only the first `count` columns show; the others hold texts that are never drawn (nor
  // handed to the screen reader).
  void SetVisibleColumns(int count);
  int VisibleColumns() const { return visibleColumns_; }
  // One row selected at a time (a click selects its row alone).
  void SetSingleSelection(bool on);

  std::function<void()> DoubleClick;
  // The click's row, column and position in the list; true when it was handled and the list
  // should do nothing more with it.
  std::function<bool(int row, int column, int x, int y)> CellClick;
  virtual void Event_DoubleClick();
  virtual bool Event_CellClick(int row, int column, int x, int y);
  bool RaiseCellClick(int row, int column, int x, int y);

 private:
  int columns_;
  int visibleColumns_;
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
