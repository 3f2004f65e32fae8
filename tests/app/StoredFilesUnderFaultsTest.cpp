// Every file the exchange stores, against every way a reply can go wrong:
// afterwards the stored file holds its old bytes, the run has told the user
// once, and a good reply still replaces it whole.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "exchange/QVDataTransfer.h"
#include "platform/Files.h"
#include "platform/Plist.h"
#include "platform/ui/Alert.h"
#include "support/Input.h"
#include "support/ExchangeFixture.h"
#include "support/FileFixtures.h"
#include "support/QtPrint.h"
#include "support/Wait.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;

enum class Stored { Drawing, Icon, Photo, PhotoList, Catalogue, LoginReply, DrawingData };

struct Row {
  Stored kind;
  const char* name;
  const char* match;  // what the fault knob matches in the request
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const char* const kFaults[] = {"status", "html", "notplist", "drop", "chunkedcut", "cutnolength"};
// A fault HTTP itself reports; the others arrive as finished replies.
bool isTransportFault(const QString& f) { return f == "drop"; }

const QString kDrawingFolder = "Pelko Zezare Files/Office/Floor 1";
const QString kPhoto = "Floor 1_1_1.jpg";

class StoredFilesUnderFaults : public testsupport::ExchangeFixture, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    serverFile("uploads/" + kDrawingFolder + "/" + kPhoto, testsupport::jpegBytes(0));
    serverFile("uploads/" + kDrawingFolder + "/Floor 1.plist", savedData(0));
    ASSERT_TRUE(login("demo", "demo1234"));
    ASSERT_EQ(drawingScreens, 1);
    h()->currentfolderInfo()->updateCurrentPdfPathFile(h()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf");
  }

  QVHelper* h() { return QVHelper::instance(); }
  QVDataTransfer* dt() { return QVDataTransfer::instance(); }

  static QByteArray savedData(int variant) {
    return *plist::toXml(QVariantMap{{"3.1", QVariantMap{{"Pages", QVariantMap{{"1", QVariantMap()}}}}},
                                     {"Variant", variant}});
  }

  QString storedPath(Stored kind) {
    const QString data = h()->pathPdfDataPlists() + "/" + kDrawingFolder.section('/', 0, -2);
    switch (kind) {
      case Stored::Drawing: return h()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf";
      case Stored::Icon: return h()->pathSymbols() + "/Fire.png";
      case Stored::Photo: return h()->pathPhotos() + "/Pelko Zezare Files/Office/" + kPhoto;
      case Stored::PhotoList: return data + "/Floor 1_AllPhotos.plist";
      case Stored::Catalogue: return h()->pathFileProjectPdfsPlist();
      case Stored::LoginReply: return h()->pathFileLoginPlist();
      case Stored::DrawingData: return data + "/Floor 1.plist";
    }
    return {};
  }

