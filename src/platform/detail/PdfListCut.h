#pragma once
// Private to the Pdf* sources: cutting pieces out of a display list. Each
// piece is a list of its own that holds the nodes of the source that touch
// its area, culled the way MuPDF culls a replay (a clip, mask or group that
// misses the area takes everything inside it along), so drawing a region of
// the area from the piece draws what the whole list would. All pieces come
// from one pass over the source.

#include <vector>

#include "PdfEngine.h"

namespace pdf::engine {

// One list per area, or null where that piece could not be made.
std::vector<fz_display_list*> cutLists(fz_context* ctx, fz_display_list* from, const std::vector<fz_rect>& areas);

}  // namespace pdf::engine
