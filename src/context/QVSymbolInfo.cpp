/*
 * Converts symbols between dictionary records and objects. The four record fields are stored,
 * while the file name and icon path are derived from the name in setSymbolName and are not written
 * out.
 */
#include "context/QVSymbolInfo.h"

#include <QUrl>

#include "context/QVHelper.h"
#include "platform/Plist.h"

QString QVSymbolInfo::escapeIconAddress(const QString& address) {
  // Reserved characters of an address stay; everything else outside the
  // unreserved set (blanks, non-ASCII letters, "%") is escaped.
  return QString::fromLatin1(QUrl::toPercentEncoding(address, ":/?#[]@!$&'()*+,;="));
}

std::shared_ptr<QVSymbolInfo> QVSymbolInfo::initWithDictionary(const QVariantMap& record,
                                                               bool isFromCatalogue) {
  auto s = std::make_shared<QVSymbolInfo>();
  s->symbolId_ = plist::string(record, "SymbolID", "");
  s->formIcon_ = plist::string(record, "FormIcon", "");
  if (isFromCatalogue) s->formIcon_ = escapeIconAddress(s->formIcon_);
  s->formURL_ = plist::string(record, "FormURL", "");
  // Goes through the setter so that the file name and path are filled as well.
  s->setSymbolName(plist::string(record, "SymbolName", ""));
  return s;
}

void QVSymbolInfo::setSymbolName(const QString& v) {
  symbolName_ = v;
  symbolNameWithExt_ = v + ".png";
  // The path is worked out now and kept, so a later change in what QVHelper returns does not reach
  // it.
  symbolPathFile_ = QVHelper::instance()->getSymbolPathFile(v);
}

QVariantMap QVSymbolInfo::getDictionary() const {
  // To read such a record back, leave isFromCatalogue false, because formIcon_ is already escaped.
  return {{"SymbolID", QVHelper::getStringIfNil(symbolId_)},
          {"SymbolName", QVHelper::getStringIfNil(symbolName_)},
          {"FormIcon", QVHelper::getStringIfNil(formIcon_)},
          {"FormURL", QVHelper::getStringIfNil(formURL_)}};
}

std::shared_ptr<QVSymbolInfo> QVSymbolInfo::clone() const { return std::make_shared<QVSymbolInfo>(*this); }
