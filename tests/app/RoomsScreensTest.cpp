// The rooms overlay in the drawing screen (debug mode), the legend and the
// room information screens.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <gtest/gtest.h>

#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVLocalizationSystem.h"
#include "context/QVLoginInfo.h"
#include "workspace/QVPdfContainerState.h"
#include "document/QVShapeLayer.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationStack.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "context/QVScreenFactory.h"
#include "document/QVPdfDataFile.h"
#include "document/QVPlistPdfLayers.h"
#include "screens/QVApp.h"
#include "support/Input.h"
#include "support/LoginRecord.h"
#include "support/FreshContext.h"
#include "support/PdfDataFixtures.h"
#include "support/PdfFixtures.h"
#include "support/TempDir.h"
#include "support/OfflineApp.h"
#include "workspace/QVBottomBarManager.h"
#include "workspace/QVPDFScrollView.h"
#include "workspace/QVPdfContainerVC.h"
#include "workspace/QVPdfObjectsView.h"
#include "workspace/rooms/QVLegendVC.h"
#include "workspace/rooms/QVPolygonInfoVC.h"
#include "workspace/rooms/QVRoomsOverlay.h"
#include "workspace/rooms/QVXmlReader.h"
#include "workspace/rooms/RoomsFixtures.h"

namespace {

class RoomsScreens : public ::testing::Test {
 protected:
  // Takes things down from the outside in: alerts and popovers while the screen still exists, then
  // the window's root screen, then the app. The check on vc covers a start() that stopped at an
  // ASSERT before making the screen. The device goes back to a tablet in orientation 1 because the
  // phone test changes both.
  void TearDown() override {
    testsupport::dismissAlerts();
    if (vc) vc->releasePopoverControllers();
    if (ui::Window::exists()) ui::Window::instance()->setRootScreen(nullptr);
    app.reset();
    vc = nullptr;
    // Carries out pending deleteLater() calls now, before the storage root and the context are
    // replaced beneath the objects concerned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pdfdata::forgetCachedFiles();
    QVHelper::setStorageRoot(QString());
    testsupport::freshContext();
    qunsetenv("PELKO_SERVER_URL");
    device::setCurrent(*device::profileNamed("tablet"));
    device::setOrientation(1);
  }

  void start(const char* profile) {
    app = testsupport::startOfflineApp(dir.path(), profile);
    QVHelper* h = QVHelper::instance();
    testsupport::logIn();
    h->setDeviceTypeAndIsValid();
    h->setIsIPhone(device::current().phone);
    h->setIsDebugMode(true);
    for (const QString& d : {a, b}) ASSERT_TRUE(testsupport::writeDrawnPdf(d, {QSizeF(1190, 842)}));
    using roomsfx::squareRoom;
    // Office carries an area text and bath has none. The lower-case name is deliberate: a plain
    // byte comparison would sort "Office" before "bath", while the tests expect "bath" first.
    ASSERT_TRUE(roomsfx::write(dir.file("A.xml"), roomsfx::encode(roomsfx::building(
                                                      squareRoom("1", "Office", 2000, -4000, 3000, "12.96") +
                                                      squareRoom("2", "bath", 6000, -4000, 3000)))));
    // One room more than A and in unsorted order, so that a legend still showing A's rows differs
    // in both count and text.
    ASSERT_TRUE(roomsfx::write(dir.file("B.xml"), roomsfx::encode(roomsfx::building(
                                                      squareRoom("7", "Lab", 2000, -4000, 3000) +
                                                      squareRoom("8", "Archive", 6000, -4000, 3000) +
                                                      squareRoom("9", "Cellar", 9000, -4000, 3000)))));
    // A's stored objects: five on page 1.
    testsupport::installPdfDataFixture("paged-1-3.plist", h->pathPdfDataPlists(), "A.plist");
    // The plist has just been put on disk directly, so anything cached for that path has to go
    // before the screen reads it.
    pdfdata::forgetCachedFiles();
    vc = qobject_cast<QVPdfContainerVC*>(QVScreenFactory::newInstance(QVScreenFactory::PdfContainerScreen));
    QObject::connect(vc, &QVPdfContainerVC::drawingDataWanted, vc, [this] { log << "download"; });
    stack = testsupport::showInWindow(vc);
    // Drops whatever showing the screen may have logged; from here an entry stands for a download
    // asked for by the test's own steps.
    log.clear();
  }

