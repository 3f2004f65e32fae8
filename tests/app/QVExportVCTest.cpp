// The export as the user reaches it from the drawing screen, in the
// application as main() assembles it, against the local company server and
// tools/local-cloud; the mail composer is a stand-in xdg-email on the PATH
// that records its arguments.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "context/QVHelper.h"
#include "context/QVLoginInfo.h"
#include "context/QVSettings.h"
#include "context/QVSymbolInfo.h"
#include "document/QVCameraLayer.h"
#include "document/QVRulerTextLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"
#include "exchange/QVDataTransfer.h"
#include "exchange/QVDropboxDataTransfer.h"
#include "exchange/QVExportOptions.h"
#include "exchange/QVExportVC.h"
#include "platform/Device.h"
#include "platform/CloudLink.h"
#include "platform/Files.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "screens/QVLoginVC.h"
#include "support/CloudBrowser.h"
#include "support/LoginRecord.h"
#include "support/ExchangeFixture.h"
#include "support/Input.h"
#include "support/LocalCloud.h"
#include "support/LoginInput.h"
#include "support/Wait.h"
#include "platform/ui/NavigationStack.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerState.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/QVToolBarVC.h"

namespace {

using testsupport::settle;
using testsupport::waitFor;

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Three pages of a plan: a title as real text and a thick black wall.
QByteArray planBytes(const QString& path) {
  QPdfWriter w(path);
  w.setResolution(72);
  w.setPageLayout(QPageLayout(QPageSize(QSizeF(595, 842), QPageSize::Point, QString(), QPageSize::ExactMatch),
                              QPageLayout::Portrait, QMarginsF()));
  QPainter p(&w);
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) w.newPage();
    p.fillRect(QRectF(100, 400, 400, 30), Qt::black);
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(QPointF(100, 100), QStringLiteral("Ground floor plan %1").arg(i));
  }
  p.end();
  return *files::readAll(path);
}

