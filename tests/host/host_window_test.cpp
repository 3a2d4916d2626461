#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "host/host_window.h"
#include "host_fixture.h"
#include "platform/test_services.h"

namespace {

class HostWindowTest : public HostTest {
 protected:
  platform::FakeRuntime rt_;
};

TEST_F(HostWindowTest, NewTextLayerGoesOnTopOfTheFrontDocument) {
  host::HostWindow window(host_);
  host_.NewDocument(720, 486, 0.9);
  host::NewTextLayer request;
  request.name = "Name";
  request.text = "Jo Bloggs";
  request.size = 40;
  request.color = {255, 255, 0, 255};
  request.x = 60;
  request.y = 400;
  ASSERT_TRUE(window.AddTextLayer(request));
  const host::Document& doc = *host_.Front();
  ASSERT_EQ(doc.layers.size(), 2u);
  const host::Layer& layer = doc.layers.back();
  EXPECT_EQ(layer.name, "Name");
  ASSERT_TRUE(layer.isText());
  EXPECT_EQ(layer.text->text, "Jo Bloggs");
  EXPECT_EQ(layer.text->size, 40);
  EXPECT_EQ(layer.text->color, (host::Pixel{255, 255, 0, 255}));
  EXPECT_EQ(layer.text->x, 60);
  EXPECT_EQ(layer.text->y, 400);
  EXPECT_EQ(layer.pixels.width(), 720);
  EXPECT_EQ(doc.activeLayer, 1);
}

TEST_F(HostWindowTest, CommandsUseTheHostsDialogsAndSayWhatFailed) {
  host::HostWindow window(host_);
  // No document: nothing to put a layer on.
  EXPECT_FALSE(window.AddTextLayer({}));
  ASSERT_EQ(rt_.messages.shown.size(), 1u);
  EXPECT_EQ(rt_.messages.shown[0].text, "There is no document open.");
  EXPECT_EQ(rt_.messages.shown[0].process, "8BIM");

  // Open... with a file that is no picture.
  const std::string bad = TempPath("notes.png");
  FILE* f = std::fopen(bad.c_str(), "w");
  std::fputs("not a picture", f);
  std::fclose(f);
  rt_.files.answers = {bad};
  window.OpenCommand();
  EXPECT_EQ(host_.Front(), nullptr);
  ASSERT_EQ(rt_.messages.shown.size(), 2u);
  EXPECT_EQ(rt_.messages.shown[1].text, "\"" + bad + "\" is not a picture the host can read.");

  // Open... with a picture.
  const std::string good = TempPath("still.png");
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(QString::fromStdString(good)));
  rt_.files.answers = {good};
  window.OpenCommand();
  ASSERT_NE(host_.Front(), nullptr);
  EXPECT_EQ(host_.Front()->width, 64);
  EXPECT_EQ(rt_.files.asked.back().process, "8BIM");

  // Save As... into a folder that does not exist: the host's error text, the document unsaved.
  rt_.files.answers = {TempPath("missing/still.psd")};
  window.SaveAsCommand();
  EXPECT_EQ(rt_.files.asked.back().defaultName, "still.psd");
  ASSERT_EQ(rt_.messages.shown.size(), 3u);
  EXPECT_FALSE(rt_.messages.shown[2].text.empty());
  EXPECT_EQ(host_.Front()->path, good);

  // A cancelled dialog does nothing; Close closes the front document.
  window.SaveAsCommand();
  EXPECT_EQ(rt_.messages.shown.size(), 3u);
  window.CloseCommand();
  EXPECT_EQ(host_.Front(), nullptr);
}

TEST_F(HostWindowTest, ViewShowsTheDocumentAtItsPixelAspectWithItsGuides) {
  host::HostWindow window(host_);
  window.Widget()->resize(600, 400);
  host::Document& doc = host_.NewDocument(100, 100, 2.0);  // shown twice as wide as high
  doc.guides.push_back({true, 40, 40, 20, 20, 0, 0, 255, 100});
  host_.NotifyChanged();
  window.BringForward();
  const QImage shot = window.Widget()->grab().toImage();
  // Measure the white document across the middle row and down the left quarter's column.
  int left = -1, right = -1, top = -1, bottom = -1;
  const int midY = shot.height() / 2 + 10;  // below the menu bar's share
  for (int x = 0; x < shot.width(); ++x)
    if (shot.pixelColor(x, midY) == Qt::white) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GE(left, 0);
  const int colX = left + (right - left) / 8;
  for (int y = 0; y < shot.height(); ++y)
    if (shot.pixelColor(colX, y) == Qt::white) {
      if (top < 0) top = y;
      bottom = y;
    }
  const double shownWidth = right - left + 1, shownHeight = bottom - top + 1;
  EXPECT_NEAR(shownWidth / shownHeight, 2.0, 0.05);
  // The filled guide in the middle of the document.
  EXPECT_EQ(shot.pixelColor(left + static_cast<int>(shownWidth / 2),
                            top + static_cast<int>(shownHeight / 2)),
            QColor(0, 0, 255));
}

TEST_F(HostWindowTest, ThinGuidesStillShowWhenTheDocumentIsScaledDown) {
  host::HostWindow window(host_);
  window.Widget()->resize(500, 400);
  host::Document& doc = host_.NewDocument(1920, 1080);
  doc.guides.push_back({true, 0, 540, 1920, 1, 0, 0, 255, 100});  // one-pixel line across
  host_.NotifyChanged();
  window.BringForward();
  const QImage shot = window.Widget()->grab().toImage();
  // Down the middle column, the line must show as at least one blue screen pixel.
  int blue = 0;
  for (int y = 0; y < shot.height(); ++y)
    if (shot.pixelColor(shot.width() / 2, y) == QColor(0, 0, 255)) ++blue;
  EXPECT_GE(blue, 1);
}

}  // namespace
