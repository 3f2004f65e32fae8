#include "workspace/rooms/QVXmlReader.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include "platform/NumberText.h"

namespace {

// Blanks and tabs only: the reader's trimming leaves other white space.
QStringView trimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.mid(b, e - b);
}

const QStringView kRooms = u"UTRYMMEN";
const QStringView kRoom = u"UTRYMME";
const QStringView kBuilding = u"BYGGNADSVERKET";
const QStringView kIdentity = u"fib:FI2UTRYMME";
const QStringView kRoomNo = u"fib:FI2UtrymmesID";
const QStringView kRoomName = u"fib:FI2UtrymmeBeskrivning_utrymme";
const QStringView kAreas = u"AREOR";
const QStringView kArea = u"AREA";
const QStringView kAreaValue = u"fib:Fi2Area";
const QStringView kAreaUnit = u"fib:FI2AreaEnhet";
const QStringView kAreaClass = u"fib:FI2Areaklass";
const QStringView kForms = u"FORMER";
const QStringView kForm = u"FORM";
const QStringView kFormInfo = u"fib:FI2FORM";
const QStringView kFormClass = u"fib:FI2FormVarde";
const QStringView kPoints = u"ifc:points";
const QStringView kPoint = u"ifc:CartesianPoint";
const QStringView kCoordinates = u"ifc:coordinates";

}  // namespace

bool QVXmlReader::isStartNode(QStringView line, QStringView node) {
  // A prefix test: attributes may follow, and so may a longer name.
  return line.size() > node.size() && line[0] == u'<' && line.mid(1).startsWith(node);
}

bool QVXmlReader::isEndNode(QStringView line, QStringView node) {
  return line.size() == node.size() + 3 && line.startsWith(u"</") && line.mid(2, node.size()) == node &&
         line.back() == u'>';
}

QString QVXmlReader::getValueOfElement(QStringView line, QStringView elementNode) {
  QString s = line.toString();
  const QString name = elementNode.toString();
  s.remove(QLatin1Char('<') + name + QLatin1Char('>'));
  s.remove(QLatin1String("</") + name + QLatin1Char('>'));
  return trimBlanks(s).toString();
}

QVXmlReader::Lines QVXmlReader::getSingleNodeContent(const Lines& lines, QStringView startNode, QStringView endNode,
                                                     bool isTrim) {
  Lines out;
  bool open = false;
  for (QStringView line : lines) {
    if (isTrim) line = trimBlanks(line);
    if (isEndNode(line, endNode)) break;
    if (!open && isStartNode(line, startNode)) open = true;
    if (open) out.push_back(line);
  }
  return out;
}

std::vector<QVXmlReader::Lines> QVXmlReader::getMultiNodesContents(const Lines& lines, QStringView startNode,
                                                                   QStringView endNode, QStringView extremeEndNode) {
  std::vector<Lines> out;
  Lines block;
  bool open = false;
  for (QStringView line : lines) {
    if (isStartNode(line, startNode)) {
      open = true;
      block.push_back(line);
    } else if (isEndNode(line, endNode)) {
      if (open && !block.empty()) out.push_back(std::move(block));
      block = Lines();
      open = false;
    } else if (isEndNode(line, extremeEndNode)) {
      break;  // an open block is dropped
    } else if (open) {
      block.push_back(line);
    }
  }
  return out;
}

std::shared_ptr<QVPolygonGroup> QVXmlReader::getGroupContents(const Lines& roomLines) {
  auto room = std::make_shared<QVPolygonGroup>();
  for (QStringView line : getSingleNodeContent(roomLines, kIdentity, kIdentity, false)) {
    if (isStartNode(line, kRoomNo)) {
      room->roomNo = getValueOfElement(line, kRoomNo);
    } else if (isStartNode(line, kRoomName)) {
      room->roomName = getValueOfElement(line, kRoomName);
      break;
    }
  }
  addAreasToGroup(roomLines, *room);
  addPolygonsToGroup(roomLines, *room);
  return room;
}

void QVXmlReader::addAreasToGroup(const Lines& roomLines, QVPolygonGroup& polygonGroup) {
  auto areas = std::make_shared<QVAreaInfos>();
  const Lines block = getSingleNodeContent(roomLines, kAreas, kAreas, false);
  for (const Lines& areaLines : getMultiNodesContents(block, kArea, kArea, kAreas)) {
    auto area = std::make_shared<QVAreaInfo>();
    for (QStringView line : areaLines) {
      if (isStartNode(line, kAreaValue)) {
        area->areaValue = getValueOfElement(line, kAreaValue);
      } else if (isStartNode(line, kAreaUnit)) {
        area->areaEnhet = getValueOfElement(line, kAreaUnit);
      } else if (isStartNode(line, kAreaClass)) {
        area->areaClass = getValueOfElement(line, kAreaClass);
        break;
      }
    }
    areas->areas.push_back(std::move(area));
  }
  polygonGroup.areaInfos = std::move(areas);
}

