/*
 * Holds one handler for each listed drawing call of a MuPDF device and copies the whole set onto
 * the device's function pointers. Every field takes its type from the fz_device member it is
 * copied to, so a handler with another signature does not compile. Pointers outside the list, such
 * as close_device and drop_device, are left as they were.
 */
#pragma once
// Private to the Pdf* sources: the drawing calls of a device of our own that
// stands in front of other devices, set in one go.

#include "PdfEngine.h"

namespace pdf::engine {

// popClip, endGroup and endTile share one type, so swapping them in a positional initialiser still
// compiles. Fields left out of an initialiser are null, and MuPDF skips a call whose pointer is
// null.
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

// Overwrites every listed pointer, nulls included, so a handler set singly must be set after this
// call. A field added to the struct needs its own line here to reach the device.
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

}  // namespace pdf::engine