class Export : public testsupport::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    device::setOrientation(1);
    serverFile("Office/Floor 1.pdf", planBytes(tmp.path() + "/plan.pdf"));
    // The stand-in composer: its arguments one per line, then a mark.
    QDir().mkpath(tmp.path() + "/bin");
    const QString script = tmp.path() + "/bin/xdg-email";
    ASSERT_TRUE(files::writeAtomic(script,
                                   "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$PZ_MAIL_LOG\"; done\n"
                                   "echo '--end--' >> \"$PZ_MAIL_LOG\"\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    savedPath_ = qgetenv("PATH");
    qputenv("PATH", (tmp.path() + "/bin:").toUtf8() + savedPath_);
    qputenv("PZ_MAIL_LOG", mailLog().toUtf8());
    files::makePath(cloudFolder());
    cloud = std::make_unique<testsupport::LocalCloud>(cloudFolder());
    ASSERT_TRUE(cloud->isRunning());
    testsupport::useTestBrowser(*app, *cloud);
    ui::Window* w = ui::Window::instance();
    w->applyDeviceProfile();
    w->show();
    startAndLogIn();
    // The drawing tools below rely on the rights the server's reply grants.
    QVLoginInfo* info = QVHelper::instance()->loginInfoDB();
    ASSERT_TRUE(info->isCommandDrawRulerAllowed() && info->isCommandDrawTextAllowed() &&
                info->isCommandDrawShapeAllowed() && info->isCommandCameraPlacementAllowed());
    openDrawing(2);
    QObject::connect(QVDataTransfer::instance(), &QVDataTransfer::showTarnoProjectUrlOnWebViewWanted,
                     &listening, [this] { log << "cad"; });
  }
  void TearDown() override {
    qputenv("PATH", savedPath_);
    qunsetenv("PZ_MAIL_LOG");
    ui::Window::instance()->setRootScreen(nullptr);
    device::setOrientation(1);
    ExchangeFixture::TearDown();
    cloud.reset();
  }

  QString mailLog() const { return tmp.path() + "/mail.log"; }
  QString cloudFolder() const { return tmp.path() + "/cloud"; }
  // Links an account as the settings screen does: the browser step, then
  // the redirect through the application's own scheme.
  void linkCloud() {
    app->cloudLink().link(nullptr);
    ASSERT_TRUE(waitFor([&] { return app->cloudLink().isLinked(); }));
  }
  QString drawingPath() const { return QVHelper::instance()->pathPelkoZezareFiles() + "/Office/Floor 1.pdf"; }
  QString uploads() const { return data() + "/42/uploads/Pelko Zezare Files/Office/Floor 1"; }
  QVPdfContainerVC* vc() const { return QVPdfContainerVC::instance(); }
  QVPdfObjectsView* canvas() const { return vc()->objectsView(); }
  QVDataTransfer* transfer() const { return QVDataTransfer::instance(); }
  bool idle() const { return !transfer()->isProgressShown() && !app->dropboxTransfer().isProgressShown(); }

  void startAndLogIn() { ExchangeFixture::startAndLogIn("a b", "p&q+r=#%"); }
  void openDrawing(long page) {
    openDrawingAndWait(drawingPath());
    while (vc()->state()->currentPageNo() < page) vc()->btnNextPage_click();
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    settle();
  }
  // The export screen as the drawing screen's export button opens it.
  QVExportVC* openExport() {
    vc()->btnExport_click();
    return QVExportVC::instance();
  }
  ui::Alert* top() const { return ui::Alert::topAlert(); }

  void drawRuler(QPointF from, QPointF to) {
    vc()->commands().drawRuler();
    finger.wait(990);
    finger.drag({from, (from + to) / 2, to});
  }
  void drawStroke(QPointF from, QPointF to) {
    vc()->commands().drawNormalShape();
    finger.wait(990);
    finger.drag({from, (from + to) / 2, to});
    vc()->btnAccept_click();
  }
  QVTextLayer* drawText(const QString& text, QPointF at) {
    vc()->commands().drawText();
    testsupport::answerAlert(text, 1);
    finger.wait(990);
    finger.tap(at);
    for (const auto& l : vc()->canvas()->sublayers())
      if (auto* t = dynamic_cast<QVTextLayer*>(l.get()); t && t->text() == text) return t;
    return nullptr;
  }
  // A camera with a photo on the page (changed since its upload or not).
  void addPhoto(const QString& name, bool changed) {
    auto cam = canvas()->addCamera(QPointF(60, 60));
    cam->photoFile = name;
    cam->isPhotoUpdated = changed;
    const QString path = QVHelper::instance()->getPhotosPathFile(name);
    files::makePath(QFileInfo(path).path());
    ASSERT_TRUE(files::writeAtomic(path, "jpeg bytes of " + name.toUtf8()));
  }
  void removeCameras() {
    std::vector<Layer*> cams;
    for (const auto& l : vc()->canvas()->sublayers())
      if (dynamic_cast<QVCameraLayer*>(l.get())) cams.push_back(l.get());
    for (Layer* c : cams) c->removeFromSuperlayer();
  }
  // Waits until the uploads an export started have ended.
  void waitForTheExport() {
    settle(100);
    ASSERT_TRUE(waitFor([&] { return idle(); }, 20000));
    settle(150);
  }
  // Mail calls so far: the attachments' names of each.
  QStringList mails() const {
    QStringList out, names;
    QFile f(mailLog());
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i] == "--attach" && i + 1 < lines.size()) names << QFileInfo(lines[i + 1]).fileName();
      if (lines[i] == "--end--") {
        out << "mail:" + names.join(",");
        names.clear();
      }
    }
    return out;
  }
  // Uploads in arrival order; the attachments of one batch go at once, so
  // within a batch (ended by the drawing's data) they are sorted.
  static QStringList inBatches(const QStringList& uploads) {
    QStringList out, batch;
    for (const QString& u : uploads) {
      if (u.endsWith(".plist")) {
        batch.sort();
        out << batch << u;
        batch.clear();
      } else {
        batch << u;
      }
    }
    batch.sort();
    return out << batch;
  }
  // At the company server: the file names.
  QStringList serverUploads() {
    QStringList names;
    for (const QString& r : server->received()) names << "server:" + QFileInfo(r).fileName();
    return inBatches(names);
  }
  // At the cloud: the paths below the export folder, which holds them all.
  QStringList cloudUploads() {
    QStringList paths;
    const QString folder = "App Exported Files/";
    for (const QString& r : cloud->received())
      paths << (r.startsWith(folder) ? "cloud:" + r.mid(folder.size()) : "outside:" + r);
    return inBatches(paths);
  }
  QStringList messages() {
    QStringList out;
    for (ui::Alert* a : ui::Alert::openAlerts()) out << "msg:" + a->message();
    testsupport::dismissAlerts();
    return out;
  }

  QStringList log;
  std::unique_ptr<testsupport::LocalCloud> cloud;
  QByteArray savedPath_;
  testsupport::Finger finger{[this] { return canvas()->gestureHost(); },
                             [this](QPointF p) { return canvas()->layer()->sceneTransform().map(p); }};
};

