#include "host/host_window.h"

#include "host/guides.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/document.h"
#include "host/host_files.h"
#include "host/image_host.h"
#include "host/text_render.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace host {

namespace {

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

// Paints the front document at its pixel aspect, scaled down to fit, with its guides on top.
class DocumentView : public QWidget {
 public:
  explicit DocumentView(ImageHost& host) : host_(host) {
    setMinimumSize(320, 240);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(72, 72, 76));
    setPalette(p);
  }

  void Changed() {
    const Document* doc = host_.Front();
    image_ = doc ? ToImage(Composite(*doc)) : QImage();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const Document* doc = host_.Front();
    if (!doc || image_.isNull()) {
      p.setPen(QColor(190, 190, 195));
      p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No document is open."));
      return;
    }
    const double aspect = doc->pixelAspect > 0 ? doc->pixelAspect : 1.0;
    const double shownWidth = doc->width * aspect, shownHeight = doc->height;
    const double margin = 16;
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
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
      }
    }
  }

 private:
  ImageHost& host_;
  QImage image_;
};

class HostMainWindow : public QMainWindow {
 public:
  std::function<void()> quit;

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (quit)
      quit();
    else
      hide();
  }
};

// Asks for a text layer's name, text, size, colour and position.
bool AskTextLayer(QWidget* parent, const Document& doc, NewTextLayer& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("New Text Layer"));
  dialog.setProperty("vxm_process", QString::fromLatin1(platform::kHostCreator));
  auto* form = new QFormLayout(&dialog);
  auto* name = new QLineEdit(QStringLiteral("Title"));
  auto* text = new QLineEdit(QStringLiteral("Title"));
  auto* size = new QSpinBox;
  size->setRange(4, 1000);
  size->setValue(std::max(12, doc.height / 10));
  auto* x = new QSpinBox;
  x->setRange(-100000, 100000);
  x->setValue(doc.width / 10);
  auto* y = new QSpinBox;
  y->setRange(-100000, 100000);
  y->setValue(doc.height / 2);
  QColor color(Qt::white);
  auto* colorButton = new QPushButton;
  auto showColor = [&] {
    colorButton->setText(color.name());
    colorButton->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                   .arg(color.name(), color.lightness() > 128 ? "black" : "white"));
  };
  showColor();
  QObject::connect(colorButton, &QPushButton::clicked, [&] {
    const QColor c = QColorDialog::getColor(color, &dialog, QStringLiteral("Text Colour"));
    if (c.isValid()) color = c;
    showColor();
  });
  form->addRow(QStringLiteral("Layer name:"), name);
  form->addRow(QStringLiteral("Text:"), text);
  form->addRow(QStringLiteral("Size (pixels):"), size);
  form->addRow(QStringLiteral("Colour:"), colorButton);
  form->addRow(QStringLiteral("Left:"), x);
  form->addRow(QStringLiteral("Baseline:"), y);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  int result;
  {
    platform::ModalScope modal;
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return false;
  request.name = name->text().toStdString();
  request.text = text->text().toStdString();
  request.size = size->value();
  request.color = Pixel{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                        static_cast<uint8_t>(color.blue()), 255};
  request.x = x->value();
  request.y = y->value();
  return true;
}

const std::vector<platform::FileType>& ImageTypes() {
  static const std::vector<platform::FileType> types{
      {"Images", ".psd;.png;.jpg;.jpeg;.tif;.tiff;.tga;.bmp", "", ""}};
  return types;
}

}  // namespace

struct HostWindow::Impl {
  ImageHost& host;
  HostMainWindow window;
  DocumentView* view = nullptr;
  QAction *saveAs = nullptr, *close = nullptr, *textLayer = nullptr;

  explicit Impl(ImageHost& h) : host(h) {}

  void Changed() {
    const Document* doc = host.Front();
    window.setWindowTitle(doc ? QString::fromStdString(doc->name) + QStringLiteral(" — Image Host")
                              : QStringLiteral("Image Host"));
    for (QAction* a : {saveAs, close, textLayer}) a->setEnabled(doc != nullptr);
    view->Changed();
  }
};

HostWindow::HostWindow(ImageHost& host) : d_(std::make_unique<Impl>(host)) {
  QMainWindow& w = d_->window;
  w.setProperty("vxm_process", QString::fromLatin1(platform::kHostCreator));
  d_->view = new DocumentView(host);
  w.setCentralWidget(d_->view);
  w.resize(900, 640);

  QMenu* file = w.menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("Open..."), [this] { OpenCommand(); });
  open->setShortcut(QKeySequence::Open);
  d_->saveAs = file->addAction(QStringLiteral("Save As..."), [this] { SaveAsCommand(); });
  d_->saveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
  d_->close = file->addAction(QStringLiteral("Close"), [this] { CloseCommand(); });
  d_->close->setShortcut(QKeySequence::Close);
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Quit"), [this] { d_->window.close(); });
  quit->setShortcut(QKeySequence::Quit);

  QMenu* layer = w.menuBar()->addMenu(QStringLiteral("&Layer"));
  d_->textLayer =
      layer->addAction(QStringLiteral("New Text Layer..."), [this] { NewTextLayerCommand(); });

  host.SetChangedCallback([this] { d_->Changed(); });
  d_->Changed();
}

HostWindow::~HostWindow() {
  d_->host.SetChangedCallback({});
}

void HostWindow::BringForward() {
  QMainWindow& w = d_->window;
  if (w.isMinimized()) w.showNormal();
  w.show();
  w.raise();
  w.activateWindow();
}

void HostWindow::SetQuitHandler(std::function<void()> handler) {
  d_->window.quit = std::move(handler);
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

void HostWindow::SaveAsCommand() {
  Document* doc = d_->host.Front();
  if (!doc) return;
  platform::FileDialogRequest r;
  r.kind = platform::FileDialogRequest::Save;
  r.prompt = "Save As";
  std::string name = doc->name;
  const size_t dot = name.find_last_of('.');
  r.defaultName = (dot == std::string::npos ? name : name.substr(0, dot)) + ".psd";
  r.types = {{"Photoshop document", ".psd", "8BPS", "8BIM"}};
  r.process = platform::kHostCreator;
  const std::string path = platform::ShowFileDialog(r);
  if (path.empty()) return;
  std::string error;
  if (!SaveDocumentAs(*doc, path, &error))
    HostMessage(error.empty() ? "The document could not be saved." : error);
  d_->host.NotifyChanged();
}

void HostWindow::CloseCommand() {
  if (Document* doc = d_->host.Front()) d_->host.Close(doc);
}

void HostWindow::NewTextLayerCommand() {
  const Document* doc = d_->host.Front();
  if (!doc) return;
  NewTextLayer request;
  if (AskTextLayer(&d_->window, *doc, request)) AddTextLayer(request);
}

bool HostWindow::AddTextLayer(const NewTextLayer& request) {
  Document* doc = d_->host.Front();
  if (!doc) {
    HostMessage("There is no document open.");
    return false;
  }
  Layer layer;
  layer.name = request.name.empty() ? "Text" : request.name;
  TextStyle style;
  style.text = request.text;
  style.size = request.size;
  style.color = request.color;
  style.x = request.x;
  style.y = request.y;
  layer.text = style;
  RenderTextLayer(layer, doc->width, doc->height);
  doc->layers.push_back(std::move(layer));
  doc->activeLayer = static_cast<int>(doc->layers.size()) - 1;
  d_->host.NotifyChanged();
  return true;
}

QWidget* HostWindow::Widget() const {
  return &d_->window;
}

}  // namespace host
