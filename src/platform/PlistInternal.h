#pragma once
// The pieces of the property-list reader shared by Plist.cpp, PlistBinary.cpp
// and PlistGate.cpp; nothing outside src/platform includes this.

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <optional>

namespace plist::detail {

// Nesting of dictionaries and arrays (those with content) that any reader
// accepts; a deeper document is unreadable, never handed on.
constexpr int kMaxDepth = 512;

// Values a binary document may expand to: objects can be shared, so a few
// hundred bytes could otherwise stand for billions of values. Writers share
// equal values (the same colour text, the same flags), so a real file
// expands to several times its objects; the larger of these bounds holds.
constexpr qint64 kMaxNodes = qint64(1) << 20;
constexpr qint64 kMaxNodesPerObject = 32;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kEpochOffset = 978307200;

// The binary form, "bplist00". Absent when damaged, cyclic, deeper than
// kMaxDepth or larger than the bounds above once expanded.
std::optional<QVariant> fromBinary(const char* data, qsizetype size);

// Seconds from the property-list epoch as a date, kept whole over the range
// the XML form can write (years 1 to 9999); beyond it the nearest end, and a
// NaN the epoch itself.
QDateTime dateFromSeconds(double seconds);

// The XML document as it may be handed to libplist's reader: absent when it
// is refused (a NUL byte, nesting deeper than kMaxDepth, markup the reader
// would stop at before the value is complete), else the bytes with decimal
// integers given leading zeros rewritten without them (libplist would read
// them as octal).
std::optional<QByteArray> gateXml(const QByteArray& data);

}  // namespace plist::detail
