// The rooms-file reader on outside bytes: any file must give rooms or none,
// in time that follows its size.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "workspace/rooms/QVXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QVPolygonGroups groups = QVXmlReader::readXmlInfoFromData(bytes);
  // Walk what was read, so a dangling view or a half-linked room shows.
  std::size_t points = 0;
  for (const auto& g : groups.groups)
    for (const auto& p : g->polygons)
      if (p) points += p->pointsArray.size();
  return points == SIZE_MAX ? 1 : 0;
}
