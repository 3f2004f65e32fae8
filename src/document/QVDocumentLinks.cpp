/*
 * Holds two program-wide hooks as function-local statics, handed out by reference so they can be
 * assigned; overlay() and canvasToExportView() look them up at each call.
 */
#include "document/QVDocumentLinks.h"

std::function<QVSelectionOverlay*()>& QVDocumentLinks::overlayProvider() {
  static std::function<QVSelectionOverlay*()> f;
  return f;
}

QVSelectionOverlay* QVDocumentLinks::overlay() {
  auto& f = overlayProvider();
  return f ? f() : nullptr;
}

std::function<QPointF(QPointF)>& QVDocumentLinks::canvasToExportViewMapper() {
  static std::function<QPointF(QPointF)> f;
  return f;
}

QPointF QVDocumentLinks::canvasToExportView(QPointF p) {
  auto& f = canvasToExportViewMapper();
  return f ? f(p) : p;
}
