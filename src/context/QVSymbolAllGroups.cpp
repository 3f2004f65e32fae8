/*
 * Turns the raw catalogue dictionary into an indexed list of groups and answers lookups by group
 * and row. initWithDictionary merely keeps the dictionary; until readGroupsAndSymbols has run, the
 * lookups find nothing. The index methods all go through getGroupAtGroupIndex, which holds the
 * group range check.
 */
#include "context/QVSymbolAllGroups.h"

#include <algorithm>

std::shared_ptr<QVSymbolAllGroups> QVSymbolAllGroups::initWithDictionary(
    const std::optional<QVariantMap>& groups) {
  auto all = std::make_shared<QVSymbolAllGroups>();
  all->groupsDictionary_ = groups.value_or(QVariantMap());
  return all;
}

void QVSymbolAllGroups::readGroupsAndSymbols() {
  // Everything is reset first, so a repeated read does not double the groups or counts.
  allGroupsArray_.clear();
  groupsCount_ = 0;
  allSymbolsCount_ = 0;
  nMaxCharacters_ = 15;
  // QVariantMap iterates in key order, which fixes what a group index means: keys "B" and "A" give
  // "A" index 0.
  for (auto it = groupsDictionary_.constBegin(); it != groupsDictionary_.constEnd(); ++it) {
    // A value that is no dictionary still yields an empty group under its key, so it keeps its
    // place in the index.
    const QVariantMap group =
        it.value().typeId() == QMetaType::QVariantMap ? it.value().toMap() : QVariantMap();
    allGroupsArray_.push_back(QVSymbolGroup::initWithDictionary(group, it.key()));
  }
  for (const auto& g : allGroupsArray_) {
    ++groupsCount_;
    for (const auto& s : g->symbols()) {
      ++allSymbolsCount_;
      // Counts code points, not UTF-16 units, so a character stored as a surrogate pair counts
      // once. The result never falls below 15.
      nMaxCharacters_ = std::max(nMaxCharacters_, int(s->symbolName().toUcs4().size()));
    }
  }
}

std::shared_ptr<QVSymbolGroup> QVSymbolAllGroups::getGroupAtGroupIndex(int groupIndex) const {
  if (groupIndex < 0 || size_t(groupIndex) >= allGroupsArray_.size()) return nullptr;
  return allGroupsArray_[size_t(groupIndex)];
}

QString QVSymbolAllGroups::getGroupNameAtGroupIndex(int groupIndex) const {
  const auto g = getGroupAtGroupIndex(groupIndex);
  return g ? g->name() : QString("");
}

int QVSymbolAllGroups::getGroupCountAtGroupIndex(int groupIndex) const {
  const auto g = getGroupAtGroupIndex(groupIndex);
  return g ? int(g->symbols().size()) : 0;
}

std::shared_ptr<QVSymbolInfo> QVSymbolAllGroups::getSymbolInfoAtGroupIndex(int groupIndex,
                                                                            int rowIndex) const {
  const auto g = getGroupAtGroupIndex(groupIndex);
  // The sign is tested before the cast, since a negative row would turn into a huge size_t.
  if (!g || rowIndex < 0 || size_t(rowIndex) >= g->symbols().size()) return nullptr;
  return g->symbols()[size_t(rowIndex)];
}

std::shared_ptr<QVSymbolInfo> QVSymbolAllGroups::getSymbolInfoWithIndexPath(int section, int row) const {
  return getSymbolInfoAtGroupIndex(section, row);
}