// Row x content x photos on the page x photo answer -> what was sent, in
// order, and the messages shown.
TEST_F(Export, EveryRowAndAnswerSendsWhatWasChosen) {
  enum Photos { NoPhotos, Unchanged, Changed };
  enum { Cancel = 0, Pdf = 1, Data = 2, Both = 3 };
  enum { None = 0, New = 1, All = 2, NotAsked = -1 };
  struct Case {
    int row;
    int content;
    Photos photos;
    int answer;
    QStringList expected;
  };
  const QString pdf = "Floor 1-2.pdf", mailPdf = "Pelko_Floor 1-2.pdf", photo = "Floor 1_2_1.jpg";
  const QString data = "server:Floor 1.plist",
                cloudData = "cloud:Pelko Zezare Files/Office/Floor 1/Floor 1_Local.plist",
                noPhotos = "msg:This page has no photos.",
                noNewPhotos = "msg:There are no new photos on this page.";
  const std::vector<Case> cases = {
      // The company server, then the CAD-server page from row 2.
      {1, Pdf, NoPhotos, NotAsked, {"server:" + pdf, data}},
      {2, Pdf, NoPhotos, NotAsked, {"cad", "server:" + pdf, data}},
      {1, Data, NoPhotos, NotAsked, {data, noPhotos}},
      {2, Data, NoPhotos, NotAsked, {data, noPhotos}},
      {2, Both, NoPhotos, NotAsked, {"cad", "server:" + pdf, data, noPhotos}},
      {1, Data, Changed, New, {"server:" + photo, data, data}},
      {1, Data, Unchanged, New, {data, data, noNewPhotos}},
      {1, Data, Changed, None, {data}},
      {2, Data, Changed, None, {"cad", data}},
      {1, Both, Unchanged, All, {"server:" + pdf, "server:" + photo, data, data}},
      {1, Both, Changed, None, {"server:" + pdf, data}},
      {1, Cancel, Changed, NotAsked, {}},
      // E-mail: nothing is uploaded.
      {3, Pdf, NoPhotos, NotAsked, {"mail:" + mailPdf}},
      {3, Data, NoPhotos, NotAsked, {noPhotos}},
      {3, Data, Unchanged, All, {"mail:" + photo}},
      {3, Data, Unchanged, New, {noNewPhotos}},
      {3, Both, Unchanged, New, {"mail:" + mailPdf, noNewPhotos}},
      {3, Both, NoPhotos, NotAsked, {"mail:" + mailPdf, noPhotos}},
      {3, Both, Changed, All, {"mail:" + mailPdf + "," + photo}},
      // The cloud: the attachments into the drawing's folder, the drawing's
      // data below its whole path, then the final tasks.
      {0, Pdf, NoPhotos, NotAsked, {"cloud:Floor 1/" + pdf, cloudData}},
      {0, Data, NoPhotos, NotAsked, {cloudData, noPhotos}},
      {0, Data, Changed, None, {cloudData}},
      {0, Both, Changed, All, {"cloud:Floor 1/" + pdf, "cloud:Floor 1/" + photo, cloudData, data}},
  };
  QVExportVC* e = openExport();
  ASSERT_NE(e, nullptr);
  // The cloud row without a linked account: a refusal, no question, nothing
  // sent; before the first link and after an unlink.
  auto refusedWithoutAccount = [&] {
    server->clear();
    cloud->clear();
    e->startExport(0, true);
    EXPECT_EQ(messages(), QStringList{"msg:Link a Dropbox account in the settings first."});
    settle();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(cloud->received().isEmpty());
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_TRUE(log.isEmpty());
  };
  refusedWithoutAccount();
  linkCloud();
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("row %1 content %2 photos %3 answer %4")
                     .arg(c.row)
                     .arg(c.content)
                     .arg(c.photos)
                     .arg(c.answer)
                     .toStdString());
    removeCameras();
    if (c.photos != NoPhotos) addPhoto(photo, c.photos == Changed);
    server->clear();
    cloud->clear();
    QDir(cloudFolder() + "/App Exported Files").removeRecursively();
    QFile::remove(mailLog());
    log.clear();
    messages();

    e->startExport(c.row, true);
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top()->tag(), QVExportVC::ALERT_TAG_EXPORT_CONTENT);
    EXPECT_EQ(top()->message(), "What do you want to export?");
    top()->clickButton(c.content);
    if (c.answer != NotAsked) {
      ASSERT_NE(top(), nullptr);
      ASSERT_EQ(top()->tag(), c.content == Data ? QVExportVC::ALERT_TAG_EXPORT_PHOTOS_DATA
                                                : QVExportVC::ALERT_TAG_EXPORT_PHOTOS_BOTH);
      top()->clickButton(c.answer);
    }
    waitForTheExport();
    QStringList got = cloudUploads() + serverUploads();
    got = log + got + mails() + messages();
    // The log holds the CAD page (which opens after the uploads); the
    // uploads (the cloud's before the server's), mails and messages follow.
    EXPECT_EQ(got, c.expected);
    // The photo choice is back to not asked after an upload.
    if (c.row != 3 && c.content != Cancel) {
      EXPECT_EQ(transfer()->exportPhotosOption(), EXPORT_PHOTOS_NOT_ASKED);
    }
  }
  log.clear();
  app->cloudLink().unlink();
  refusedWithoutAccount();
}

