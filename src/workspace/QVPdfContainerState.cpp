/*
 * Holds one shared state, made on first use and replaced whole; a pointer from instance() may
 * dangle after setInstance unless its state is owned elsewhere.
 */
#include "workspace/QVPdfContainerState.h"

#include "workspace/QVHelperDrawingSettings.h"

namespace {
std::shared_ptr<QVPdfContainerState>& current() {
  static std::shared_ptr<QVPdfContainerState> s = std::make_shared<QVPdfContainerState>();
  return s;
}
}  // namespace

QVPdfContainerState::QVPdfContainerState() : objects_(this, QVHelperDrawingSettings::shared()) {}

QVPdfContainerState* QVPdfContainerState::instance() { return current().get(); }

void QVPdfContainerState::setInstance(std::shared_ptr<QVPdfContainerState> state) {
  // Null installs a fresh default, so instance() never gives null.
  current() = state ? std::move(state) : std::make_shared<QVPdfContainerState>();
}
