#pragma once
// Loading a drawing page's objects from the drawing's data file and writing
// them back: the short-lived holder of one load with a list per object kind,
// and the operations the drawing screen, the transfers and the settings
// screen call (they belong to the application context's role; they live here
// because they build the object layers).

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "context/QVSettings.h"
#include "document/QVCameraLayer.h"
#include "document/QVShapeLayer.h"
#include "document/QVSymbolLayer.h"
#include "document/QVTextLayer.h"

class Layer;
class QVObjectsContext;

// One list per kind, filled from a page record. initWithDictionary skips a
// record that cannot be read and puts it into `unread` (see
// QVPlistPdfLayers::unreadRecords); records with an empty id, or an id
// another object of the kind already has on the page, get a fresh one.
struct QVShapeLayerArray {
  std::vector<std::shared_ptr<QVShapeLayer>> shapeLayers;
  static QVShapeLayerArray initWithValues() { return {}; }
  static QVShapeLayerArray initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                              QVariantMap& unread);
};
struct QVCameraLayerArray {
  std::vector<std::shared_ptr<QVCameraLayer>> cameraLayers;
  static QVCameraLayerArray initWithValues() { return {}; }
  static QVCameraLayerArray initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                               QVariantMap& unread);
};
struct QVTextLayerArray {
  std::vector<std::shared_ptr<QVTextLayer>> textLayers;
  static QVTextLayerArray initWithValues() { return {}; }
  static QVTextLayerArray initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                             QVariantMap& unread);
};
struct QVSymbolLayerArray {
  std::vector<std::shared_ptr<QVSymbolLayer>> symbolLayers;
  static QVSymbolLayerArray initWithValues() { return {}; }
  static QVSymbolLayerArray initWithDictionary(QVObjectsContext& objects, const QVariantMap& page,
                                               QVariantMap& unread);
};

class QVPlistPdfLayers {
 public:
  // One load for the canvas of a context, which outlives the holder.
  explicit QVPlistPdfLayers(QVObjectsContext& objects) : objects_(&objects) {}

  float scaleToScale1FromPlist = 1.0f;
  double drawingScale = 1.0;
  QVShapeLayerArray shapeLayerArray;
  QVCameraLayerArray cameraLayerArray;
  QVTextLayerArray textLayerArray;
  QVSymbolLayerArray symbolLayerArray;
  // The page's records that could not be read, by kind key: "Shapes" a list,
  // the other kinds a dictionary by the keys they were filed under (or a
  // kind's whole value when it was no list or dictionary). They go back into
  // the file unchanged with the page.
  QVariantMap unreadRecords;
  // Whether the chosen copy was in the older layout and its reader ran (it
  // then set the scales itself).
  bool isOlderLayoutRead = false;

  // Reads the chosen copy and the open page's "General Info" into the
  // holder; the page record, or nothing (no file, no such page, the older
  // layout, which is read at once).
  std::optional<QVariantMap> updateWithCurrentPdfPlistDataWithScaleValues(int loadDataFrom);
  // Fills the four lists in the order shapes, cameras, texts, symbols; a
  // record that cannot be read is skipped and kept in unreadRecords.
  void updateWithCurrentPdfPlistDataObjects(const QVariantMap& page);

  // ---- the application context's operations, on the canvas and values of
  // the objects context given ----
  // Loads from the copy the settings choose (the local one when it exists).
  static void initObjectsWithLocalOrServerPdfPlist(QVObjectsContext& objects);
  static void loadDataFromWhere(QVObjectsContext& objects, int loadDataFrom);
  // Appends the holder's layers to the canvas and sets the two counters.
  static void addLayersToPdf(QVObjectsContext& objects, const QVPlistPdfLayers& layers);
  // The older layout, from the copy that was chosen; adds straight to the
  // canvas (symbols too, where a file holds them) and keeps unread records
  // like the paged reader.
  static void initObjectsWithVer3_0Plist(QVObjectsContext& objects, int loadDataFrom);
  // Writes the open page's objects into the local copy; whether it worked.
  // Nothing is written while no canvas is plugged in. The write itself ends
  // later: when it fails, the drawing counts as changed again and `onFailed`
  // runs (on the main thread).
  static bool writeCurrentPdfObjectsInfoToPlist(QVObjectsContext& objects,
                                                std::function<void()> onFailed = {});
  // The page record of the canvas as the writer stores it.
  static QVariantMap getCurrentPageRecord(const QVObjectsContext& objects);
  // Removes the annotation objects from the canvas, rooms-file areas
  // excepted; the file and the counters are left alone.
  static void removeAllCurrentDrawingObjects(const QVObjectsContext& objects);
  static bool isPelkoLayer(const Layer* layer);

  static QString getLocalPdfPlistWithFullPath(const QVObjectsContext& objects);
  static QString getServerPdfPlistWithFullPath(const QVObjectsContext& objects);
  static QString getServerPdfPlistWithoutPath(const QVObjectsContext& objects);

 private:
  QVObjectsContext* objects_;
};
