#pragma once
// Private to the Pdf* sources. MuPDF scan-converts each stroke over the whole
// box that bounds it, so a run of thin diagonal lines (hatching) costs the sum
// of their boxes, mostly empty pixels painted again and again. The device made
// here sits in front of a draw device and strokes such a run, drawn one after
// another with the same pen, as one path: its box is the union of theirs.
// Only opaque, undashed strokes are joined, and only when the union box is no
// larger than their boxes together; a pixel two of them share gets the
// coverage of their union instead of one painted over the other.

#include "PdfEngine.h"

namespace pdf::engine {

// A device that draws into `target`; closing it draws what it holds. The
// paths it is given must stay valid until then (a display list's do).
fz_device* newStrokeMergeDevice(fz_context* ctx, fz_device* target);

}  // namespace pdf::engine
