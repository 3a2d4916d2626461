/*
 * Shows the front document with its guides and layer list, and carries out the menu commands that
 * open, save, close and edit it. Edits change the Document in place and then notify the host,
 * whose changed callback runs Impl::Changed to refresh title, actions, list and view. Layers are
 * addressed by their index in Document::layers, bottom layer first, and LayerAt checks an index
 * again when a command uses it. The list is emptied and refilled at every refresh, so what a click
 * in it asks for is put off until the click has been handled.
 */
#include "host/host_window.h"

#include "host/guides.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <concepts>
#include <cstring>

#include "host/codec.h"
#include "host/document.h"
#include "host/host_files.h"
#include "host/image_host.h"
#include "host/preview.h"
#include "host/text_render.h"
#include "platform/dialogs.h"
#include "platform/dispatch.h"
#include "platform/file_items.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace host {

namespace {

// Copying a row at a time keeps this independent of how either side spaces its rows. It relies on
// Pixel being four bytes in the order red, green, blue, alpha, which is how Format_RGBA8888 lies
// in memory. The image owns its copy, so the raster may be a temporary.
QImage ToImage(const Raster& r) {
  QImage img(r.width(), r.height(), QImage::Format_RGBA8888);
  for (int y = 0; y < r.height(); ++y)
    std::memcpy(img.scanLine(y), r.row(y), static_cast<size_t>(r.width()) * 4);
  return img;
}

void HostMessage(const std::string& text) {
  platform::MessageBoxRequest r;
  r.text = text;
  r.process = platform::kHostCreator;
  platform::ShowMessageBox(r);
}

// A handler of the window's, run inside the runtime's guard: an error (the engine's, a file's) is
// shown as every handler's is, the work stays, and nothing is thrown into the toolkit.
template <class F>
auto Guarded(F f) {
  // Takes what the toolkit's signal gives that the handler can take (a menu's action gives
  // whether it is checked).
  return [f = std::move(f)]<class... A>(A && ... args) requires std::invocable<const F&, A...> {
    // The constraint on the call matters: Qt drops trailing signal arguments until the functor
    // accepts the rest. Without it this call would claim to accept a menu action's bool and then
    // fail to compile for a handler that takes nothing.
    platform::Dispatch(nullptr, [&] { f(std::forward<A>(args)...); });
  };
}

// Paints the front document at its pixel aspect, scaled down to fit, with its guides on top.
class DocumentView : public QWidget {
 public:
  // The view keeps the host, not a document: the front document is looked up again at each paint,
  // so none is remembered after it closes.
  explicit DocumentView(ImageHost& host) : host_(host) {
    setObjectName(QStringLiteral("documentView"));
    setMinimumSize(320, 240);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(72, 72, 76));
    setPalette(p);
  }

  // The picture is scaled for the view when it is next painted: a folder run changes the front
  // document three times a photo while nothing turns the event loop, and none of them is seen.
  void Changed() {
    stale_ = true;
    update();
  }

 protected:
  // Rebuilds the cached image if it is stale, fits the document into the widget, then paints
  // shadow, checkerboard, picture and guides in that order, each over the last. Resizing does not
  // make the image stale, since it is already large enough for the screen and is only scaled while
  // drawn.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const Document* doc = host_.Front();
    if (stale_) {
      // A screen's worth of the picture is all the view can show: a large photo is scaled down
      // by the engine rather than copied whole.
      const QSize screen =
          (window() && window()->screen() ? window()->screen()->size() : QSize(1920, 1080)) *
          devicePixelRatioF();
      // The limit is in device pixels: a 1920 x 1080 screen at ratio 2 gives 3840, used for both
      // width and height.
      const int most = std::max({1024, screen.width(), screen.height()});
      // Cleared before the attempt, so a picture that cannot be scaled is not tried again at every
      // paint, only after the next Changed.
      stale_ = false;
      try {
        image_ = doc ? ToImage(Preview(*doc, most, most)) : QImage();
      } catch (const std::exception&) {
        // Nothing of a picture the engine cannot scale (its library is gone): no error may
        // leave a paint.
        image_ = QImage();
      }
    }
    if (!doc || image_.isNull()) {
      p.setPen(QColor(190, 190, 195));
      p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No document is open."));
      return;
    }
    // A missing or negative pixel aspect counts as square, which also keeps the divisions below
    // away from a zero width.
    const double aspect = doc->pixelAspect > 0 ? doc->pixelAspect : 1.0;
    const double shownWidth = doc->width * aspect, shownHeight = doc->height;
    const double margin = 16;
    // The 1.0 keeps small pictures at their own size. A 4000 x 2000 document with square pixels in
    // an 832 x 632 view gives 800 / 4000 = 0.2 and 600 / 2000 = 0.3. The smaller wins, so the
    // target is 800 x 400 at (16, 116).
    const double scale =
        std::min({1.0, (width() - 2 * margin) / shownWidth, (height() - 2 * margin) / shownHeight});
    const QRectF target((width() - shownWidth * scale) / 2, (height() - shownHeight * scale) / 2,
                        shownWidth * scale, shownHeight * scale);
    p.fillRect(target.translated(3, 3), QColor(0, 0, 0, 90));
    // Transparent areas show as a checkerboard, as image editors show them.
    for (int y = 0; y < target.height(); y += 8)
      for (int x = 0; x < target.width(); x += 8)
        p.fillRect(QRectF(target.x() + x, target.y() + y, std::min(8.0, target.width() - x),
                          std::min(8.0, target.height() - y)),
                   ((x + y) / 8) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image_);
    // Guides are in document pixels, so the factors come from the document's size and not from
    // image_, which may be a reduced copy. The two differ when pixels are not square, because
    // target already includes the aspect.
    const double sx = target.width() / doc->width, sy = target.height() / doc->height;
    for (const Guide& g : doc->guides) {
      QColor c(g.r, g.g, g.b);
      c.setAlpha(DrawnOpacity(g.opacity) * 255 / 100);
      const QRectF r(target.x() + g.x * sx, target.y() + g.y * sy, g.w * sx, g.h * sy);
      if (g.filled) {
        // A one-pixel line scaled down must still show: at least one screen pixel each way.
        QRectF shown = r;
        if (shown.width() < 1) shown.setWidth(1);
        if (shown.height() < 1) shown.setHeight(1);
        p.fillRect(shown, c);
      } else {
        p.setPen(QPen(c, 0));  // one screen pixel whatever the scale
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge, so half a unit inwards keeps the line within
        // the guide's area.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
      }
    }
  }

 private:
  ImageHost& host_;
  QImage image_;
  // True from the start, so the first paint builds the image.
  bool stale_ = true;
};

