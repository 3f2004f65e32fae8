#pragma once
// A fresh application context for the annotation object tests: a logged-in
// user in a temporary store, a tablet, the drawing screen's default state, a
// selection overlay and a canvas layer plugged in.
#include <memory>

#include "support/FreshContext.h"
#include "context/QVFolderInfo.h"
#include "context/QVHelper.h"
#include "context/QVPdfContainerState.h"
#include "context/QVSettings.h"
#include "document/QVObjectsContext.h"
#include "document/QVPdfDataFile.h"
#include "document/QVSubSymbolsLayer.h"
#include "platform/Device.h"
#include "support/TempDir.h"

namespace testsupport {

class ObjectsTestContext {
 public:
  explicit ObjectsTestContext(const QString& drawingBaseName = QStringLiteral("Plan")) {
    device::setCurrent(*device::profileNamed(QStringLiteral("tablet")));
    QVHelper::setStorageRoot(dir_.path());
    testsupport::freshContext();
    QVHelper* h = QVHelper::instance();
    h->setIsIPhone(false);
    h->readLoginInfo(QVariantMap{{QStringLiteral("LoginInfo"),
                                  QVariantMap{{QStringLiteral("LoggedIn"), true},
                                              {QStringLiteral("Application"), QStringLiteral("Sorel")},
                                              {QStringLiteral("UserID"), QStringLiteral("u1")}}}});
    if (h->currentfolderInfo()) h->currentfolderInfo()->setCurrentPdfNameWithOutPathAndExtension(drawingBaseName);
    QVPdfContainerState::setInstance(std::make_shared<QVPdfContainerState>());
    canvas = std::make_shared<Layer>();
    canvas->setAnchorPoint(QPointF(0, 0));
    canvas->setBounds(QRectF(0, 0, 1000, 1000));
    overlay = QVSubSymbolsLayer::initWithSubSymbols();
    canvas->addSublayer(overlay);
    objctx::links().canvasLayer = canvas.get();
    objctx::links().subSymbolsLayer = overlay.get();
  }
  ~ObjectsTestContext() {
    pdfdata::flush();  // no save of this test may land after its folder is gone
    objctx::links() = objctx::Links();
    testsupport::freshContext();
    QVHelper::setStorageRoot(QString());
  }
  ObjectsTestContext(const ObjectsTestContext&) = delete;
  ObjectsTestContext& operator=(const ObjectsTestContext&) = delete;

  QVHelper* helper() const { return QVHelper::instance(); }
  QVSettings* settings() const { return QVHelper::instance()->settings(); }
  QVPdfContainerState* state() const { return QVPdfContainerState::instance(); }
  QString file(const QString& name) const { return dir_.file(name); }

  std::shared_ptr<Layer> canvas;
  std::shared_ptr<QVSubSymbolsLayer> overlay;

 private:
  TempDir dir_;
};

}  // namespace testsupport