  // Picks the shapes that came from the rooms XML, in canvas order. With A open, index 0 is
  // therefore Office, the first room in its file.
  std::vector<std::shared_ptr<QVShapeLayer>> roomsAreas() const {
    std::vector<std::shared_ptr<QVShapeLayer>> out;
    for (const auto& l : vc->canvas()->sublayers())
      if (auto s = std::dynamic_pointer_cast<QVShapeLayer>(l); s && s->isPlacedFromXml()) out.push_back(s);
    return out;
  }
  // Takes direct children only, so labels nested deeper don't count as rows. The texts come in
  // child order, which lets callers check the sorting as well.
  static QStringList rowTexts(QWidget* parent) {
    QStringList out;
    for (QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) out << l->text();
    return out;
  }

  // Must stay the first member: a and b are initialised from it, and members are initialised in
  // the order of declaration.
  testsupport::TempDir dir;
  QString a = dir.file("A.pdf"), b = dir.file("B.pdf");
  std::unique_ptr<QVApp> app;
  QVPdfContainerVC* vc = nullptr;
  // A QPointer, so it turns null by itself when the stack is destroyed during TearDown.
  QPointer<ui::NavigationStack> stack;
  QStringList log;
};

TEST_F(RoomsScreens, DebugOpeningDrawsTheRoomsAndKeepsTheStoredObjects) {
  start("tablet");
  vc->openFile(a, 1, true, true);
  // The stored objects are loaded as well, so no save can drop them.
  EXPECT_TRUE(log.isEmpty()) << "no download in debug mode";
  int stored = 0;
  for (const auto& l : vc->canvas()->sublayers()) {
    auto shape = std::dynamic_pointer_cast<QVShapeLayer>(l);
    // Room areas are left out by their XML origin. A layer that is no shape gives a null pointer
    // here and is judged by isPelkoLayer alone.
    if (QVPlistPdfLayers::isPelkoLayer(l.get()) && !(shape && shape->isPlacedFromXml())) ++stored;
  }
  EXPECT_EQ(stored, 5);
  ASSERT_EQ(roomsAreas().size(), 2u);
  EXPECT_EQ(QVHelper::instance()->uniqueRoomNamesArray(), (QStringList{"bath", "Office"}));
  EXPECT_TRUE(vc->roomsOverlay()->hasRoomsFile());
  QToolButton* legend = vc->bottomBarManager()->button(QVBottomBarManager::Legend);
  QToolButton* adjust = vc->bottomBarManager()->button(QVBottomBarManager::AdjustPolygons);
  ASSERT_TRUE(legend && adjust);
  // isVisibleTo asks whether the button would show if the window did, so the check doesn't depend
  // on the window being on screen.
  EXPECT_TRUE(legend->isVisibleTo(vc->window()));
  EXPECT_TRUE(adjust->isVisibleTo(vc->window()));

  // Without debug mode the server is asked and no rooms are drawn.
  QVHelper::instance()->setIsDebugMode(false);
  log.clear();
  vc->openFile(b, 1, true, true);
  EXPECT_EQ(log, QStringList{"download"});
  // B.xml does lie beside B.pdf, so it is the mode that keeps rooms away. The check also shows
  // that A's two areas have left the canvas.
  EXPECT_TRUE(roomsAreas().empty());
}

TEST_F(RoomsScreens, TabletLegendIsKeptAndShowsTheRoomsOfTheDrawingOpen) {
  start("tablet");
  vc->openFile(a, 1, true, true);
  vc->btnLegend_click();
  ui::Popover* pop = vc->popControllerLegend();
  ASSERT_NE(pop, nullptr);
  EXPECT_TRUE(pop->isPopoverVisible());
  // The popover holds a navigation stack, and the legend is that stack's root screen.
  auto* legend = qobject_cast<QVLegendVC*>(qobject_cast<ui::NavigationStack*>(pop->contentScreen())->rootScreen());
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(rowTexts(legend), (QStringList{"bath", "Office"}));
  // Two rows at 26 each give 52; B's three rows give 78 further down.
  EXPECT_EQ(legend->getViewContentSize(), QSizeF(768 / 2.5, 52));
  EXPECT_EQ(legend->title(), tr5("10016"));
  ASSERT_EQ(legend->rightBarItems().size(), 1);
  legend->rightBarItems()[0]->click();
  EXPECT_FALSE(pop->isPopoverVisible());

  vc->openFile(b, 1, true, true);
  vc->btnLegend_click();
  // Popover and legend are reused, not rebuilt: the rows below are read through the pointer taken
  // while A was open, so the second click must have refilled the same screen.
  EXPECT_EQ(vc->popControllerLegend(), pop);
  EXPECT_EQ(rowTexts(legend), (QStringList{"Archive", "Cellar", "Lab"}));
  EXPECT_EQ(legend->getViewContentSize().height(), 78);
  // The rows fit under the stack's bar.
  const int bar = legend->navigationStack()->navigationBar()->minimumHeight();
  EXPECT_GT(bar, 20);
  // The popover adds the bar's height to the rows, and the width 768 / 2.5 = 307.2 becomes 307 in
  // whole pixels.
  EXPECT_EQ(pop->popoverContentSize(), QSize(307, 78 + bar));
}

TEST_F(RoomsScreens, TheFormMarkerOfASelectedRoomOpensItsInformation) {
  start("tablet");
  vc->openFile(a, 1, true, true);
  const auto office = roomsAreas()[0];
  QVPdfContainerState* st = vc->state();
  // Sets the selection directly in the shared state instead of simulating a tap; the highlight
  // command then brings up the marker for it.
  st->setSelectedObject(office);
  st->setSelectedObjectType(SELECTED_OBJECT_SHAPE);
  vc->commands().highlightSelectedGeometry();
  QVGotoFormLayer* marker = vc->subSymbolsLayer()->gotoFormLayer();
  ASSERT_FALSE(marker->isHidden());
  // The marker's centre in the coordinates of the canvas layer's parent.
  Layer* canvas = vc->canvas();
  // Two steps: from the marker's own coordinates to the canvas, then from the canvas to its
  // parent, the system in which the hit test takes its point.
  const QPointF centre = canvas->mapToParent(marker->convertPointTo(marker->bounds().center(), canvas));
  vc->objectsView()->lockDeleteHiliteUnhilite(centre);
  ASSERT_EQ(stack->screens().size(), 2);
  auto* info = qobject_cast<QVPolygonInfoVC*>(stack->topScreen());
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(marker->isHidden());
  EXPECT_EQ(info->title(), tr5("01700"));
  EXPECT_EQ(info->lblRoomNo()->text(), tr5("01701"));
  EXPECT_EQ(info->txtRoomNoValue()->text(), "1");
  EXPECT_EQ(info->txtRoomNameValue()->text(), "Office");
  // The file says 12.96; the screen shows it rounded to one decimal.
  EXPECT_EQ(info->txtAreaValue()->text(), "13.0");
  EXPECT_FALSE(info->txtAreaValue()->isEnabled());
  EXPECT_EQ(st->selectedObject(), office);  // the selection stays
  ASSERT_EQ(info->leftBarItems().size(), 1);
  info->leftBarItems()[0]->click();
  EXPECT_EQ(stack->topScreen(), vc);
}

TEST_F(RoomsScreens, PhoneLegendScrollSizes) {
  start("phone");
  QStringList names;
  for (int i = 0; i < 10; ++i) names << QString("Room %1").arg(i);
  // The names are put straight into the helper, so this test needs no open drawing. Ten of them
  // make the content height 450, or 45 per name.
  QVHelper::instance()->setUniqueRoomNamesArray(names);
  QVLegendVC* legend = QVLegendVC::newInstance();
  legend->loadViewIfNeeded();
  legend->dispatchWillAppear(false);
  ASSERT_TRUE(legend->svwScrollView());
  // QScrollArea makes the widget it scrolls a child of its viewport, so this proves the legend
  // view really scrolls.
  EXPECT_EQ(legend->viwLegend()->parentWidget(), legend->svwScrollView()->viewport());
  EXPECT_EQ(legend->viwLegend()->height(), 450);
  EXPECT_EQ(rowTexts(legend->viwLegend()).size(), 10);
  auto* swatch = legend->viwLegend()->findChild<QWidget*>("legendColor2");
  auto* label = legend->viwLegend()->findChild<QLabel*>("legendText2");
  ASSERT_TRUE(swatch && label);
  EXPECT_EQ(swatch->geometry(), QRect(30, 65, 30, 12));
  EXPECT_EQ(label->geometry().topLeft(), QPoint(80, 65));
  // The colour depends on the whole name list as well as on the name, so both lookups must use the
  // same list.
  EXPECT_EQ(swatch->palette().color(QPalette::Window), QVRoomsOverlay::getColor(names, names[2]));
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QVRoomsOverlay::getColor(names, names[2]));
  ASSERT_EQ(legend->leftBarItems().size(), 1);
  EXPECT_EQ(legend->leftBarItems()[0]->text(), tr5("10013"));
  device::setOrientation(3);
  // The argument is the orientation being left, so the device has to report the new one before the
  // call. The height then grows to 600, or 60 per name.
  legend->didRotateFromInterfaceOrientation(1);
  EXPECT_EQ(legend->viwLegend()->height(), 600);
  // This legend was never put on a stack or in a window, so the test deletes it itself.
  delete legend;

