/*
 * Builds a group from its dictionary, skipping entries that are not dictionaries, and sorts the
 * symbols once, so a row index refers to name order.
 */
#include "context/QVSymbolGroup.h"

#include <algorithm>

std::shared_ptr<QVSymbolGroup> QVSymbolGroup::initWithDictionary(const QVariantMap& group,
                                                                 const QString& key) {
  auto g = std::make_shared<QVSymbolGroup>();
  g->name_ = key;
  for (auto it = group.constBegin(); it != group.constEnd(); ++it) {
    if (it.value().typeId() != QMetaType::QVariantMap) continue;
    // The true flag marks a catalogue record, whose icon address still needs escaping.
    g->symbols_.push_back(QVSymbolInfo::initWithDictionary(it.value().toMap(), true));
  }
  // Plain code-unit comparison: upper case before lower case.
  std::stable_sort(g->symbols_.begin(), g->symbols_.end(),
                   [](const auto& a, const auto& b) { return a->symbolName() < b->symbolName(); });
  return g;
}