void QVXmlReader::addPolygonsToGroup(const Lines& roomLines, QVPolygonGroup& polygonGroup) {
  const Lines block = getSingleNodeContent(roomLines, kForms, kForms, false);
  for (const Lines& formLines : getMultiNodesContents(block, kForm, kForm, kForms)) {
    auto polygon = std::make_shared<QVPolygon>();
    for (QStringView line : getSingleNodeContent(formLines, kFormInfo, kFormInfo, false)) {
      if (isStartNode(line, kFormClass)) {
        polygon->areaInfo->areaClass = getValueOfElement(line, kFormClass);
        break;
      }
    }
    const Lines points = getSingleNodeContent(formLines, kPoints, kPoints, false);
    for (const Lines& pointLines : getMultiNodesContents(points, kPoint, kPoint, kPoints)) {
      for (QStringView line : pointLines) {
        if (!isStartNode(line, kCoordinates)) continue;
        const QString value = getValueOfElement(line, kCoordinates);
        // Cut at every single blank: two blanks in a row make an empty
        // second piece, which reads as 0.
        const QList<QStringView> pieces = QStringView(value).split(u' ');
        // A point needs both coordinates; a value of one piece is skipped.
        if (pieces.size() >= 2) {
          const float x = float(num::leadingDouble(pieces[0]));
          const float y = float(num::leadingDouble(pieces[1]));
          polygon->pointsArray.emplace_back(x, y);
        }
        break;
      }
    }
    polygonGroup.polygons.push_back(std::move(polygon));
  }
}

void QVXmlReader::mapGroupWiseAreasWithPolygons(QVPolygonGroups& groups) {
  // Each area visits the room's outlines in order up to the first of its
  // class (all of them when there is none); every visited outline takes the
  // room's number and name, and that first one takes the area's record. The
  // same result without visiting the outlines once per area: the first
  // outline of each class is looked up, and the farthest visit is kept.
  for (const auto& room : groups.groups) {
    if (!room->areaInfos || room->polygons.empty()) continue;
    const auto& outlines = room->polygons;
    QHash<QString, qsizetype> firstOfClass;
    for (qsizetype i = 0; i < qsizetype(outlines.size()); ++i)
      if (!firstOfClass.contains(outlines[size_t(i)]->areaInfo->areaClass))
        firstOfClass.insert(outlines[size_t(i)]->areaInfo->areaClass, i);
    qsizetype reach = -1;
    for (const auto& area : room->areaInfos->areas) {
      const auto it = firstOfClass.constFind(area->areaClass);
      if (it == firstOfClass.cend()) {
        reach = qsizetype(outlines.size()) - 1;
        continue;
      }
      outlines[size_t(*it)]->areaInfo = area;
      reach = std::max(reach, *it);
    }
    for (qsizetype i = 0; i <= reach; ++i) {
      outlines[size_t(i)]->roomNo = room->roomNo;
      outlines[size_t(i)]->roomName = room->roomName;
    }
  }
}

QString QVXmlReader::decode(const QByteArray& bytes) {
  QByteArrayView data(bytes);
  QStringDecoder::Encoding encoding = QStringDecoder::Utf16LE;
  if (data.size() >= 2 && uchar(data[0]) == 0xFE && uchar(data[1]) == 0xFF) {
    encoding = QStringDecoder::Utf16BE;
    data = data.sliced(2);
  } else if (data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE) {
    data = data.sliced(2);
  }
  QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
  return decoder.decode(data);
}

QVXmlReader::Lines QVXmlReader::splitLines(QStringView text) {
  Lines lines;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(u"\r\n", from);
    if (at < 0) break;
    lines.push_back(text.mid(from, at - from));
    from = at + 2;
  }
  lines.push_back(text.mid(from));
  return lines;
}

QVPolygonGroups QVXmlReader::readLines(const Lines& lines) {
  QVPolygonGroups result;
  // Only this step trims; every later one works on these lines.
  const Lines rooms = getSingleNodeContent(lines, kRooms, kRooms, true);
  for (const Lines& roomLines : getMultiNodesContents(rooms, kRoom, kRoom, kBuilding))
    result.groups.push_back(getGroupContents(roomLines));
  mapGroupWiseAreasWithPolygons(result);
  return result;
}

QVPolygonGroups QVXmlReader::readXmlInfoFromData(const QByteArray& bytes) {
  if (bytes.size() > kMaxFileSize) return {};
  const QString text = decode(bytes);
  return readLines(splitLines(text));
}

QVPolygonGroups QVXmlReader::readXmlInfo(const QString& path) const {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  if (file.size() > kMaxFileSize) return {};
  // The size may change under us: never read past the limit.
  const QByteArray bytes = file.read(kMaxFileSize + 1);
  if (bytes.size() > kMaxFileSize) return {};
  return readXmlInfoFromData(bytes);
}
