// The camera's stand-in images and the barcode reader over them: what the
// photo and scan screens are given on a machine without a camera.
#include <QAbstractButton>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/Config.h"
#include "platform/barcode/BarcodeReader.h"
#include "platform/camera/ImageSource.h"
#include "support/CodeImages.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

using testsupport::waitFor;

// The source is built with the fixture, before a test calls useSource, so its answers have to
// follow the variable as it stands later. The temporary folder is declared first and so outlives
// the widget and the source.
class ImageSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::setFilePath(tmp.file("none.ini"));
    host.resize(320, 480);
  }
  // The variable belongs to the whole process, so a value left set would reach the tests that run
  // after this one.
  void TearDown() override {
    qunsetenv("PELKO_CAMERA_SOURCE");
    config::setFilePath({});
  }
  void useSource(const QString& path) { qputenv("PELKO_CAMERA_SOURCE", path.toUtf8()); }
  // Every call makes a folder of its own (camera1, camera2), so a second set of pictures does not
  // mix with the first. A failed save is reported by EXPECT, because ASSERT returns without a
  // value and cannot stand in a function that returns one.
  QString folderWith(const QList<std::pair<QString, QImage>>& images) {
    const QString dir = tmp.file("camera" + QString::number(++folders));
    QDir().mkpath(dir);
    for (const auto& [name, image] : images) EXPECT_TRUE(image.save(dir + "/" + name)) << name.toStdString();
    return dir;
  }

  testsupport::TempDir tmp;
  int folders = 0;
  QWidget host;
  camera::ImageSource source;
};

TEST_F(ImageSourceTest, FolderImagesStandInForTheCameraInTurn) {
  // The sizes differ, so a captured picture can be told by its size alone.
  const QImage a = testsupport::plainPhoto(40, 30, 1), b = testsupport::plainPhoto(30, 40, 2);
  // Saved in the reverse of name order, while the paths expected below are sorted by name.
  const QString dir = folderWith({{"b.png", b}, {"a.png", a}});
  // A file that is no picture must not appear among the stills.
  QFile(dir + "/notes.txt").open(QIODevice::WriteOnly);
  useSource(dir);
  ASSERT_TRUE(source.hasCamera());
  EXPECT_EQ(source.stillPaths(), (QStringList{dir + "/a.png", dir + "/b.png"}));

  // Each photo viewfinder shows the next picture; capture hands it over
  // and the viewfinder goes, having covered the host's window.
  QList<QSize> taken;
  // Three rounds over two pictures: the third wraps around to the first, giving 40x30, 30x40,
  // 40x30.
  for (int i = 0; i < 3; ++i) {
    // A guarded pointer, because the viewfinder may be deleted once it has captured; it turns null
    // then instead of dangling.
    QPointer<camera::Viewfinder> vf = source.open(&host, camera::Viewfinder::Photo);
    ASSERT_TRUE(vf);
    EXPECT_EQ(vf->geometry(), host.rect());
    QSignalSpy spy(vf.data(), &camera::Viewfinder::captured);
    ASSERT_NE(vf->captureButton(), nullptr);
    vf->captureButton()->click();
    ASSERT_EQ(spy.size(), 1);
    taken << spy.at(0).at(0).value<QImage>().size();
    EXPECT_EQ(spy.at(0).at(1).value<camera::Facing>(), camera::Facing::Rear);
    EXPECT_TRUE(vf.isNull() || !vf->isVisible());
  }
  EXPECT_EQ(taken, (QList<QSize>{a.size(), b.size(), a.size()}));

  QPointer<camera::Viewfinder> vf = source.open(&host, camera::Viewfinder::Photo);
  QSignalSpy cancelled(vf.data(), &camera::Viewfinder::cancelled);
  QSignalSpy captured(vf.data(), &camera::Viewfinder::captured);
  vf->cancelButton()->click();
  EXPECT_EQ(cancelled.size(), 1);
  EXPECT_EQ(captured.size(), 0);
}

