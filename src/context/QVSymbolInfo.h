#pragma once
// One catalogue symbol: identifier, name, icon address, form address and the
// icon's file in the user's "Symbols" folder.

#include <QString>
#include <QVariantMap>
#include <memory>

class QVSymbolInfo {
 public:
  QVSymbolInfo() = default;
  static std::shared_ptr<QVSymbolInfo> initWithValues() { return std::make_shared<QVSymbolInfo>(); }
  // From a record. A catalogue record's icon address is percent-escaped
  // (UTF-8; reserved characters stay); a placed symbol's record already holds
  // the escaped form and is taken as stored.
  static std::shared_ptr<QVSymbolInfo> initWithDictionary(const QVariantMap& record,
                                                          bool isFromCatalogue = false);
  QVariantMap getDictionary() const;
  std::shared_ptr<QVSymbolInfo> clone() const;
  // The percent-escaped form of an address as the catalogue stores it.
  static QString escapeIconAddress(const QString& address);

  QString symbolId() const { return symbolId_; }
  void setSymbolId(const QString& v) { symbolId_ = v; }
  QString symbolName() const { return symbolName_; }
  // Also updates the icon's file name and path.
  void setSymbolName(const QString& v);
  QString formIcon() const { return formIcon_; }
  void setFormIcon(const QString& v) { formIcon_ = v; }
  QString formURL() const { return formURL_; }
  void setFormURL(const QString& v) { formURL_ = v; }
  QString symbolNameWithExt() const { return symbolNameWithExt_; }
  void setSymbolNameWithExt(const QString& v) { symbolNameWithExt_ = v; }
  QString symbolPathFile() const { return symbolPathFile_; }
  void setSymbolPathFile(const QString& v) { symbolPathFile_ = v; }

 private:
  QString symbolId_{""}, symbolName_{""}, formIcon_{""}, formURL_{""}, symbolNameWithExt_{""},
      symbolPathFile_{""};
};