class HostMainWindow : public QMainWindow {
 public:
  std::function<void()> quit;

 protected:
  // A close request never closes the window by itself: the event is refused and the quit handler
  // decides. Without a handler the window is only hidden. The Quit menu entry arrives here too, as
  // it calls close().
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (quit)
      quit();
    else
      hide();
  }
};

// Calls `changed` before a key press in `window` is matched against the menus' shortcuts.
class KeyWatcher : public QObject {
 public:
  KeyWatcher(QWidget* window, std::function<void()> changed)
      : window_(window), changed_(std::move(changed)) {
    // Installed on the application because key events go to whichever widget has the focus, not to
    // the window. Qt drops the filter when this object is destroyed.
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override {
    // Qt sends ShortcutOverride before it looks for a matching shortcut, so changes made to the
    // menus here count for this very key press. The event is never swallowed.
    if (e->type() == QEvent::ShortcutOverride)
      if (auto* w = qobject_cast<QWidget*>(obj); w && w->window() == window_) changed_();
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> changed_;
};

// The key and modifiers of a menu entry's shortcut, as the polled shortcuts see them.
platform::KeyChord ChordOf(QKeyCombination keys) {
  platform::KeyChord chord;
  const int key = keys.key();
  // Qt's codes for printable ASCII keys equal the characters, so 'S' can be looked up directly.
  // Function keys, arrows and the like lie above 0x80 and become -1.
  chord.key = key < 0x80 ? platform::Keyboard::KeyOfCharacter(static_cast<char32_t>(key)) : -1;
  const Qt::KeyboardModifiers m = keys.keyboardModifiers();
  // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
  // hence the crossed names. Ctrl+Shift+S in Qt's terms therefore sets command and shift.
  chord.command = m & Qt::ControlModifier;
  chord.control = m & Qt::MetaModifier;
  chord.option = m & Qt::AltModifier;
  chord.shift = m & Qt::ShiftModifier;
  return chord;
}

constexpr const char* kOwnKeys = "vxm_ownKeys";  // an entry's own shortcut, taken or not

// Runs a dialog of the host's as a nested loop of the runtime.
int RunDialog(QDialog& dialog) {
  dialog.setProperty("vxm_process", QString::fromLatin1(platform::kHostCreator));
  // Must stay in scope until exec() returns, as it marks the nested loop for as long as the dialog
  // runs.
  platform::ModalScope modal;
  return dialog.exec();
}

QColor ToQColor(Pixel p) {
  return QColor(p.r, p.g, p.b);
}

// Asks for a text layer's name, text, font, size, colour and position, starting from `request`.
bool AskTextLayer(QWidget* parent, const QString& title, NewTextLayer& request) {
  // `request` both fills the fields and takes the answer, and it is written only after OK, so a
  // cancelled dialog leaves it unchanged. The widgets made with new end up as children of the
  // dialog on the stack and are deleted with it.
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  // The dialog is never smaller than what it holds, so its buttons stay inside it.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  auto* name = new QLineEdit(QString::fromStdString(request.name));
  auto* text = new QLineEdit(QString::fromStdString(request.text));
  auto* font = new QComboBox;
  font->setEditable(true);
  font->addItems(QFontDatabase::families());
  font->setCurrentText(QString::fromStdString(request.font));
  auto* size = new QSpinBox;
  // Each range is set before its value: a spin box starts at 0 to 99 and would cut a size of 500
  // down to 99. Sizes are whole numbers here, so 12.4 shows as 12 and OK stores 12.
  size->setRange(4, 1000);
  size->setValue(static_cast<int>(std::lround(request.size)));
  auto* x = new QSpinBox;
  x->setRange(-100000, 100000);
  x->setValue(request.x);
  auto* y = new QSpinBox;
  y->setRange(-100000, 100000);
  y->setValue(request.y);
  QColor color = ToQColor(request.color);
  auto* colorButton = new QPushButton;
  // The button shows the colour as its background with the name on it, black on light colours and
  // white on dark ones. Both lambdas capture locals by reference, which holds because the dialog
  // runs and ends inside this function.
  auto showColor = [&] {
    colorButton->setText(color.name());
    colorButton->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                   .arg(color.name(), color.lightness() > 128 ? "black" : "white"));
  };
  showColor();
  QObject::connect(colorButton, &QPushButton::clicked, [&] {
    const QColor c = QColorDialog::getColor(color, &dialog, QStringLiteral("Text Colour"));
    // A cancelled colour dialog returns an invalid colour, and the earlier choice stays.
    if (c.isValid()) color = c;
    showColor();
  });
  form->addRow(QStringLiteral("Layer name:"), name);
  form->addRow(QStringLiteral("Text:"), text);
  form->addRow(QStringLiteral("Font:"), font);
  form->addRow(QStringLiteral("Size (pixels):"), size);
  form->addRow(QStringLiteral("Colour:"), colorButton);
  form->addRow(QStringLiteral("Left:"), x);
  form->addRow(QStringLiteral("Baseline:"), y);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  request.name = name->text().toStdString();
  request.text = text->text().toStdString();
  request.font = font->currentText().toStdString();
  request.size = size->value();
  request.color = Pixel{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                        static_cast<uint8_t>(color.blue()), 255};
  request.x = x->value();
  request.y = y->value();
  return true;
}

// Asks for a layer's new name; false when cancelled.
bool AskLayerName(QWidget* parent, std::string& name) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Rename Layer"));
  dialog.setLabelText(QStringLiteral("Layer name:"));
  dialog.setTextValue(QString::fromStdString(name));
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  name = dialog.textValue().toStdString();
  return true;
}

