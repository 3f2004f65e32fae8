/*
 * Keeps the one current state object; setInstance swaps it, and a null argument installs a fresh
 * default, so instance() never returns null.
 */
#include "context/QVPdfContainerState.h"

namespace {
std::shared_ptr<QVPdfContainerState>& current() {
  static std::shared_ptr<QVPdfContainerState> s = std::make_shared<QVPdfContainerState>();
  return s;
}
}  // namespace

QVPdfContainerState* QVPdfContainerState::instance() { return current().get(); }

void QVPdfContainerState::setInstance(std::shared_ptr<QVPdfContainerState> state) {
  current() = state ? std::move(state) : std::make_shared<QVPdfContainerState>();
}
