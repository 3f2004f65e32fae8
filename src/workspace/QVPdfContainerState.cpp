#include "workspace/QVPdfContainerState.h"

#include "document/QVObjectsContext.h"
#include "workspace/QVHelperDrawingSettings.h"

namespace {
std::shared_ptr<QVPdfContainerState>& current() {
  static std::shared_ptr<QVPdfContainerState> s = std::make_shared<QVPdfContainerState>();
  return s;
}
}  // namespace

QVPdfContainerState* QVPdfContainerState::instance() {
  // The objects read the drawing values and the settings through the canvas
  // links; links cleared since (a closed canvas, a test's teardown) get them
  // back here.
  QVPdfContainerState* s = current().get();
  objctx::links().drawing = s;
  objctx::links().settings = QVHelperDrawingSettings::shared();
  return s;
}

void QVPdfContainerState::setInstance(std::shared_ptr<QVPdfContainerState> state) {
  current() = state ? std::move(state) : std::make_shared<QVPdfContainerState>();
  objctx::links().drawing = current().get();
  objctx::links().settings = QVHelperDrawingSettings::shared();
}