// Built on the first call and shared afterwards; callers get a reference to the one list.
const std::vector<platform::FileType>& ImageTypes() {
  static const std::vector<platform::FileType> types{
      {"Images",
       ".psd;.png;.jpg;.jpeg;.tif;.tiff;.tga;.bmp;.pct;.pict;.webp;.gif;.heic;.heif;.avif;.jxl;"
       ".pbm;.pgm;.ppm;.pnm;.pam;.pfm;.hdr;.exr",
       "", ""}};
  return types;
}

const char* KindOf(const Layer& layer) {
  return layer.isText() ? "text" : "picture";
}

constexpr int kLayerRole = Qt::UserRole;  // an item's index in Document::layers; -1 for a group

}  // namespace

NewTextLayer DefaultTextLayer(const Document& doc) {
  NewTextLayer r;
  r.name = "Title";
  r.text = "Title";
  // For a 1920 x 1080 document this gives size 108, left 192 and baseline 540. The 12 keeps text
  // readable on very small pictures.
  r.size = std::max(12, doc.height / 10);
  r.x = doc.width / 10;
  r.y = doc.height / 2;
  // The picture as it shows, over white: light on average takes black text. A small view of it
  // tells as well as the whole.
  const Raster picture = Preview(doc, 256, 256);
  double luma = 0;
  for (const Pixel& p : picture.pixels()) {
    // Each pixel's brightness is mixed with white by its alpha. A fully transparent pixel counts
    // as 255, and black at alpha 51 (a = 0.2) counts as 204.
    const double a = p.a / 255.0;
    luma += (0.299 * p.r + 0.587 * p.g + 0.114 * p.b) * a + 255 * (1 - a);
  }
  // An empty view would divide by zero; luma then stays 0 and the text becomes white.
  if (!picture.pixels().empty()) luma /= static_cast<double>(picture.pixels().size());
  r.color = luma >= 128 ? Pixel{0, 0, 0, 255} : Pixel{255, 255, 255, 255};
  return r;
}

struct HostWindow::Impl {
  ImageHost& host;
  // Held by value, so it lives exactly as long as Impl. The raw widget and action pointers below
  // belong to its Qt object tree and must not be deleted here.
  HostMainWindow window;
  DocumentView* view = nullptr;
  QTreeWidget* layers = nullptr;
  QPushButton *rename = nullptr, *up = nullptr, *down = nullptr, *remove = nullptr;
  QAction *saveAs = nullptr, *close = nullptr, *textLayer = nullptr, *editText = nullptr,
          *renameLayer = nullptr, *upLayer = nullptr, *downLayer = nullptr, *deleteLayer = nullptr;

  // May be empty, in which case no shortcut counts as taken.
  std::function<bool(const platform::KeyChord&)> taken;
  // Declared after window, so it is destroyed first and its filter never outlives the window it
  // compares against.
  std::unique_ptr<KeyWatcher> keyWatcher;

  explicit Impl(ImageHost& h) : host(h) {}