  // Gives the server a new version of the file, so that a good reply would
  // change the stored one; returns the bytes that reply would bring.
  QByteArray newVersion(Stored kind, int v) {
    switch (kind) {
      case Stored::Drawing: {
        serverFile("Office/Floor 1.pdf", testsupport::drawingBytes(10 + v));
        // The local copy is older, so the catalogue asks for it.
        QFile f(storedPath(kind));
        if (f.open(QIODevice::ReadWrite))
          f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime);
        return serverBytes("Office/Floor 1.pdf");
      }
      case Stored::Icon:
        serverFile("symbols/Safety/Fire.png", testsupport::pngBytes(10 + v));
        return serverBytes("symbols/Safety/Fire.png");
      case Stored::Photo:
        serverFile("uploads/" + kDrawingFolder + "/" + kPhoto, testsupport::jpegBytes(10 + v));
        return serverBytes("uploads/" + kDrawingFolder + "/" + kPhoto);
      case Stored::PhotoList:
        serverFile("uploads/" + kDrawingFolder + QString("/IMG %1.jpg").arg(v), testsupport::jpegBytes(v));
        return server->get("/scripts/HTTPGET_AvailablePhotos.php?username=demo&password=demo1234&path=" +
                           QUrl::toPercentEncoding(kDrawingFolder)).value_or("?");
      case Stored::Catalogue:
        serverFile(QString("Annex/New %1.pdf").arg(v), testsupport::drawingBytes(20 + v));
        return server->get("/scripts/HTTPGET_CatalogStructure.php?username=demo&password=demo1234").value_or("?");
      case Stored::LoginReply:
        serverFile(QString("symbols/Safety/Extra %1.png").arg(v), testsupport::pngBytes(20 + v));
        return server->get("/scripts/HTTPPOST_getLoginInfo.php?username=demo&password=demo1234").value_or("?");
      case Stored::DrawingData:
        serverFile("uploads/" + kDrawingFolder + "/Floor 1.plist", savedData(10 + v));
        return serverBytes("uploads/" + kDrawingFolder + "/Floor 1.plist");
    }
    return {};
  }

  // Starts the exchange that stores the file and waits for its end.
  void run(Stored kind, const QByteArray& expected) {
    const QString path = storedPath(kind);
    auto arrived = [&] { return files::readAll(path).value_or("") == expected; };
    auto alerted = [&] { return alerts() > 0; };
    switch (kind) {
      case Stored::Drawing:
      case Stored::Icon:
      case Stored::Catalogue:
      case Stored::LoginReply:
        // The login chain; it goes on to the drawing screen unless the login
        // or the catalogue request itself failed.
        login("demo", "demo1234");
        ASSERT_TRUE(waitFor([&] {
          return drawingScreens > 0 || ((kind == Stored::LoginReply || kind == Stored::Catalogue) && alerted());
        }, 15000));
        break;
      case Stored::Photo:
        dt()->setPhotoFileName(kPhoto);
        dt()->downloadPhoto();
        ASSERT_TRUE(waitFor([&] { return arrived() || alerted(); }));
        break;
      case Stored::PhotoList:
        dt()->downloadCurrentDrawingPhotosPlist();
        ASSERT_TRUE(waitFor([&] { return arrived() || alerted(); }));
        break;
      case Stored::DrawingData:
        // Followed by the photo list, whatever the saved data was.
        dt()->downloadCurrentDrawingPlist();
        ASSERT_TRUE(waitFor([&] { return alerted() || server->count("HTTPGET_AvailablePhotos.php") > 0; }));
        break;
    }
    settle();  // anything more that would follow
  }

  void freshRun() {
    testsupport::dismissAlerts();
    alertsBefore = dt()->connectionAlertsShown();
    server->clear();
    drawingScreens = 0;
    loginErrors.clear();
  }
  // Connection alerts of this run.
  int alerts() { return dt()->connectionAlertsShown() - alertsBefore; }
  int alertsBefore = 0;
};

TEST_P(StoredFilesUnderFaults, TheStoredFileIsEitherItsOldBytesOrTheWholeNewOnes) {
  const Row row = GetParam();
  const QString path = storedPath(row.kind);
  // The first good reply stores it.
  freshRun();
  const QByteArray first = newVersion(row.kind, 0);
  run(row.kind, first);
  ASSERT_EQ(files::readAll(path).value_or(""), first) << path.toStdString();

  int v = 1;
  for (const char* fault : kFaults) {
    SCOPED_TRACE(fault);
    freshRun();
    const QByteArray old = *files::readAll(path);
    const QByteArray next = newVersion(row.kind, v++);
    ASSERT_NE(next, old);
    server->fault(row.match, fault);
    run(row.kind, next);
    EXPECT_EQ(files::readAll(path).value_or(""), old);
    // Told once. The drawing data's "no saved data" answers are no failure,
    // HTTP's own failures are; Qt reports a chunked body cut at a chunk's
    // end as either, so there it may be told or not.
    if (row.kind != Stored::DrawingData)
      EXPECT_EQ(alerts(), 1);
    else if (QString(fault) == "chunkedcut")
      EXPECT_LE(alerts(), 1);
    else
      EXPECT_EQ(alerts(), isTransportFault(fault) ? 1 : 0);
    EXPECT_TRUE(loginErrors.isEmpty());
    // No half-written file is left beside it.
    for (const QString& name : files::list(QFileInfo(path).path()))
      EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
  }

  // A good reply still replaces it, whole.
  freshRun();
  const QByteArray last = newVersion(row.kind, v);
  run(row.kind, last);
  EXPECT_EQ(files::readAll(path).value_or(""), last);
  EXPECT_EQ(alerts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStoredFile, StoredFilesUnderFaults,
    ::testing::Values(Row{Stored::Drawing, "Drawing", "Floor 1.pdf"}, Row{Stored::Icon, "Icon", "Fire.png"},
                      Row{Stored::Photo, "Photo", "HTTPGET_Photo"},
                      Row{Stored::PhotoList, "PhotoList", "AvailablePhotos"},
                      Row{Stored::Catalogue, "Catalogue", "CatalogStructure"},
                      Row{Stored::LoginReply, "LoginReply", "getLoginInfo"},
                      Row{Stored::DrawingData, "DrawingData", "DownloadSavedData"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
