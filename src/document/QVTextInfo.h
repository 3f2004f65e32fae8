#pragma once
// The stored form of one text object, and its record ("TextRecord") under
// "Texts" in a page record.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <optional>

class QVTextInfo {
 public:
  QString textId;
  QString textValue;
  QPointF position;  // PDF page units
  QColor color = Qt::black;
  float fontSize = 1.0f;  // canvas units
  float rotation = 0.0f;  // radians
  bool isLocked = false;
  QString textName;
  QString excelCellReference;

  static QVTextInfo initWithValues() { return QVTextInfo(); }
  static QVTextInfo initWithTextId(const QString& textId);
  // Reads a TextRecord; nothing when the record is not a dictionary or its
  // "Color" is missing or has fewer than four parts (the page's reading
  // stops there).
  static std::optional<QVTextInfo> initWithTextDictionary(const QVariant& record);
  QVariantMap getSymbolInfoDictionary() const;

  // A second form nothing stores: id, name, cell reference and position.
  static QVTextInfo initWithGeneralTextDictionary(const QVariantMap& d);
  QVariantMap getGeneralInfoDictionary() const;
};
