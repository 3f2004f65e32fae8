/*
 * Holds a group's name and shared symbol records; the factory does the sorting.
 */
#pragma once
// One group of the symbol catalogue, its symbols sorted by name
// (case-sensitive).

#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "context/QVSymbolInfo.h"

class QVSymbolGroup {
 public:
  QVSymbolGroup() = default;
  static std::shared_ptr<QVSymbolGroup> initWithDictionary(const QVariantMap& group, const QString& key);

  QString name() const { return name_; }
  void setName(const QString& v) { name_ = v; }
  const std::vector<std::shared_ptr<QVSymbolInfo>>& symbols() const { return symbols_; }
  // Takes the list in the order given without sorting it, so a caller must pass it sorted by name
  // to keep the row order.
  void setSymbols(std::vector<std::shared_ptr<QVSymbolInfo>> s) { symbols_ = std::move(s); }

 private:
  QString name_{""};
  std::vector<std::shared_ptr<QVSymbolInfo>> symbols_;
};
