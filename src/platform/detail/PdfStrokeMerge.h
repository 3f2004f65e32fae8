#pragma once
// Private to the Pdf* sources. MuPDF scan-converts each stroke over the whole
// box that bounds it, so a run of thin diagonal lines (hatching) costs the sum
// of their boxes, mostly empty pixels painted again and again. The device made
// here sits in front of a draw device and strokes such a run, drawn one after
// another with the same pen, as one path: its box is the union of theirs.
// Only opaque, undashed strokes are joined, only when the union box is no
// larger than their boxes together, and only when no pixel gets paint from
// two of them (there the union would paint it once), so the pixels are the
// same as drawn one by one.
//
// It also passes no pattern id to the target: MuPDF's draw device keeps a
// drawn pattern cell by that id (the pattern's object number) and the
// matrix without its offset, and hands it to any later region or document,
// out of phase or another document's altogether.

#include "PdfEngine.h"

namespace pdf::engine {

// A device that draws into `target`; closing it draws what it holds. The
// paths it is given must stay valid until then (a display list's do).
fz_device* newStrokeMergeDevice(fz_context* ctx, fz_device* target);

// A device that passes everything to `target` as it is, except that each
// pattern id of the run becomes an id used by no other run: a cell is kept
// within one run, as MuPDF does, but never taken from another document or
// region.
fz_device* newFreshPatternDevice(fz_context* ctx, fz_device* target);

}  // namespace pdf::engine
