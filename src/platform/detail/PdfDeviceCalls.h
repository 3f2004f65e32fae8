/*
 * Helpers for a custom MuPDF device that passes drawing calls on. The caller lists its functions
 * in a DeviceCalls, and setCalls writes them into the device, where MuPDF finds them for each node
 * it draws. copyPath serves such functions when they forward to a recording device, by replaying a
 * path's commands into a new path.
 */
#pragma once
// Private to the Pdf* sources: the drawing calls of a device of our own that
// stands in front of other devices, set in one go.

#include "PdfEngine.h"

namespace pdf::engine {

// Each member takes its type from the device field it fills, so a function with another signature
// does not compile. The order matters to callers that fill it by position: popClip and endGroup
// share a type, and swapping them would compile yet misroute the calls. Members left out at the
// end become null.
struct DeviceCalls {
  decltype(fz_device::fill_path) fillPath;
  decltype(fz_device::stroke_path) strokePath;
  decltype(fz_device::clip_path) clipPath;
  decltype(fz_device::clip_stroke_path) clipStrokePath;
  decltype(fz_device::fill_text) fillText;
  decltype(fz_device::stroke_text) strokeText;
  decltype(fz_device::clip_text) clipText;
  decltype(fz_device::clip_stroke_text) clipStrokeText;
  decltype(fz_device::ignore_text) ignoreText;
  decltype(fz_device::fill_shade) fillShade;
  decltype(fz_device::fill_image) fillImage;
  decltype(fz_device::fill_image_mask) fillImageMask;
  decltype(fz_device::clip_image_mask) clipImageMask;
  decltype(fz_device::pop_clip) popClip;
  decltype(fz_device::begin_mask) beginMask;
  decltype(fz_device::end_mask) endMask;
  decltype(fz_device::begin_group) beginGroup;
  decltype(fz_device::end_group) endGroup;
  decltype(fz_device::begin_tile) beginTile;
  decltype(fz_device::end_tile) endTile;
  decltype(fz_device::render_flags) renderFlags;
  decltype(fz_device::set_default_colorspaces) setDefaultColorspaces;
  decltype(fz_device::begin_layer) beginLayer;
  decltype(fz_device::end_layer) endLayer;
};

// Overwrites all these pointers, also with null, and MuPDF skips a call whose pointer is null. The
// close and drop functions are not touched.
inline void setCalls(fz_device* d, const DeviceCalls& c) {
  d->fill_path = c.fillPath;
  d->stroke_path = c.strokePath;
  d->clip_path = c.clipPath;
  d->clip_stroke_path = c.clipStrokePath;
  d->fill_text = c.fillText;
  d->stroke_text = c.strokeText;
  d->clip_text = c.clipText;
  d->clip_stroke_text = c.clipStrokeText;
  d->ignore_text = c.ignoreText;
  d->fill_shade = c.fillShade;
  d->fill_image = c.fillImage;
  d->fill_image_mask = c.fillImageMask;
  d->clip_image_mask = c.clipImageMask;
  d->pop_clip = c.popClip;
  d->begin_mask = c.beginMask;
  d->end_mask = c.endMask;
  d->begin_group = c.beginGroup;
  d->end_group = c.endGroup;
  d->begin_tile = c.beginTile;
  d->end_tile = c.endTile;
  d->render_flags = c.renderFlags;
  d->set_default_colorspaces = c.setDefaultColorspaces;
  d->begin_layer = c.beginLayer;
  d->end_layer = c.endLayer;
}

// A path of its own with the commands of `path`, for a device that records
// it again: MuPDF's list device cannot always repack a path that is packed
// already (one taken from a list). The caller drops it.
inline fz_path* copyPath(fz_context* ctx, const fz_path* path) {
  // The order is that of fz_path_walker, and a is the new path. The last four entries are optional
  // in MuPDF; giving them keeps a rectangle, for example, one command instead of separate lines.
  static const fz_path_walker walker = {
      [](fz_context* c, void* a, float x, float y) { fz_moveto(c, static_cast<fz_path*>(a), x, y); },
      [](fz_context* c, void* a, float x, float y) { fz_lineto(c, static_cast<fz_path*>(a), x, y); },
      [](fz_context* c, void* a, float x1, float y1, float x2, float y2, float x3, float y3) {
        fz_curveto(c, static_cast<fz_path*>(a), x1, y1, x2, y2, x3, y3);
      },
      [](fz_context* c, void* a) { fz_closepath(c, static_cast<fz_path*>(a)); },
      [](fz_context* c, void* a, float x1, float y1, float x2, float y2) {
        fz_quadto(c, static_cast<fz_path*>(a), x1, y1, x2, y2);
      },
      [](fz_context* c, void* a, float x2, float y2, float x3, float y3) {
        fz_curvetov(c, static_cast<fz_path*>(a), x2, y2, x3, y3);
      },
      [](fz_context* c, void* a, float x1, float y1, float x3, float y3) {
        fz_curvetoy(c, static_cast<fz_path*>(a), x1, y1, x3, y3);
      },
      [](fz_context* c, void* a, float x0, float y0, float x1, float y1) {
        fz_rectto(c, static_cast<fz_path*>(a), x0, y0, x1, y1);
      },
  };
  // Made before the try, so a failure here leaves nothing to release.
  fz_path* copy = fz_new_path(ctx);
  fz_try(ctx) { fz_walk_path(ctx, path, &walker, copy); }
  fz_catch(ctx) {
    // A failed walk leaves a partial path. It is dropped before the error goes on, so the caller
    // owns a path only after a normal return.
    fz_drop_path(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

}  // namespace pdf::engine
