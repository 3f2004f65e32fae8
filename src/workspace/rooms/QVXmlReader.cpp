#include "workspace/rooms/QVXmlReader.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QSysInfo>
#include <optional>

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

namespace {
// The usual line "<E>value</E>" with no other tag in it: the value is a run
// of the line itself, and nothing needs to be copied.
std::optional<QStringView> plainValue(QStringView line, QStringView e) {
  const qsizetype n = e.size();
  if (line.size() < 2 * n + 5 || line[0] != u'<' || line[n + 1] != u'>' || line.mid(1, n) != e) return std::nullopt;
  const QStringView tail = line.last(n + 3);
  if (tail[0] != u'<' || tail[1] != u'/' || tail.mid(2, n) != e || tail.back() != u'>') return std::nullopt;
  const QStringView middle = line.mid(n + 2, line.size() - 2 * n - 5);
  if (middle.contains(u'<')) return std::nullopt;
  return trimBlanks(middle);
}
}  // namespace

QString QVXmlReader::getValueOfElement(QStringView line, QStringView elementNode) {
  if (const auto v = plainValue(line, elementNode)) return v->toString();
  // Every start tag removed, then every end tag, then trimmed.
  const QString name = elementNode.toString();
  QString s = line.toString();
  s.remove(QLatin1Char('<') + name + QLatin1Char('>'));
  s.remove(QLatin1String("</") + name + QLatin1Char('>'));
  return trimBlanks(s).toString();
}

QVXmlReader::LineSpan QVXmlReader::singleBlock(LineSpan lines, QStringView startNode, QStringView endNode) {
  size_t from = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isEndNode(lines[i], endNode)) return from < i ? lines.subspan(from, i - from) : LineSpan();
    if (from == lines.size() && isStartNode(lines[i], startNode)) from = i;
  }
  return lines.subspan(from);
}

std::vector<QVXmlReader::LineSpan> QVXmlReader::blocks(LineSpan lines, QStringView startNode, QStringView endNode,
                                                       QStringView extremeEndNode) {
  std::vector<LineSpan> out;
  bool open = false;
  size_t from = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    if (isStartNode(line, startNode)) {
      if (!open) from = i;
      open = true;
    } else if (isEndNode(line, endNode)) {
      if (open) out.push_back(lines.subspan(from, i - from));
      open = false;
    } else if (isEndNode(line, extremeEndNode)) {
      break;  // an open block is dropped
    }
  }
  return out;
}

QVXmlReader::Lines QVXmlReader::getSingleNodeContent(LineSpan lines, QStringView startNode, QStringView endNode,
                                                     bool isTrim) {
  if (!isTrim) {
    const LineSpan b = singleBlock(lines, startNode, endNode);
    return Lines(b.begin(), b.end());
  }
  // Trimmed up to the end line only: nothing after it is looked at.
  Lines trimmed;
  for (QStringView line : lines) {
    trimmed.push_back(trimBlanks(line));
    if (isEndNode(trimmed.back(), endNode)) break;
  }
  const LineSpan b = singleBlock(trimmed, startNode, endNode);
  return Lines(b.begin(), b.end());
}

std::vector<QVXmlReader::Lines> QVXmlReader::getMultiNodesContents(LineSpan lines, QStringView startNode,
                                                                   QStringView endNode, QStringView extremeEndNode) {
  std::vector<Lines> out;
  for (LineSpan b : blocks(lines, startNode, endNode, extremeEndNode)) out.emplace_back(b.begin(), b.end());
  return out;
}

std::shared_ptr<QVPolygonGroup> QVXmlReader::getGroupContents(LineSpan roomLines) {
  auto room = std::make_shared<QVPolygonGroup>();
  for (QStringView line : singleBlock(roomLines, kIdentity, kIdentity)) {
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

void QVXmlReader::addAreasToGroup(LineSpan roomLines, QVPolygonGroup& polygonGroup) {
  auto areas = std::make_shared<QVAreaInfos>();
  const LineSpan block = singleBlock(roomLines, kAreas, kAreas);
  for (LineSpan areaLines : blocks(block, kArea, kArea, kAreas)) {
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

void QVXmlReader::addPolygonsToGroup(LineSpan roomLines, QVPolygonGroup& polygonGroup) {
  const LineSpan block = singleBlock(roomLines, kForms, kForms);
  for (LineSpan formLines : blocks(block, kForm, kForm, kForms)) {
    auto polygon = std::make_shared<QVPolygon>();
    for (QStringView line : singleBlock(formLines, kFormInfo, kFormInfo)) {
      if (isStartNode(line, kFormClass)) {
        polygon->areaInfo->areaClass = getValueOfElement(line, kFormClass);
        break;
      }
    }
    const LineSpan points = singleBlock(formLines, kPoints, kPoints);
    for (LineSpan pointLines : blocks(points, kPoint, kPoint, kPoints)) {
      for (QStringView line : pointLines) {
        if (!isStartNode(line, kCoordinates)) continue;
        QString copy;
        QStringView value;
        if (const auto v = plainValue(line, kCoordinates)) {
          value = *v;
        } else {
          copy = getValueOfElement(line, kCoordinates);
          value = copy;
        }
        // Cut at every single blank: two blanks in a row make an empty
        // second piece, which reads as 0. A point needs both coordinates; a
        // value of one piece is skipped.
        const qsizetype blank = value.indexOf(u' ');
        if (blank >= 0) {
          const QStringView rest = value.mid(blank + 1);
          const qsizetype next = rest.indexOf(u' ');
          const float x = float(num::leadingDouble(value.left(blank)));
          const float y = float(num::leadingDouble(next >= 0 ? rest.left(next) : rest));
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

QVPolygonGroups QVXmlReader::readLines(Lines lines) {
  QVPolygonGroups result;
  // Only this step trims, up to the rooms block's end line; every later
  // step works on these lines. Trimmed in place: the file may be large.
  for (QStringView& line : lines) {
    line = trimBlanks(line);
    if (isEndNode(line, kRooms)) break;
  }
  const LineSpan rooms = singleBlock(lines, kRooms, kRooms);
  for (LineSpan roomLines : blocks(rooms, kRoom, kRoom, kBuilding))
    result.groups.push_back(getGroupContents(roomLines));
  mapGroupWiseAreasWithPolygons(result);
  return result;
}

QVPolygonGroups QVXmlReader::readXmlInfoFromData(const QByteArray& bytes, qint64 maxSize) {
  if (bytes.size() > maxSize) return {};
  // Little-endian text on a little-endian machine is read where it lies
  // (a large file is not copied once more); what the records keep is
  // copied out of it.
  const bool be = bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF;
  const bool le = bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
  const char* data = bytes.constData() + (le ? 2 : 0);
  if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && !be &&
      reinterpret_cast<quintptr>(data) % alignof(char16_t) == 0) {
    const QStringView text(reinterpret_cast<const char16_t*>(data), (bytes.size() - (le ? 2 : 0)) / 2);
    return readLines(splitLines(text));
  }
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