  // Gives every menu entry its own shortcut back, but where the program's shortcuts take it.
  void UpdateMenuKeys() {
    // The search goes through submenus as well, and also finds entries added since the last call.
    for (QAction* a : window.menuBar()->findChildren<QAction*>()) {
      QVariant own = a->property(kOwnKeys);
      // The first visit stores the entry's shortcut, since a later one may find it already
      // cleared. A shortcut given to an action after that first visit would not be picked up, so
      // set shortcuts while building the menu.
      if (!own.isValid()) {
        own = QVariant::fromValue(a->shortcut());
        a->setProperty(kOwnKeys, own);
      }
      const QKeySequence keys = own.value<QKeySequence>();
      // Only the first chord of a sequence is compared with the program's keys.
      const bool isTaken = !keys.isEmpty() && taken && taken(ChordOf(keys[0]));
      const QKeySequence shown = isTaken ? QKeySequence() : keys;
      if (a->shortcut() != shown) a->setShortcut(shown);
    }
    // What a menu shows when it opens is up to date, whichever menu it is.
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
      // On a menu the same property means that it is already connected. Without this check every
      // call would add one more connection, and each opening would run the update that many times.
      if (menu->property(kOwnKeys).isValid()) continue;
      menu->setProperty(kOwnKeys, true);
      QObject::connect(menu, &QMenu::aboutToShow, [this] { UpdateMenuKeys(); });
    }
  }

  // The layer picked in the list, or -1.
  int PickedLayer() const {
    const QTreeWidgetItem* item = layers->currentItem();
    return item ? item->data(0, kLayerRole).toInt() : -1;
  }

  // The single place where the window catches up with the host. It must cope with having no
  // document: title and actions fall back, and the list stays empty. The actions that depend on a
  // picked layer are set at the end of FillLayers.
  void Changed() {
    const Document* doc = host.Front();
    QString title = QStringLiteral("Image Host");
    if (doc) {
      // "[*]" is where Qt marks unsaved changes; a name's own "[*]" is written doubled.
      title = QString::fromStdString(doc->name).replace(QStringLiteral("[*]"),
                                                        QStringLiteral("[*][*]")) +
              QStringLiteral("[*] — Image Host");
    }
    window.setWindowTitle(title);
    window.setWindowModified(doc && doc->modified);
    for (QAction* a : {saveAs, close, textLayer}) a->setEnabled(doc != nullptr);
    FillLayers(doc);
    view->Changed();
  }

  // The front document's layers, top first; the runs of a layer set under a group.
  void FillLayers(const Document* doc) {
    // Filling sets check states and the current row, which would otherwise come back as visibility
    // changes and selections. The blocker lasts to the end of the function.
    const QSignalBlocker block(layers);
    layers->clear();
    if (doc) {
      QTreeWidgetItem* group = nullptr;
      QTreeWidgetItem* active = nullptr;
      // Counting down puts the last element, the top layer, in the first row.
      for (int i = static_cast<int>(doc->layers.size()) - 1; i >= 0; --i) {
        const Layer& layer = doc->layers[static_cast<size_t>(i)];
        // Only neighbours share a group. From the top, sets A, A, none, A give a group A with two
        // layers, a loose layer and a second group A.
        if (layer.layerSet.empty()) {
          group = nullptr;
        } else if (!group || group->text(0) != QString::fromStdString(layer.layerSet)) {
          group = new QTreeWidgetItem(
              layers, {QString::fromStdString(layer.layerSet), QStringLiteral("group")});
          group->setData(0, kLayerRole, -1);
          // Neither selectable nor checkable, so a group row cannot become the picked layer.
          group->setFlags(Qt::ItemIsEnabled);
          group->setExpanded(true);
        }
        auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(layers);
        item->setText(0, QString::fromStdString(layer.name));
        item->setText(1, QString::fromLatin1(KindOf(layer)));
        // Storing the index lets signal handlers find the layer without searching by name, as
        // names may repeat. It is good until the next refill.
        item->setData(0, kLayerRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layer.visible ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(0, QStringLiteral("Tick to show the layer; double-click to %1 it")
                                .arg(layer.isText() ? "edit" : "rename"));
        if (i == doc->activeLayer) active = item;
      }
      // The active layer becomes the current row again, so a refill does not lose the selection.
      // If activeLayer matches no layer, nothing is picked and the layer actions are disabled.
      if (active) {
        QFont bold = active->font(0);
        bold.setBold(true);
        active->setFont(0, bold);
        layers->setCurrentItem(active);
      }
    }
    UpdateLayerActions(doc);
  }

  // Up means a higher index. With three layers and index 2 picked, Move Up is off and Move Down is
  // on; with only one layer Delete is off, so a document keeps at least one. The menu actions copy
  // the buttons' states, because a button only triggers its action and a disabled action does
  // nothing.
  void UpdateLayerActions(const Document* doc) {
    const int picked = PickedLayer();
    const int count = doc ? static_cast<int>(doc->layers.size()) : 0;
    const bool any = picked >= 0 && picked < count;
    const bool isText = any && doc->layers[static_cast<size_t>(picked)].isText();
    rename->setEnabled(any);
    up->setEnabled(any && picked < count - 1);
    down->setEnabled(any && picked > 0);
    remove->setEnabled(any && count > 1);
    renameLayer->setEnabled(any);
    editText->setEnabled(isText);
    upLayer->setEnabled(up->isEnabled());
    downLayer->setEnabled(down->isEnabled());
    deleteLayer->setEnabled(remove->isEnabled());
  }

  // The front document's layer at index, or nullptr.
  Layer* LayerAt(int index) {
    // The pointer is good only until the layer vector is changed, so look it up again after an
    // insert, erase or move. A result other than nullptr also proves that there is a front
    // document.
    Document* doc = host.Front();
    if (!doc || index < 0 || index >= static_cast<int>(doc->layers.size())) return nullptr;
    return &doc->layers[static_cast<size_t>(index)];
  }

  // Ends every edit that must be saved. A mere selection calls NotifyChanged directly and leaves
  // the modified flag alone.
  void Touched() {
    if (Document* doc = host.Front()) doc->modified = true;
    host.NotifyChanged();
  }

  // Saves a document for a close or a quit: in its own file when that is the host's own
  // type, else through Save As. False when it was not saved.
  bool SaveForClosing(Document& doc) {
    // A PSD is written back over its own file without a question. Any failure returns false, which
    // stops the close or quit that asked.
    if (LowerExtension(doc.path) == "psd") {
      std::string error;
      if (SaveDocumentAs(doc, doc.path, &error)) {
        host.NotifyChanged();
        return true;
      }
      HostMessage(error.empty() ? "The document could not be saved." : error);
      return false;
    }
    return SaveAs(doc);
  }

  // Returns true only when the file was written; a cancelled dialog, a refused replacement, a name
  // too long and a failed write all give false. The steps depend on their order: the extension is
  // settled first, so that the length check and the replace question concern the final name.
  bool SaveAs(Document& doc) {
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Save;
    r.prompt = "Save As";
    const std::string& name = doc.name;
    const size_t dot = name.find_last_of('.');
    // Only the last extension is replaced: "a.b.jpg" is offered as "a.b.psd".
    r.defaultName = (dot == std::string::npos ? name : name.substr(0, dot)) + ".psd";
    r.types = {{"Photoshop document", ".psd", "8BPS", "8BIM"}};
    r.process = platform::kHostCreator;
    // The document's own folder, where it has one.
    r.folder = doc.path.substr(0, doc.path.find_last_of('/') + 1);
    // The file written may not be the one typed (below), so the question is asked here, once,
    // about the file written.
    r.asksToReplace = false;
    std::string path = platform::ShowFileDialog(r);
    if (path.empty()) return false;
    // What is written is a PSD, so its name says so: another extension typed gets ".psd" after
    // it.
    if (LowerExtension(path) != "psd") {
      path += ".psd";
      // Counts the bytes of the last path component, not its characters, because NAME_MAX is a
      // limit in bytes. An accented letter in UTF-8 takes two or more.
      const size_t length = path.size() - path.find_last_of('/') - 1;
      if (length > NAME_MAX) {
        HostMessage("The name is too long once \".psd\" is added: \"" +
                    path.substr(path.find_last_of('/') + 1) + "\" has " + std::to_string(length) +
                    " bytes, and a file name may have at most " + std::to_string(NAME_MAX) +
                    ".  Please choose a shorter name.");
        return false;
      }
    }
    if (platform::FileExists(path) && !AskToReplace(path)) return false;
    std::string error;
    const bool saved = SaveDocumentAs(doc, path, &error);
    if (!saved) HostMessage(error.empty() ? "The document could not be saved." : error);
    host.NotifyChanged();
    return saved;
  }

  bool AskToReplace(const std::string& path) {
    platform::MessageBoxRequest r;
    r.text = "\"" + path.substr(path.find_last_of('/') + 1) +
             "\" already exists.  Do you want to replace it?";
    r.buttons = {"Replace", "Cancel"};
    // Cancel is the default, so a quick Return does not overwrite a file.
    r.defaultButton = 1;
    r.cancelButton = 1;
    r.process = platform::kHostCreator;
    return platform::ShowMessageBox(r) == 0;
  }

  // Asks whether to save a document with unsaved changes before `ending` ("closing",
  // "quitting"); true when the document may go.
  bool AskToSave(Document& doc, const std::string& ending) {
    // An unmodified document passes without a question.
    if (!doc.modified) return true;
    host.BringToFront(&doc);  // the one asked about is the one shown
    platform::MessageBoxRequest r;
    r.text = "Save the changes to the document \"" + doc.name + "\" before " + ending + "?";
    r.buttons = {"Save", "Don't Save", "Cancel"};
    r.defaultButton = 0;
    r.cancelButton = 2;
    r.process = platform::kHostCreator;
    // The numbers are positions in r.buttons. Save lets the document go only if the save worked,
    // Don't Save lets it go with its changes lost, and any other answer keeps it open.
    switch (platform::ShowMessageBox(r)) {
      case 0:
        return SaveForClosing(doc);
      case 1:
        return true;
      default:
        return false;
    }
  }
};