TEST_F(ImageSourceTest, NoCameraWhenTheSettingNamesNothingUsable) {
  for (const QString& path : {tmp.file("missing"), tmp.file("none.ini")}) {
    useSource(path);
    EXPECT_FALSE(source.hasCamera()) << path.toStdString();
    EXPECT_EQ(source.open(&host, camera::Viewfinder::Photo), nullptr);
  }
  // An empty folder has no pictures either; a single file is one.
  useSource(folderWith({}));
  EXPECT_FALSE(source.hasCamera());
  const QString one = tmp.file("one.jpg");
  ASSERT_TRUE(testsupport::plainPhoto(20, 10).save(one));
  useSource(one);
  EXPECT_TRUE(source.hasCamera());
}

TEST(BarcodeDecoderTest, DecodesTheNamedSymbologiesAndInterleaved2of5OnlyUntilSwitchedOff) {
  barcode::Decoder decoder;
  const QString address = "http://127.0.0.1:8080/scripts/barcode/lookup.php?code=Ritning å 12";
  auto texts = [&](const QImage& image) {
    QStringList out;
    for (const barcode::Symbol& s : decoder.scan(image)) out << s.type + ":" + s.text;
    return out;
  };
  EXPECT_EQ(texts(testsupport::qrCodeImage(address)), QStringList{"QR-Code:" + address});
  // Twelve digits go in and thirteen come out: weighted 1 and 3 in turn they sum to 89, so the
  // check digit is 1.
  EXPECT_EQ(texts(testsupport::ean13Image("400638133393")), QStringList{"EAN-13:4006381333931"});
  // The bars are sound: zbar reads them while the symbology is on.
  EXPECT_EQ(texts(testsupport::interleaved2of5Image("0123456789")), QStringList{"I2/5:0123456789"});
  decoder.setConfig(barcode::Interleaved2of5, barcode::Enable, 0);
  // The same digits were read just before, so an empty result here comes from the setting.
  EXPECT_TRUE(texts(testsupport::interleaved2of5Image("0123456789")).isEmpty());
  EXPECT_TRUE(texts(testsupport::plainPhoto(300, 200)).isEmpty());
  // A null image gives an empty list, just as a picture without a code does.
  EXPECT_TRUE(texts(QImage()).isEmpty());
}

TEST_F(ImageSourceTest, ReaderReportsTheFirstCodeOrNothingAfterOneRound) {
  // The plain picture comes first, so the reader has to go on to the second; the EAN-13 in the
  // third must not join the result.
  useSource(folderWith({{"1.png", testsupport::plainPhoto(200, 150)},
                        {"2.png", testsupport::qrCodeImage("F-201")},
                        {"3.png", testsupport::ean13Image("400638133393")}}));
  {
    barcode::Reader reader(source);
    QSignalSpy done(&reader, &barcode::Reader::finished);
    reader.present(&host);
    ASSERT_TRUE(waitFor([&] { return done.size() > 0; }));
    const auto symbols = done.at(0).at(0).value<QList<barcode::Symbol>>();
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols[0].text, "F-201");
    EXPECT_FALSE(done.at(0).at(1).value<QImage>().isNull());
    QPointer<camera::Viewfinder> vf = reader.viewfinder();
    reader.dismiss();
    EXPECT_TRUE(vf.isNull() || !vf->isVisible());
  }
  useSource(folderWith({{"1.png", testsupport::plainPhoto(200, 150)}}));
  {
    barcode::Reader reader(source);
    QSignalSpy done(&reader, &barcode::Reader::finished);
    reader.present(&host);
    ASSERT_TRUE(waitFor([&] { return done.size() > 0; }));
    // One picture and no code: the round ends with an empty list rather than going on for ever.
    EXPECT_TRUE(done.at(0).at(0).value<QList<barcode::Symbol>>().isEmpty());
  }
  // Without a camera the reader is cancelled at once.
  useSource(tmp.file("missing"));
  barcode::Reader reader(source);
  // Watched before present is called, since the signal may come during that call.
  QSignalSpy cancelled(&reader, &barcode::Reader::cancelled);
  reader.present(&host);
  EXPECT_TRUE(waitFor([&] { return cancelled.size() == 1; }));
}

}  // namespace