TEST_F(Export, ScreenRowsRefusalsAndTheApplicationsWithOneRow) {
  QVExportVC* e = openExport();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->tvwExportOptions(), nullptr);
  EXPECT_EQ(e->title(), "Export");
  ASSERT_EQ(e->tvwExportOptions()->count(), 4);
  const QStringList rows{"Save to Dropbox", "Send to the company server", "Send to the CAD server project",
                         "Send by e-mail"};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(e->tvwExportOptions()->item(r)->text(), rows[r]);
    EXPECT_TRUE(e->tvwExportOptions()->item(r)->flags() & Qt::ItemIsEnabled);
  }
  // The longest row sets the width (30 characters x 10.9), 44 per row.
  EXPECT_EQ(e->popoverContentSize(), QSize(327, 176));
  ASSERT_NE(vc()->popControllerExport(), nullptr);
  EXPECT_TRUE(vc()->popControllerExport()->isPopoverVisible());
  // All four rows show without scrolling.
  settle();
  EXPECT_GE(e->tvwExportOptions()->viewport()->height(), 176);

  // Not upright: each row answers with its own text; upside down too.
  for (int o : {2, 3, 4}) {
    device::setOrientation(o);
    for (int r = 0; r < 4; ++r) {
      e->startExport(r, true);
      EXPECT_EQ(messages(), QStringList{"msg:" + rows[r] + " is only available in portrait orientation."});
    }
  }
  device::setOrientation(1);
  // Turning the device takes an open question away without an answer.
  e->startExport(1, true);
  ASSERT_NE(e->alertViewExportOptions(), nullptr);
  ui::Window::instance()->setOrientation(3);
  EXPECT_EQ(ui::Alert::openAlerts().size(), 0);
  ui::Window::instance()->setOrientation(1);
  settle();
  messages();

  // The two other applications' accounts: only row 2 is there.
  for (const QString& name :
       {QVHelper::instance()->applicationNameSorel(), QVHelper::instance()->applicationNameMivon()}) {
    SCOPED_TRACE(name.toStdString());
    testsupport::logIn(testsupport::Login().userId("1003").application(name));
    e->viewWillAppear(false);
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(bool(e->tvwExportOptions()->item(r)->flags() & Qt::ItemIsEnabled), r == 2) << r;
    for (int r : {0, 1, 3}) {
      e->startExport(r, true);
      EXPECT_TRUE(messages().isEmpty()) << r;
    }
    e->startExport(2, true);
    EXPECT_EQ(messages(), QStringList{"msg:What do you want to export?"});
  }
}