// Builds the widgets, then the menus, then the signal connections, and registers with the host
// last. That order is needed because Changed uses the view, the list, the buttons and the actions,
// all of which must exist by then.
HostWindow::HostWindow(ImageHost& host) : d_(std::make_unique<Impl>(host)) {
  QMainWindow& w = d_->window;
  w.setProperty("vxm_process", QString::fromLatin1(platform::kHostCreator));
  auto* central = new QWidget;
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Created without a parent; the layouts and setCentralWidget give it and the panel to the
  // window, which deletes them.
  d_->view = new DocumentView(host);
  row->addWidget(d_->view, 1);

  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("layerPanel"));
  panel->setFixedWidth(250);
  auto* column = new QVBoxLayout(panel);
  column->addWidget(new QLabel(QStringLiteral("Layers")));
  d_->layers = new QTreeWidget;
  d_->layers->setObjectName(QStringLiteral("layerList"));
  d_->layers->setColumnCount(2);
  d_->layers->setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Kind")});
  d_->layers->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  d_->layers->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  d_->layers->header()->setStretchLastSection(false);
  d_->layers->setRootIsDecorated(true);
  d_->layers->setIndentation(14);
  column->addWidget(d_->layers, 1);
  auto* buttons = new QGridLayout;
  d_->rename = new QPushButton(QStringLiteral("Rename..."));
  d_->remove = new QPushButton(QStringLiteral("Delete"));
  d_->up = new QPushButton(QStringLiteral("Move Up"));
  d_->down = new QPushButton(QStringLiteral("Move Down"));
  buttons->addWidget(d_->up, 0, 0);
  buttons->addWidget(d_->down, 0, 1);
  buttons->addWidget(d_->rename, 1, 0);
  buttons->addWidget(d_->remove, 1, 1);
  column->addLayout(buttons);
  row->addWidget(panel);
  w.setCentralWidget(central);
  w.resize(1100, 680);

  QMenu* file = w.menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("Open..."), Guarded([this] { OpenCommand(); }));
  open->setShortcut(QKeySequence::Open);
  d_->saveAs = file->addAction(QStringLiteral("Save As..."), Guarded([this] { SaveAsCommand(); }));
  d_->saveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  d_->close = file->addAction(QStringLiteral("Close"), Guarded([this] { CloseCommand(); }));
  d_->close->setShortcut(QKeySequence::Close);
  file->addSeparator();
  // Goes through close(), so the menu and the window's close button share closeEvent.
  QAction* quit = file->addAction(QStringLiteral("Quit"), Guarded([this] { d_->window.close(); }));
  quit->setShortcut(QKeySequence::Quit);

  // Asks the list when a command runs, not when the menu is built.
  auto picked = [this] { return d_->PickedLayer(); };
  QMenu* layer = w.menuBar()->addMenu(QStringLiteral("&Layer"));
  d_->textLayer = layer->addAction(QStringLiteral("New Text Layer..."),
                                   Guarded([this] { NewTextLayerCommand(); }));
  d_->editText = layer->addAction(
      QStringLiteral("Edit Text Layer..."), Guarded([this, picked] {
        const Layer* l = d_->LayerAt(picked());
        if (!l || !l->text) return;
        // The values are listed in the order of NewTextLayer's fields. They are copies, so the
        // dialog does not depend on `l` staying valid; after OK the index is read again and
        // EditTextLayer checks it.
        NewTextLayer style{l->name,        l->text->text, l->text->font, l->text->size,
                           l->text->color, l->text->x,    l->text->y};
        if (AskTextLayer(&d_->window, QStringLiteral("Edit Text Layer"), style))
          EditTextLayer(picked(), style);
      }));
  d_->renameLayer = layer->addAction(QStringLiteral("Rename Layer..."), Guarded([this, picked] {
                                       const Layer* l = d_->LayerAt(picked());
                                       if (!l) return;
                                       std::string name = l->name;
                                       if (AskLayerName(&d_->window, name))
                                         RenameLayer(picked(), name);
                                     }));
  layer->addSeparator();
  // One step up is +1, because higher layers come later in the vector.
  d_->upLayer = layer->addAction(QStringLiteral("Move Layer Up"),
                                 Guarded([this, picked] { MoveLayer(picked(), 1); }));
  d_->downLayer = layer->addAction(QStringLiteral("Move Layer Down"),
                                   Guarded([this, picked] { MoveLayer(picked(), -1); }));
  d_->deleteLayer = layer->addAction(QStringLiteral("Delete Layer"),
                                     Guarded([this, picked] { DeleteLayer(picked()); }));

  // The open documents, in the order they were opened; the chosen one comes to the front, and
  // with it the document the palette's tools act on.
  QMenu* windows = w.menuBar()->addMenu(QStringLiteral("&Window"));
  windows->setObjectName(QStringLiteral("windowMenu"));
  QObject::connect(
      windows, &QMenu::aboutToShow, Guarded([this, windows] {
        // Rebuilt at each opening, so entries and the document pointers they capture match what is
        // open now. clear() deletes the previous entries.
        windows->clear();
        const Document* front = d_->host.Front();
        const std::vector<Document*>& documents = d_->host.InOpenOrder();
        const std::vector<std::string> entries = WindowMenuEntries(documents);
        for (size_t i = 0; i < documents.size(); ++i) {
          Document* doc = documents[i];
          QString name = QString::fromStdString(entries[i]);
          // A single "&" would mark the next letter as a keyboard mnemonic and disappear; "Q&A" is
          // passed as "Q&&A" and shows as typed.
          QAction* a = windows->addAction(name.replace(u'&', QStringLiteral("&&")),
                                          [this, doc] { d_->host.BringToFront(doc); });
          a->setCheckable(true);
          a->setChecked(doc == front);
        }
        if (windows->isEmpty())
          windows->addAction(QStringLiteral("No document is open."))->setEnabled(false);
      }));

  // The buttons only trigger the menu actions, so each command exists once.
  QObject::connect(d_->rename, &QPushButton::clicked, d_->renameLayer, &QAction::trigger);
  QObject::connect(d_->up, &QPushButton::clicked, d_->upLayer, &QAction::trigger);
  QObject::connect(d_->down, &QPushButton::clicked, d_->downLayer, &QAction::trigger);
  QObject::connect(d_->remove, &QPushButton::clicked, d_->deleteLayer, &QAction::trigger);
  // The list is filled again after every change: what a click asks for runs once the list
  // has finished with the click.
  auto later = [this](std::function<void()> fn) {
    // A timer of zero fires on a later turn of the event loop, after the current signal has
    // returned. With the window as context, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(0, &d_->window, Guarded(fn));
  };
  QObject::connect(d_->layers, &QTreeWidget::currentItemChanged,
                   Guarded([this, later](QTreeWidgetItem* item, QTreeWidgetItem*) {
                     // The index is captured instead of the item, which may be deleted by a refill
                     // before the call runs. Group rows carry -1 and are passed over.
                     const int index = item ? item->data(0, kLayerRole).toInt() : -1;
                     if (index >= 0) later([this, index] { SelectLayer(index); });
                   }));
  QObject::connect(d_->layers, &QTreeWidget::itemChanged,
                   Guarded([this, later](QTreeWidgetItem* item, int) {
                     // This signal comes for other changes to a row than its tick too;
                     // SetLayerVisible ignores a state that is already set.
                     const int index = item->data(0, kLayerRole).toInt();
                     const bool shown = item->checkState(0) == Qt::Checked;
                     if (index >= 0) later([this, index, shown] { SetLayerVisible(index, shown); });
                   }));
  QObject::connect(d_->layers, &QTreeWidget::itemDoubleClicked,
                   Guarded([this, later](QTreeWidgetItem* item, int) {
                     const Layer* l = d_->LayerAt(item->data(0, kLayerRole).toInt());
                     if (!l) return;
                     // Text layers open the full text dialog, others only the rename dialog. Both
                     // actions work on the picked layer.
                     QAction* action = l->isText() ? d_->editText : d_->renameLayer;
                     later([action] { action->trigger(); });
                   }));

  host.SetChangedCallback(Guarded([this] { d_->Changed(); }));
  d_->Changed();
}

