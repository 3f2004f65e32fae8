#include "workspace/QVPdfContainerState.h"

#include "document/QVObjectsContext.h"

namespace {
std::shared_ptr<QVPdfContainerState>& current() {
  static std::shared_ptr<QVPdfContainerState> s = std::make_shared<QVPdfContainerState>();
  return s;
}
}  // namespace

QVPdfContainerState* QVPdfContainerState::instance() {
  // The objects read the drawing values through the canvas links; links
  // cleared since (a closed canvas, a test's teardown) get them back here.
  QVPdfContainerState* s = current().get();
  objctx::links().drawing = s;
  return s;
}

void QVPdfContainerState::setInstance(std::shared_ptr<QVPdfContainerState> state) {
  current() = state ? std::move(state) : std::make_shared<QVPdfContainerState>();
  objctx::links().drawing = current().get();
}