// The snapshot of page 2 reaches the server under the drawing's path and is
// read back by independent tools.
TEST_F(Export, TheSnapshotIsTheVectorPageWithItsObjectsAndLabels) {
  QVSettings* s = QVHelper::instance()->settings();
  s->setNormalShapeWidthDefault(4);
  s->setFingerToPointGap(0);
  s->setNormalShapeColor(QColor(255, 0, 0));
  drawRuler({60, 120}, {260, 120});
  auto* ruler = dynamic_cast<QVShapeLayer*>(vc()->state()->selectedObject().get());
  ASSERT_NE(ruler, nullptr);
  const QString rulerLabel = ruler->rulerTextLayer()->text();
  ASSERT_FALSE(rulerLabel.isEmpty());
  // A red stroke across the wall (page points 100..500 x 400..430).
  const double fit = vc()->pdfScrollView()->fitScale();
  drawStroke(QPointF(300, 380) * fit, QPointF(300, 450) * fit);
  ASSERT_NE(drawText("Doorway", {80, 200}), nullptr);
  QVTextLayer* secret = drawText("Hiddenword", {80, 300});
  ASSERT_NE(secret, nullptr);
  auto info = std::make_shared<QVSymbolInfo>();
  info->setSymbolName("Fire");
  vc()->state()->setSelectedSymbolToPlace(info);
  vc()->state()->setSymbolTextNextNumber(4711);
  ASSERT_NE(canvas()->addSymbol(QPointF(250, 250)), nullptr);
  // The texts are switched off, then the one to keep is shown again by hand.
  s->setIsShowTexts(false);
  vc()->commands().updateAllEntitiesShowHide();
  for (const auto& l : vc()->canvas()->sublayers())
    if (auto* t = dynamic_cast<QVTextLayer*>(l.get()); t && t->text() == "Doorway") t->setHidden(false);
  ASSERT_TRUE(secret->isHidden());
  const bool labelHiddenBefore = ruler->rulerTextLayer()->isHidden();
  // Where the stroke's middle is on the drawing screen's view.
  QVPDFScrollView* pv = vc()->pdfScrollView();

  QVExportVC* e = openExport();
  ASSERT_NE(e, nullptr);
  server->clear();
  e->startExport(1, true);
  top()->clickButton(1);
  waitForTheExport();
  // On screen afterwards: hidden stays hidden, shown stays shown.
  EXPECT_TRUE(secret->isHidden());
  EXPECT_EQ(ruler->rulerTextLayer()->isHidden(), labelHiddenBefore);
  EXPECT_FALSE(vc()->toolBarVC()->isHidden());
  const QPointF mid = QPointF(300, 415) * fit;
  const QPointF inScene = canvas()->layer()->convertPointTo(mid, nullptr);
  const QPointF inView = QPointF(pv->viewport()->mapTo(vc(), pv->mapFromScene(inScene)));

  const QString out = uploads() + "/Floor 1-2.pdf";
  ASSERT_TRUE(QFile::exists(out)) << server->received().join(";").toStdString();
  EXPECT_TRUE(QFile::exists(QVHelper::instance()->pathTemp() + "/Floor 1-2.pdf"));
  const QString info1 = run("pdfinfo", {out});
  EXPECT_TRUE(info1.contains(QRegularExpression("Pages:\\s+1\\b"))) << info1.toStdString();
  EXPECT_TRUE(info1.contains(
      QRegularExpression(QStringLiteral("Page size:\\s+%1 x %2 pts").arg(vc()->width()).arg(vc()->height()))))
      << info1.toStdString();
  const QString text = run("pdftotext", {out, "-"});
  for (const QString& t : {rulerLabel, QString("Doorway"), QString("4711"), QString("Ground floor plan 2")})
    EXPECT_TRUE(text.contains(t)) << t.toStdString() << " in " << text.toStdString();
  EXPECT_FALSE(text.contains("Hiddenword")) << text.toStdString();
  const QString fonts = run("pdffonts", {out});
  EXPECT_TRUE(fonts.contains(" yes ")) << fonts.toStdString();
  EXPECT_FALSE(fonts.contains(QRegularExpression(" no\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$",
                                                 QRegularExpression::MultilineOption)))
      << fonts.toStdString();

  // Rendered: the red stroke lies over the black wall where the screen shows it.
  const QString png = tmp.path() + "/shot";
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", out, png}), 0);
  const QImage img(png + ".png");
  ASSERT_EQ(img.size(), vc()->size());
  const QColor onStroke = img.pixelColor(inView.toPoint());
  EXPECT_GT(onStroke.red(), 180) << inView.x() << "," << inView.y();
  EXPECT_LT(onStroke.green(), 80);
  // The wall beside it is black, the page above it white.
  const QColor wall = img.pixelColor((inView + QPointF(40 * fit, 0)).toPoint());
  EXPECT_LT(qGray(wall.rgb()), 60);
  const QColor paper = img.pixelColor((inView + QPointF(40 * fit, -60 * fit)).toPoint());
  EXPECT_GT(qGray(paper.rgb()), 200);
  // Nothing of the switched-off text where it stands; the shown one is there.
  auto inkIn = [&](QVTextLayer* t) {
    const QRectF box = t->mapRectToScene(t->boundingRect());
    const QPoint at = pv->viewport()->mapTo(vc(), pv->mapFromScene(box.topLeft()));
    int ink = 0;
    for (int y = 0; y < int(box.height()); ++y)
      for (int x = 0; x < int(box.width()); ++x)
        if (img.valid(at + QPoint(x, y)) && qGray(img.pixel(at + QPoint(x, y))) < 200) ++ink;
    return ink;
  };
  EXPECT_EQ(inkIn(secret), 0);
  QVTextLayer* shown = nullptr;
  for (const auto& l : vc()->canvas()->sublayers())
    if (auto* t = dynamic_cast<QVTextLayer*>(l.get()); t && t->text() == "Doorway") shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(inkIn(shown), 20);
  messages();
}

