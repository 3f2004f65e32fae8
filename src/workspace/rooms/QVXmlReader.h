#pragma once
// The rooms file of a drawing: a building-information file in the FI2xml
// vocabulary beside the drawing, read line by line (not as general XML) into
// rooms with their areas and outline polygons. The file is UTF-16 text whose
// lines end in CR LF; whole lines are matched against the start and end lines
// of the elements the reader knows.

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

// One area of a room, as written in the file.
struct QVAreaInfo {
  QString areaValue{""};
  QString areaEnhet{""};
  QString areaClass{""};  // compared exactly
};

// The areas of one room, in file order.
struct QVAreaInfos {
  std::vector<std::shared_ptr<QVAreaInfo>> areas;
};

// One outline of a room.
struct QVPolygon {
  // Corner points in file order, in the file's own units (single precision).
  std::vector<QPointF> pointsArray;
  // A fresh record carrying the outline's class; the linking may replace it
  // by the room's area of that class (the two then share one record).
  std::shared_ptr<QVAreaInfo> areaInfo = std::make_shared<QVAreaInfo>();
  QString roomNo{"0"};
  QString roomName{""};
  QColor color{Qt::transparent};  // given by the overlay
};

// One room.
struct QVPolygonGroup {
  QString roomNo{""};
  QString roomName{""};
  std::vector<std::shared_ptr<QVPolygon>> polygons;
  std::shared_ptr<QVAreaInfos> areaInfos;  // none until the areas are read
};

// The whole file.
struct QVPolygonGroups {
  std::vector<std::shared_ptr<QVPolygonGroup>> groups;
};

class QVXmlReader {
 public:
  // Lines are views into the decoded text the read keeps alive; a block of
  // lines is always a run of its list's lines.
  using Lines = std::vector<QStringView>;
  using LineSpan = std::span<const QStringView>;

  // Files above this size are not read (they give no rooms).
  static constexpr qint64 kMaxFileSize = 64ll * 1024 * 1024;

  static QVXmlReader initWithValues() { return QVXmlReader(); }

  // Never fails: a missing, unreadable or too large file gives no rooms.
  QVPolygonGroups readXmlInfo(const QString& path) const;
  // The same from the file's bytes (also the entry of the fuzz harness);
  // more than maxSize bytes give no rooms.
  static QVPolygonGroups readXmlInfoFromData(const QByteArray& bytes, qint64 maxSize = kMaxFileSize);
  // UTF-16 by its byte-order mark, little-endian without one.
  static QString decode(const QByteArray& bytes);
  // Cut at every CR LF pair, and nowhere else.
  static Lines splitLines(QStringView text);

  // The steps of a read.
  static std::shared_ptr<QVPolygonGroup> getGroupContents(LineSpan roomLines);
  static void addAreasToGroup(LineSpan roomLines, QVPolygonGroup& polygonGroup);
  static void addPolygonsToGroup(LineSpan roomLines, QVPolygonGroup& polygonGroup);
  static void mapGroupWiseAreasWithPolygons(QVPolygonGroups& groups);

  // Line rules; element names carry their namespace prefix.
  static bool isStartNode(QStringView line, QStringView node);
  static bool isEndNode(QStringView line, QStringView node);
  static QString getValueOfElement(QStringView line, QStringView elementNode);
  static Lines getSingleNodeContent(LineSpan lines, QStringView startNode, QStringView endNode, bool isTrim);
  static std::vector<Lines> getMultiNodesContents(LineSpan lines, QStringView startNode, QStringView endNode,
                                                  QStringView extremeEndNode);

 private:
  // The same rules without copying: the runs of the given lines.
  static LineSpan singleBlock(LineSpan lines, QStringView startNode, QStringView endNode);
  static std::vector<LineSpan> blocks(LineSpan lines, QStringView startNode, QStringView endNode,
                                      QStringView extremeEndNode);
  static QVPolygonGroups readLines(Lines lines);
};