// Gives one entry per document, in the same order, so callers can pair them by index. A name that
// is unique stays plain; one that repeats gets its folder, and the same file open twice also gets
// a number. Unsaved documents have "*" after the name.
std::vector<std::string> WindowMenuEntries(const std::vector<Document*>& documents) {
  auto folderOf = [](const Document* doc) {
    const size_t slash = doc->path.rfind('/');
    return slash == std::string::npos ? std::string() : doc->path.substr(0, slash + 1);
  };
  std::vector<std::string> entries;
  for (size_t i = 0; i < documents.size(); ++i) {
    const Document* doc = documents[i];
    std::string entry = doc->name + (doc->modified ? "*" : "");
    const std::string folder = folderOf(doc);
    // With "a.psd" open twice from /x/ and once from /y/, the entries end in "/x/", "/x/ (2)" and
    // "/y/". The first copy has no number as none comes before it. Documents without a folder but
    // with the same name are told apart by number alone.
    int sameName = 0, sameFile = 0, earlierSameFile = 0;
    for (size_t j = 0; j < documents.size(); ++j) {
      if (documents[j]->name != doc->name) continue;
      ++sameName;
      if (folderOf(documents[j]) != folder) continue;
      ++sameFile;
      if (j < i) ++earlierSameFile;
    }
    if (sameName > 1 && !folder.empty()) entry += " — " + folder;
    if (sameFile > 1 && earlierSameFile > 0)
      entry += " (" + std::to_string(earlierSameFile + 1) + ")";
    entries.push_back(std::move(entry));
  }
  return entries;
}

