/*
 * Puts a forwarding MuPDF device in front of a target and holds back consecutive strokes of one
 * pen, so that they reach the target as a single path. strokePath compares a new stroke with the
 * held run and either appends it, or has flush draw the run and starts another. The other drawing
 * and state calls flush first and then pass on, which keeps the target's drawing order. The run
 * lives in the fields of MergeDevice, and a count of zero means nothing is held. Closing the
 * device draws the last run; dropping it only frees memory.
 */
#include "PdfStrokeMerge.h"

#include "PdfDeviceCalls.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pdf::engine {
namespace {

struct MergeDevice {
  fz_device super;
  fz_device* target;
  // A depth rather than a flag: it goes up for each open knockout group, so merging resumes only
  // when the outermost one ends.
  int noMerge;  // inside a knockout group
  std::vector<bool>* groupKnockout;

  // The run being held: strokes of one pen, not drawn yet.
  int count;
  // Borrowed from the caller, as are `stroke` and `cs`. A run of one stroke is drawn from this
  // pointer without a copy; `joined` stays null until a second stroke is accepted.
  const fz_path* first;
  fz_path* joined;
  const fz_stroke_state* stroke;
  fz_matrix ctm;
  fz_colorspace* cs;
  int n;
  float color[FZ_MAX_COLORS];
  fz_color_params params;
  fz_rect box;
  // Areas of the single boxes added up, overlaps counted twice; the area of `box`, their union, is
  // weighed against it.
  double boxSum;
};

// The cast holds only while `super` is the first member of MergeDevice.
MergeDevice* self(fz_device* dev) { return reinterpret_cast<MergeDevice*>(dev); }

// An empty or inverted box counts as zero, so it cannot lower the sum with a negative product.
double area(fz_rect r) { return fz_is_empty_rect(r) ? 0.0 : double(r.x1 - r.x0) * double(r.y1 - r.y0); }

void moveTo(fz_context* ctx, void* arg, float x, float y) { fz_moveto(ctx, static_cast<fz_path*>(arg), x, y); }
void lineTo(fz_context* ctx, void* arg, float x, float y) { fz_lineto(ctx, static_cast<fz_path*>(arg), x, y); }
void curveTo(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  fz_curveto(ctx, static_cast<fz_path*>(arg), x1, y1, x2, y2, x3, y3);
}
void closePath(fz_context* ctx, void* arg) { fz_closepath(ctx, static_cast<fz_path*>(arg)); }
// The null entries are the optional callbacks: fz_walk_path then expresses quads, shortened curves
// and rectangles through the four given here.
const fz_path_walker kAppend = {moveTo, lineTo, curveTo, closePath, nullptr, nullptr, nullptr, nullptr};

// Compares by value, since equal pens may sit in different objects. Dashed pens are refused unless
// the pointers match, and strokePath lets no dashed pen get this far.
bool samePen(const fz_stroke_state* a, const fz_stroke_state* b) {
  if (a == b) return true;
  return a->start_cap == b->start_cap && a->dash_cap == b->dash_cap && a->end_cap == b->end_cap &&
         a->linejoin == b->linejoin && a->linewidth == b->linewidth && a->miterlimit == b->miterlimit &&
         a->dash_len == 0 && b->dash_len == 0;
}

// Draws the held run, if there is one, and leaves the device empty. Alpha is a constant 1 because
// strokePath holds opaque strokes only.
void flush(fz_context* ctx, MergeDevice* d) {
  if (d->count == 0) return;
  const fz_path* path = d->count == 1 ? d->first : d->joined;
  // Cleared before drawing: if the target throws, the run is already given up and a later flush
  // does not draw it again.
  d->count = 0;
  fz_try(ctx) {
    fz_stroke_path(ctx, d->target, path, d->stroke, d->ctm, d->cs, d->color, 1.0f, d->params);
  }
  // Runs on success and on error alike, so the joined path is released before the error is passed
  // on. For a run of one it is null, which fz_drop_path accepts.
  fz_always(ctx) {
    fz_drop_path(ctx, d->joined);
    d->joined = nullptr;
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void strokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  MergeDevice* const d = self(dev);
  const int n = cs ? fz_colorspace_n(ctx, cs) : 0;
  // These strokes go straight through, after the held run to keep the order. With alpha below 1 an
  // overlap of two strokes must darken, which one joined path would lose; the bound on n keeps the
  // copy into `color` within its array.
  if (d->noMerge || alpha != 1.0f || !stroke || stroke->dash_len != 0 || n > FZ_MAX_COLORS) {
    flush(ctx, d);
    fz_stroke_path(ctx, d->target, path, stroke, ctm, cs, color, alpha, params);
    return;
  }
  const fz_rect box = fz_bound_path(ctx, path, stroke, ctm);
  // The byte comparisons can only err towards a difference, as with 0.0 and -0.0, and that merely
  // ends the run early.
  if (d->count > 0 && samePen(d->stroke, stroke) && std::memcmp(&d->ctm, &ctm, sizeof ctm) == 0 && d->cs == cs &&
      std::memcmp(&d->params, &params, sizeof params) == 0 &&
      std::equal(color, color + n, d->color)) {
    // Joined only while the union's box costs no more than the boxes apart.
    const fz_rect joinedBox = fz_union_rect(d->box, box);
    // Two diagonals with 10 x 10 boxes, one shifted by 1 both ways, have an 11 x 11 union: 121
    // against 200, so they join. Shifted by 50 sideways, the union is 60 x 10: 600 against 200,
    // and the second starts a new run.
    if (area(joinedBox) <= d->boxSum + area(box)) {
      // The second stroke of a run creates the joined path, which must take the first stroke
      // before the new one is appended.
      if (!d->joined) {
        d->joined = fz_new_path(ctx);
        fz_walk_path(ctx, d->first, &kAppend, d->joined);
      }
      fz_walk_path(ctx, path, &kAppend, d->joined);
      d->box = joinedBox;
      d->boxSum += area(box);
      ++d->count;
      return;
    }
  }
  // The old run is drawn before its fields are overwritten, because flush reads the pen, matrix
  // and color from them.
  flush(ctx, d);
  d->count = 1;
  d->first = path;
  d->stroke = stroke;
  d->ctm = ctm;
  d->cs = cs;
  d->n = n;
  std::copy(color, color + n, d->color);
  d->params = params;
  d->box = box;
  d->boxSum = area(box);
}

// Everything else draws what is held first, then goes to the target as it is.
void fillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_fill_path(ctx, self(dev)->target, path, evenOdd, ctm, cs, color, alpha, params);
}
// Held strokes were issued before this clip, so they are drawn before the target starts cutting
// with it.
void clipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor) {
  flush(ctx, self(dev));
  fz_clip_path(ctx, self(dev)->target, path, evenOdd, ctm, scissor);
}
void clipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
  flush(ctx, self(dev));
  fz_clip_stroke_path(ctx, self(dev)->target, path, stroke, ctm, scissor);
}
void fillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_fill_text(ctx, self(dev)->target, text, ctm, cs, color, alpha, params);
}
void strokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_stroke_text(ctx, self(dev)->target, text, stroke, ctm, cs, color, alpha, params);
}
void clipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  flush(ctx, self(dev));
  fz_clip_text(ctx, self(dev)->target, text, ctm, scissor);
}
void clipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
  flush(ctx, self(dev));
  fz_clip_stroke_text(ctx, self(dev)->target, text, stroke, ctm, scissor);
}
void ignoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  flush(ctx, self(dev));
  fz_ignore_text(ctx, self(dev)->target, text, ctm);
}
void fillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_fill_shade(ctx, self(dev)->target, shade, ctm, alpha, params);
}
void fillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_fill_image(ctx, self(dev)->target, image, ctm, alpha, params);
}
void fillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_fill_image_mask(ctx, self(dev)->target, image, ctm, cs, color, alpha, params);
}
void clipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
  flush(ctx, self(dev));
  fz_clip_image_mask(ctx, self(dev)->target, image, ctm, scissor);
}
// The reverse of the clip calls: held strokes belong inside the clip and must be drawn before it
// is taken off.
void popClip(fz_context* ctx, fz_device* dev) {
  flush(ctx, self(dev));
  fz_pop_clip(ctx, self(dev)->target);
}
void beginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params) {
  flush(ctx, self(dev));
  fz_begin_mask(ctx, self(dev)->target, area, luminosity, cs, bc, params);
}
void endMask(fz_context* ctx, fz_device* dev) {
  flush(ctx, self(dev));
  fz_end_mask(ctx, self(dev)->target);
}
void beginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                int blendmode, float alpha) {
  MergeDevice* d = self(dev);
  // Held strokes belong to the surrounding group, so they go out before the target opens the new
  // one.
  flush(ctx, d);
  fz_begin_group(ctx, d->target, area, cs, isolated, knockout, blendmode, alpha);
  // In a knockout group each stroke replaces the ones under it.
  d->groupKnockout->push_back(knockout != 0);
  // With a plain group inside a knockout group the stack is [true, false] and the depth stays 1
  // until the outer group ends.
  if (knockout) ++d->noMerge;
}
void endGroup(fz_context* ctx, fz_device* dev) {
  MergeDevice* d = self(dev);
  flush(ctx, d);
  // An end without a matching begin leaves the depth alone and is still forwarded.
  if (!d->groupKnockout->empty()) {
    if (d->groupKnockout->back()) --d->noMerge;
    d->groupKnockout->pop_back();
  }
  fz_end_group(ctx, d->target);
}
int beginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id) {
  MergeDevice* d = self(dev);
  flush(ctx, d);
  // The target's answer is handed back because it tells the caller whether the tile's content
  // still has to be drawn.
  return fz_begin_tile_id(ctx, d->target, area, view, xstep, ystep, ctm, id);
}
void endTile(fz_context* ctx, fz_device* dev) {
  MergeDevice* d = self(dev);
  flush(ctx, d);
  fz_end_tile(ctx, d->target);
}
void renderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
  flush(ctx, self(dev));
  fz_render_flags(ctx, self(dev)->target, set, clear);
}
void setDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  flush(ctx, self(dev));
  fz_set_default_colorspaces(ctx, self(dev)->target, cs);
}
void beginLayer(fz_context* ctx, fz_device* dev, const char* name) {
  flush(ctx, self(dev));
  fz_begin_layer(ctx, self(dev)->target, name);
}
void endLayer(fz_context* ctx, fz_device* dev) {
  flush(ctx, self(dev));
  fz_end_layer(ctx, self(dev)->target);
}
// Draws the last run but does not close the target, which stays with the caller.
void closeDevice(fz_context* ctx, fz_device* dev) { flush(ctx, self(dev)); }
// Frees what a device dropped without closing may still hold; nothing is drawn here, and the
// target is not dropped.
void dropDevice(fz_context* ctx, fz_device* dev) {
  MergeDevice* d = self(dev);
  fz_drop_path(ctx, d->joined);
  delete d->groupKnockout;
}

}  // namespace

fz_device* newStrokeMergeDevice(fz_context* ctx, fz_device* target) {
  // The memory comes zeroed, so count, noMerge and joined already describe an empty device. No C++
  // constructor runs on it, which is why the group stack is a pointer made with new and deleted in
  // dropDevice.
  MergeDevice* d = fz_new_derived_device(ctx, MergeDevice);
  d->target = target;
  d->groupKnockout = new std::vector<bool>;
  d->super.close_device = closeDevice;
  d->super.drop_device = dropDevice;
  // The list is positional. Several handlers share a signature, such as popClip, endMask and
  // endGroup, so swapping them would compile and misroute calls.
  setCalls(&d->super, {fillPath, strokePath, clipPath, clipStrokePath, fillText, strokeText, clipText,
                       clipStrokeText, ignoreText, fillShade, fillImage, fillImageMask, clipImageMask, popClip,
                       beginMask, endMask, beginGroup, endGroup, beginTile, endTile, renderFlags,
                       setDefaultColorspaces, beginLayer, endLayer});
  return &d->super;
}

}  // namespace pdf::engine