TEST_F(Export, AFailedSnapshotSendsNothingAndSaysSo) {
  // Temp is a file: the snapshot cannot be stored.
  const QString temp = QVHelper::instance()->pathTemp();
  files::remove(temp);
  ASSERT_TRUE(files::writeAtomic(temp, "in the way"));
  QVExportVC* e = openExport();
  server->clear();
  e->startExport(1, true);
  top()->clickButton(1);
  waitForTheExport();
  EXPECT_TRUE(server->received().isEmpty());
  EXPECT_EQ(transfer()->connectionAlertsShown(), 1);
  files::remove(temp);
  files::makePath(temp);
  messages();
}

TEST_F(Export, TheMailCarriesSubjectBodyAndEachAttachment) {
  addPhoto("Floor 1_2_1.jpg", true);
  QVExportVC* e = openExport();
  e->startExport(3, true);
  top()->clickButton(3);
  top()->clickButton(2);
  ASSERT_TRUE(waitFor([&] { return QFile::exists(mailLog()); }));
  settle();
  QFile f(mailLog());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList args = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(args.size(), 10) << args.join("|").toStdString();
  EXPECT_EQ(args.mid(0, 5), (QStringList{"--utf8", "--subject", "Drawing export", "--body",
                                         "Attached are the files exported from Pelko Zezare."}));
  EXPECT_EQ(args[5], "--attach");
  EXPECT_EQ(args[7], "--attach");
  EXPECT_EQ(QFileInfo(args[6]).fileName(), "Pelko_Floor 1-2.pdf");
  EXPECT_EQ(QFileInfo(args[8]).fileName(), "Floor 1_2_1.jpg");
  // Both lie in one fresh folder below Temp.
  EXPECT_EQ(QFileInfo(args[6]).path(), QFileInfo(args[8]).path());
  EXPECT_EQ(QFileInfo(QFileInfo(args[6]).path()).path(), QVHelper::instance()->pathTemp());
  EXPECT_EQ(args[9], "--end--");
  messages();
}

// On the phone the export screen is pushed, and the snapshot is of the
// drawing screen's view there.
class ExportOnThePhone : public Export {
 protected:
  void SetUp() override {
    saved_ = device::current();
    device::setCurrent(*device::profileNamed("phone"));
    Export::SetUp();
  }
  void TearDown() override {
    Export::TearDown();
    device::setCurrent(saved_);
  }
  device::Profile saved_;
};

TEST_F(ExportOnThePhone, TheScreenIsPushedAndTheSnapshotHasThePhonesView) {
  ASSERT_TRUE(QVHelper::instance()->isIPhone());
  QVExportVC* e = openExport();
  ASSERT_NE(e, nullptr);
  ASSERT_NE(vc()->navigationStack(), nullptr);
  EXPECT_EQ(vc()->navigationStack()->topScreen(), e);
  ASSERT_EQ(e->leftBarItems().size(), 1);
  EXPECT_EQ(e->leftBarItems()[0]->text(), "Back");
  server->clear();
  e->startExport(1, true);
  top()->clickButton(1);
  waitForTheExport();
  const QString out = uploads() + "/Floor 1-2.pdf";
  ASSERT_TRUE(QFile::exists(out)) << server->received().join(";").toStdString();
  const QString info = run("pdfinfo", {out});
  EXPECT_TRUE(info.contains(
      QRegularExpression(QStringLiteral("Page size:\\s+%1 x %2 pts").arg(vc()->width()).arg(vc()->height()))))
      << info.toStdString();
  EXPECT_TRUE(run("pdftotext", {out, "-"}).contains("Ground floor plan 2"));
  // Its close button pops it.
  e->leftBarItems()[0]->click();
  settle();
  EXPECT_EQ(vc()->navigationStack()->topScreen(), vc());
  messages();
}

}  // namespace
