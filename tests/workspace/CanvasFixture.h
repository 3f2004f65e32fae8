#pragma once
// A bare drawing page for the canvas and its commands: the drawing screen's
// state, the commands, a canvas of 768 x 1024 canvas units at zoom 1 in a
// scene (scene points are the touches' points), the selection overlay and
// the colour panel.

#include <QGraphicsScene>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "support/FreshContext.h"
#include "support/Input.h"
#include "support/ScreenStandIn.h"
#include "context/QVHelper.h"
#include "workspace/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVObjectsContext.h"
#include "document/QVShapeLayer.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Device.h"
#include "platform/ui/Alert.h"
#include "workspace/QVColorPickerVC.h"
#include "workspace/QVPdfContainerVCCommands.h"
#include "workspace/QVPdfObjectsView.h"

class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDevice_ = device::current();
    device::setCurrent(*device::profileNamed("tablet"));
    device::setOrientation(1);
    testsupport::freshContext();
    // The page-size rule of an A4 page.
    QVHelper::instance()->settings()->setTextFontSize(15);
    testsupport::dismissAlerts();
    state = std::make_shared<QVPdfContainerState>();
    QVPdfContainerState::setInstance(state);
    screenView = std::make_unique<QWidget>();
    screenView->resize(768, 1024);
    commands = std::make_unique<QVPdfContainerVCCommands>(state, &screen);
    canvas = QVPdfObjectsView::initWithFrame(QRectF(0, 0, 768, 1024));
    canvas->setCommands(commands.get());
    canvas->initializeOthers();
    scene.addItem(canvas->layer());
    overlay = QVSubSymbolsLayer::initWithSubSymbols(state->objects());
    canvas->layer()->addSublayer(overlay);
    commands->setSubSymbolsLayer(overlay);
    colorPicker = QVColorPickerVC::newInstance(screenView.get());
    colorPicker->setCommands(commands.get());
    screen.picker = colorPicker;
    screen.canvasView = canvas.get();
    screen.view = screenView.get();
    canvas->setUserInteractionEnabled(true);
  }

  void TearDown() override {
    testsupport::dismissAlerts();
    canvas->layer()->detachFromScene();
    canvas.reset();
    commands.reset();
    screenView.reset();
    testsupport::freshContext();
    device::setCurrent(savedDevice_);
  }

  QVSettings* settings() const { return QVHelper::instance()->settings(); }
  gesture::GestureHost* host() const { return canvas->gestureHost(); }

  // One finger at canvas points, mapped to scene points at the present zoom.
  testsupport::Finger finger{[this] { return host(); },
                             [this](QPointF p) { return canvas->layer()->sceneTransform().map(p); }};

  // The objects on the page, bottom first.
  std::vector<Layer*> objects() const {
    std::vector<Layer*> out;
    for (const auto& s : canvas->layer()->sublayers())
      if (QVAnnotationLayer::isPelkoLayer(s.get())) out.push_back(s.get());
    return out;
  }
  template <class T>
  std::vector<T*> objectsOf() const {
    std::vector<T*> out;
    for (Layer* l : objects())
      if (auto* t = dynamic_cast<T*>(l)) out.push_back(t);
    return out;
  }

  // A shape put straight on the page.
  std::shared_ptr<QVShapeLayer> addRect(const QRectF& r, int type) {
    Path p;
    p.moveTo(r.topLeft());
    p.lineTo(r.topRight());
    p.lineTo(r.bottomRight());
    p.lineTo(r.bottomLeft());
    p.close();
    auto s = QVShapeLayer::initWithPath(state->objects(), p, type, r.center(), true);
    s->setShapeId(QVHelper::getUniqueId());
    s->updateOtherInfoWithLineWidth(2, Qt::red);
    canvas->layer()->addSublayer(s);
    return s;
  }

  static ui::Alert* topAlert() { return ui::Alert::topAlert(); }

  QVShapeLayer* drawRulerAlong(QPointF from, QPointF to) {
    commands->drawRuler();
    finger.drag({from, (from + to) / 2, to});
    return dynamic_cast<QVShapeLayer*>(state->selectedObject().get());
  }

  device::Profile savedDevice_;
  std::shared_ptr<QVPdfContainerState> state;
  std::unique_ptr<QWidget> screenView;
  // The screen the commands reach, and a photo exchange a test may hand it.
  testsupport::ScreenStandIn screen;
  testsupport::PhotoStandIn photos;
  std::unique_ptr<QVPdfContainerVCCommands> commands;
  std::unique_ptr<QVPdfObjectsView> canvas;
  QGraphicsScene scene;
  std::shared_ptr<QVSubSymbolsLayer> overlay;
  QVColorPickerVC* colorPicker = nullptr;
};
