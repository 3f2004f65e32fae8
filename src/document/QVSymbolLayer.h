#pragma once
// A catalogue symbol placed on the page: its icon with a numbered caption,
// carrying its own copy of the catalogue entry (icon and form stay reachable
// however the catalogue changes).

#include <QHash>
#include <QImage>
#include <QMutex>
#include <memory>
#include <optional>

#include "context/QVSymbolInfo.h"
#include "document/QVAnnotationLayer.h"
#include "document/QVMarkerLayer.h"
#include "document/QVSymbolTextLayer.h"

class QVSymbolLayer : public QVMarkerLayer, public QVAnnotationLayer {
 public:
  // initWithValues
  explicit QVSymbolLayer(QVObjectsContext& objects) : QVAnnotationLayer(objects) {}
  // Icons already read, by file, for the symbols made in one go (a page
  // load): a page holds many symbols of a few kinds. Kept no longer, so an
  // icon downloaded later is read then. The symbols of a load are made on
  // several threads, so it is locked.
  class IconsRead {
   public:
    QImage icon(const QString& path);

   private:
    QMutex lock_;
    QHash<QString, QImage> icons_;
  };
  // A new symbol at a canvas point, compensated for the current zoom.
  static std::shared_ptr<QVSymbolLayer> initWithPosition(QVObjectsContext& objects, QPointF position,
                                                         const QVSymbolInfo& symbolInfo,
                                                         const QString& symbolText,
                                                         IconsRead* icons = nullptr);
  // A symbol from its record; null when the record or one of its two parts
  // is of the wrong kind.
  static std::shared_ptr<QVSymbolLayer> initWithDictionary(QVObjectsContext& objects, const QVariant& record,
                                                           IconsRead* icons = nullptr);
  // initWithDictionary in two steps: the record's values, and the layer
  // made from them. Neither touches the canvas or the selection overlay, so
  // a page's records are made on several threads (once the context
  // singleton exists).
  struct Record {
    QPointF position;  // as stored: PDF page units
    std::shared_ptr<QVSymbolInfo> info;
    QString symbolText, symbolId;
    bool isLocked = false;
    double angle = 0;
  };
  static std::optional<Record> readRecord(const QVariant& record);
  static std::shared_ptr<QVSymbolLayer> initWithRecord(QVObjectsContext& objects, const Record& record,
                                                       IconsRead* icons = nullptr);
  QVariantMap getDictionary() const override;
  // A copy with a new id and the next caption number.
  std::shared_ptr<QVSymbolLayer> clonedSymbol() const;

  // The shared operations of annotation objects.
  Layer* layer() override { return this; }
  const Layer* layer() const override { return this; }
  QVSelectedObjectType selectedObjectType() const override { return SELECTED_OBJECT_SYMBOL; }
  QString objectId() const override { return symbolId; }
  std::shared_ptr<Layer> clonedObject() const override { return clonedSymbol(); }
  void updateObjectRotation(double angle) override { updateSymbolRotation(angle); }
  void updateForZoom() override { updateSymbolScaleToPdfScale(); }
  void highlight() override;
  void unhighlight() override;

  void addSymbolText(const QString& text);
  // The content: the entry's icon file, or nothing when it is missing.
  void setSymbolIconIsHighlighted(bool isHighlighted, IconsRead* icons = nullptr);
  void updateSymbolScale(double x) { updateMarkerScale(x); }
  void updateSymbolScaleTo(double x) { updateMarkerScaleTo(x); }
  void updateSymbolScaleToPdfScale() { updateMarkerScaleTo(currentZoom(objects())); }
  void updateSymbolRotation(double angle) { updateMarkerRotation(angle); }

  QVSymbolTextLayer* symbolTextLayer() const { return static_cast<QVSymbolTextLayer*>(captionLayer()); }

  QString symbolId;
  std::shared_ptr<QVSymbolInfo> symbolInfo;
};