HostWindow::~HostWindow() {
  // The callback refers to this window, so it is taken back while d_ still exists; otherwise the
  // next change would reach a destroyed object.
  d_->host.SetChangedCallback({});
}

void HostWindow::BringForward() {
  QMainWindow& w = d_->window;
  // show() alone would leave a minimized window minimized.
  if (w.isMinimized()) w.showNormal();
  w.show();
  w.raise();
  w.activateWindow();
}

void HostWindow::SetQuitHandler(std::function<void()> handler) {
  d_->window.quit = std::move(handler);
}

void HostWindow::SetTakenKeys(std::function<bool(const platform::KeyChord&)> taken) {
  d_->taken = std::move(taken);
  // One watcher is enough for repeated calls, since UpdateMenuKeys reads `taken` anew each time.
  // The update below applies the new keys at once instead of at the next key press.
  if (!d_->keyWatcher)
    d_->keyWatcher = std::make_unique<KeyWatcher>(&d_->window, [this] { d_->UpdateMenuKeys(); });
  d_->UpdateMenuKeys();
}

void HostWindow::OpenCommand() {
  platform::FileDialogRequest r;
  r.kind = platform::FileDialogRequest::Open;
  r.prompt = "Open";
  r.types = ImageTypes();
  r.process = platform::kHostCreator;
  const std::string path = platform::ShowFileDialog(r);
  if (path.empty()) return;
  std::string error;
  if (!d_->host.Open(path, &error)) HostMessage(error);
}

bool HostWindow::SaveAsCommand() {
  Document* doc = d_->host.Front();
  return doc && d_->SaveAs(*doc);
}