  QVHelper::instance()->setUniqueRoomNamesArray({});
  QVLegendVC* empty = QVLegendVC::newInstance();
  empty->loadViewIfNeeded();
  // Without names the legend still loads, with height 0 and no labels.
  EXPECT_EQ(empty->getViewContentSize().height(), 0);
  EXPECT_TRUE(rowTexts(empty->viwLegend()).isEmpty());
  delete empty;
}

// Needs no app or fixture. The room is written as "3" and "Store" but without an area, and its
// only polygon is a two-point line; the screen then shows the defaults "0", an empty name and
// "0.0".
TEST(RoomInformation, ARoomWithoutAreasAndTheAreaText) {
  const QVPolygonGroups rooms = QVXmlReader::readXmlInfoFromData(
      roomsfx::encode(roomsfx::building(roomsfx::room("3", "Store", {}, {{"NTA", {"0 0", "10 0"}}}))));
  ASSERT_EQ(rooms.groups.size(), 1u);
  QVPolygonInfoVC* info = QVPolygonInfoVC::newInstance();
  info->loadViewIfNeeded();
  info->showSelectedPolygonInfo(rooms.groups[0]->polygons[0].get());
  EXPECT_EQ(info->txtRoomNoValue()->text(), "0");
  EXPECT_EQ(info->txtRoomNameValue()->text(), "");
  EXPECT_EQ(info->txtAreaValue()->text(), "0.0");
  delete info;

  // Reading stops at the first character that doesn't fit a number: "12,5" gives 12 and " 3.25 m2"
  // gives 3.25, while "abc" and an empty text give 0. One decimal is kept: 3.25 is an exact tie in
  // binary and goes to the even 3.2, whereas 0.05 is stored slightly above its value and becomes
  // 0.1.
  const std::pair<const char*, const char*> table[] = {
      {"12.34", "12.3"}, {"12.96", "13.0"}, {"12.04", "12.0"}, {"7", "7.0"}, {"", "0.0"},
      {"12,5", "12.0"},  {"abc", "0.0"},    {"0.05", "0.1"},   {" 3.25 m2", "3.2"},
  };
  for (const auto& [in, out] : table) EXPECT_EQ(QVPolygonInfoVC::getRoundedAreaValue(in), out) << in;
}

}  // namespace
