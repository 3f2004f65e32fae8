#pragma once
// The company's symbol catalogue from the login reply, as groups.

#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "context/QVSymbolGroup.h"

class QVSymbolAllGroups {
 public:
  QVSymbolAllGroups() = default;
  // The "PelkoSymbols" value (none gives an empty catalogue). The groups are
  // built later, by readGroupsAndSymbols.
  static std::shared_ptr<QVSymbolAllGroups> initWithDictionary(const std::optional<QVariantMap>& groups);
  void readGroupsAndSymbols();

  // Callers stay within the counts; out-of-range indices give nullptr / "" / 0.
  std::shared_ptr<QVSymbolInfo> getSymbolInfoWithIndexPath(int section, int row) const;
  std::shared_ptr<QVSymbolInfo> getSymbolInfoAtGroupIndex(int groupIndex, int rowIndex) const;
  std::shared_ptr<QVSymbolGroup> getGroupAtGroupIndex(int groupIndex) const;
  QString getGroupNameAtGroupIndex(int groupIndex) const;
  int getGroupCountAtGroupIndex(int groupIndex) const;

  const QVariantMap& groupsDictionary() const { return groupsDictionary_; }
  const std::vector<std::shared_ptr<QVSymbolGroup>>& allGroupsArray() const { return allGroupsArray_; }
  int groupsCount() const { return groupsCount_; }
  int allSymbolsCount() const { return allSymbolsCount_; }
  int nMaxCharacters() const { return nMaxCharacters_; }

 private:
  QVariantMap groupsDictionary_;
  std::vector<std::shared_ptr<QVSymbolGroup>> allGroupsArray_;
  int groupsCount_ = 0;
  int allSymbolsCount_ = 0;
  int nMaxCharacters_ = 15;
};