void HostWindow::CloseCommand() {
  Document* doc = d_->host.Front();
  // The document is closed only after it was unmodified, saved or given up by the user.
  if (doc && d_->AskToSave(*doc, "closing")) d_->host.Close(doc);
}

bool HostWindow::ConfirmQuit() {
  // Front first, as the user sees them; a list of its own, as saving changes the order.
  std::vector<Document*> docs;
  for (auto it = d_->host.Documents().rbegin(); it != d_->host.Documents().rend(); ++it)
    docs.push_back(it->get());
  // Stops at the first document that may not go. Nothing is closed here, but documents already
  // saved on the way stay saved.
  for (Document* doc : docs)
    if (!d_->AskToSave(*doc, "quitting")) return false;
  return true;
}

void HostWindow::NewTextLayerCommand() {
  const Document* doc = d_->host.Front();
  if (!doc) return;
  NewTextLayer request = DefaultTextLayer(*doc);
  if (AskTextLayer(&d_->window, QStringLiteral("New Text Layer"), request)) AddTextLayer(request);
}

namespace {

// Shared by adding and editing. The text style is replaced as a whole, and the layer must be
// rendered afterwards for its pixels to match. An empty name becomes "Text".
void ApplyStyle(Layer& layer, const NewTextLayer& request, int width, int height) {
  layer.name = request.name.empty() ? "Text" : request.name;
  TextStyle style;
  style.text = request.text;
  style.font = request.font;
  style.size = request.size;
  style.color = request.color;
  style.x = request.x;
  style.y = request.y;
  layer.text = style;
  RenderTextLayer(layer, width, height);
}

}  // namespace

bool HostWindow::AddTextLayer(const NewTextLayer& request) {
  Document* doc = d_->host.Front();
  if (!doc) {
    HostMessage("There is no document open.");
    return false;
  }
  Layer layer;
  // Rendered before it joins the document, so an error thrown while rendering leaves the layers as
  // they were.
  ApplyStyle(layer, request, doc->width, doc->height);
  doc->layers.push_back(std::move(layer));
  // The new layer is on top and becomes the active one, so the refresh that follows picks it in
  // the list.
  doc->activeLayer = static_cast<int>(doc->layers.size()) - 1;
  d_->Touched();
  return true;
}

bool HostWindow::EditTextLayer(int index, const NewTextLayer& style) {
  Document* doc = d_->host.Front();
  Layer* layer = d_->LayerAt(index);
  // A layer was found, so `doc` is not null below.
  if (!layer || !layer->isText()) return false;
  ApplyStyle(*layer, style, doc->width, doc->height);
  d_->Touched();
  return true;
}

void HostWindow::SelectLayer(int index) {
  Document* doc = d_->host.Front();
  if (!d_->LayerAt(index) || doc->activeLayer == index) return;
  // Picking a layer is no change to the document.
  doc->activeLayer = index;
  d_->host.NotifyChanged();
}

void HostWindow::SetLayerVisible(int index, bool visible) {
  Layer* layer = d_->LayerAt(index);
  // Returning early keeps a signal without a real change from marking the document as modified.
  if (!layer || layer->visible == visible) return;
  layer->visible = visible;
  d_->Touched();
}

void HostWindow::RenameLayer(int index, const std::string& name) {
  Layer* layer = d_->LayerAt(index);
  // An empty name is ignored and the old one kept, unlike in ApplyStyle, which puts in a default.
  if (!layer || name.empty() || layer->name == name) return;
  layer->name = name;
  d_->Touched();
}

void HostWindow::MoveLayer(int index, int steps) {
  Document* doc = d_->host.Front();
  if (!d_->LayerAt(index)) return;
  // Moves past either end are cut to the end, and a move that changes nothing does not mark the
  // document.
  const int to = std::clamp(index + steps, 0, static_cast<int>(doc->layers.size()) - 1);
  if (to == index) return;
  Layer moving = std::move(doc->layers[static_cast<size_t>(index)]);
  // `to` is the final position, so it needs no correction after the erase. Moving A up by one in
  // A, B, C leaves B, C after the erase, and inserting at 1 gives B, A, C.
  doc->layers.erase(doc->layers.begin() + index);
  doc->layers.insert(doc->layers.begin() + to, std::move(moving));
  doc->activeLayer = to;
  d_->Touched();
}

void HostWindow::DeleteLayer(int index) {
  Document* doc = d_->host.Front();
  const Layer* layer = d_->LayerAt(index);
  // The last layer cannot be deleted, whoever calls this.
  if (!layer || doc->layers.size() < 2) return;
  platform::MessageBoxRequest r;
  r.text = "Delete the layer \"" + layer->name + "\"?";
  r.buttons = {"Delete", "Cancel"};
  r.defaultButton = 0;
  r.cancelButton = 1;
  r.process = platform::kHostCreator;
  if (platform::ShowMessageBox(r) != 0) return;
  doc->layers.erase(doc->layers.begin() + index);
  // The layer above takes over the freed index and becomes active. If the top one was deleted, the
  // new top does: index 2 of three layers gives 1.
  doc->activeLayer = std::min(index, static_cast<int>(doc->layers.size()) - 1);
  d_->Touched();
}

QWidget* HostWindow::Widget() const {
  // The window stays part of this object, so the caller must not delete it or use it after the
  // HostWindow is gone.
  return &d_->window;
}

}  // namespace host
