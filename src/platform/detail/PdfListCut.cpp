#include "PdfListCut.h"

#include "PdfDeviceCalls.h"

#include <vector>

namespace pdf::engine {
namespace {

struct Piece {
  fz_device* dev = nullptr;
  fz_rect area;
  int clipped = 0;  // depth inside a clip, mask or group that misses the area
  int tiled = 0;    // depth inside pattern cells, which are never culled
};

struct FanOut {
  fz_device super;
  std::vector<Piece>* pieces;
};

std::vector<Piece>& pieces(fz_device* dev) { return *reinterpret_cast<FanOut*>(dev)->pieces; }

bool touches(const Piece& p, fz_rect r) { return p.tiled > 0 || !fz_is_empty_rect(fz_intersect_rect(r, p.area)); }

// A node that draws: to the pieces it touches.
template <typename Fn>
void draw(fz_device* dev, fz_rect r, Fn fn) {
  for (Piece& p : pieces(dev))
    if (!p.clipped && touches(p, r)) fn(p.dev);
}
// The same for a path node: the pieces get a copy of the path, made once.
template <typename Fn>
void drawPath(fz_context* ctx, fz_device* dev, const fz_path* path, fz_rect r, Fn fn) {
  fz_path* volatile copy = nullptr;
  fz_try(ctx) {
    for (Piece& p : pieces(dev)) {
      if (p.clipped || !touches(p, r)) continue;
      if (!copy) copy = copyPath(ctx, path);
      fn(p.dev, copy);
    }
  }
  fz_always(ctx) { fz_drop_path(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}
// A node that opens a clip, mask or group: a piece it misses skips up to the
// matching close.
template <typename Fn>
void open(fz_device* dev, fz_rect r, Fn fn) {
  for (Piece& p : pieces(dev)) {
    if (p.clipped)
      ++p.clipped;
    else if (!touches(p, r))
      p.clipped = 1;
    else
      fn(p.dev);
  }
}
// The same for a clip path. The depths are counted before any piece is
// given the node, so a throw leaves them as the close will expect.
template <typename Fn>
void openPath(fz_context* ctx, fz_device* dev, const fz_path* path, fz_rect r, Fn fn) {
  std::vector<fz_device*> targets;
  open(dev, r, [&](fz_device* d) { targets.push_back(d); });
  if (targets.empty()) return;
  fz_path* volatile copy = nullptr;
  fz_try(ctx) {
    copy = copyPath(ctx, path);
    for (fz_device* d : targets) fn(d, copy);
  }
  fz_always(ctx) { fz_drop_path(ctx, copy); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}
template <typename Fn>
void close(fz_device* dev, Fn fn) {
  for (Piece& p : pieces(dev)) {
    if (p.clipped)
      --p.clipped;
    else
      fn(p.dev);
  }
}
// A node that is never culled.
template <typename Fn>
void always(fz_device* dev, Fn fn) {
  for (Piece& p : pieces(dev))
    if (!p.clipped) fn(p.dev);
}

// The rectangles are the ones the list device records for each node.
void fillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  drawPath(ctx, dev, path, fz_bound_path(ctx, path, nullptr, ctm),
           [&](fz_device* d, fz_path* p) { fz_fill_path(ctx, d, p, evenOdd, ctm, cs, color, alpha, params); });
}
void strokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  drawPath(ctx, dev, path, fz_bound_path(ctx, path, stroke, ctm),
           [&](fz_device* d, fz_path* p) { fz_stroke_path(ctx, d, p, stroke, ctm, cs, color, alpha, params); });
}
void clipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor) {
  openPath(ctx, dev, path, fz_intersect_rect(fz_bound_path(ctx, path, nullptr, ctm), scissor),
           [&](fz_device* d, fz_path* p) { fz_clip_path(ctx, d, p, evenOdd, ctm, scissor); });
}
void clipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
  openPath(ctx, dev, path, fz_intersect_rect(fz_bound_path(ctx, path, stroke, ctm), scissor),
           [&](fz_device* d, fz_path* p) { fz_clip_stroke_path(ctx, d, p, stroke, ctm, scissor); });
}
void fillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  draw(dev, fz_bound_text(ctx, text, nullptr, ctm),
       [&](fz_device* d) { fz_fill_text(ctx, d, text, ctm, cs, color, alpha, params); });
}
void strokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  draw(dev, fz_bound_text(ctx, text, stroke, ctm),
       [&](fz_device* d) { fz_stroke_text(ctx, d, text, stroke, ctm, cs, color, alpha, params); });
}
void clipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
  open(dev, fz_intersect_rect(fz_bound_text(ctx, text, nullptr, ctm), scissor),
       [&](fz_device* d) { fz_clip_text(ctx, d, text, ctm, scissor); });
}
void clipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
  open(dev, fz_intersect_rect(fz_bound_text(ctx, text, stroke, ctm), scissor),
       [&](fz_device* d) { fz_clip_stroke_text(ctx, d, text, stroke, ctm, scissor); });
}
void ignoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  draw(dev, fz_bound_text(ctx, text, nullptr, ctm), [&](fz_device* d) { fz_ignore_text(ctx, d, text, ctm); });
}
void fillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
  draw(dev, fz_bound_shade(ctx, shade, ctm), [&](fz_device* d) { fz_fill_shade(ctx, d, shade, ctm, alpha, params); });
}
void fillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
  draw(dev, fz_transform_rect(fz_unit_rect, ctm),
       [&](fz_device* d) { fz_fill_image(ctx, d, image, ctm, alpha, params); });
}
void fillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
  draw(dev, fz_transform_rect(fz_unit_rect, ctm),
       [&](fz_device* d) { fz_fill_image_mask(ctx, d, image, ctm, cs, color, alpha, params); });
}
void clipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
  open(dev, fz_intersect_rect(fz_transform_rect(fz_unit_rect, ctm), scissor),
       [&](fz_device* d) { fz_clip_image_mask(ctx, d, image, ctm, scissor); });
}
void popClip(fz_context* ctx, fz_device* dev) {
  close(dev, [&](fz_device* d) { fz_pop_clip(ctx, d); });
}
void beginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params) {
  open(dev, area, [&](fz_device* d) { fz_begin_mask(ctx, d, area, luminosity, cs, bc, params); });
}
void endMask(fz_context* ctx, fz_device* dev) {
  // Inside the mask's own scope: no depth of its own.
  always(dev, [&](fz_device* d) { fz_end_mask(ctx, d); });
}
void beginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                int blendmode, float alpha) {
  open(dev, area, [&](fz_device* d) { fz_begin_group(ctx, d, area, cs, isolated, knockout, blendmode, alpha); });
}
void endGroup(fz_context* ctx, fz_device* dev) {
  close(dev, [&](fz_device* d) { fz_end_group(ctx, d); });
}
int beginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int) {
  for (Piece& p : pieces(dev)) {
    if (p.clipped) continue;
    ++p.tiled;
    // No id: a cell drawn for one region is never reused for another, whose
    // phase may differ. A list device never has a cell already, so the cell
    // is always recorded.
    fz_begin_tile_id(ctx, p.dev, area, view, xstep, ystep, ctm, 0);
  }
  return 0;
}
void endTile(fz_context* ctx, fz_device* dev) {
  for (Piece& p : pieces(dev)) {
    if (p.clipped) continue;
    --p.tiled;
    fz_end_tile(ctx, p.dev);
  }
}
void renderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
  always(dev, [&](fz_device* d) { fz_render_flags(ctx, d, set, clear); });
}
void setDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  always(dev, [&](fz_device* d) { fz_set_default_colorspaces(ctx, d, cs); });
}
void beginLayer(fz_context* ctx, fz_device* dev, const char* name) {
  always(dev, [&](fz_device* d) { fz_begin_layer(ctx, d, name); });
}
void endLayer(fz_context* ctx, fz_device* dev) {
  always(dev, [&](fz_device* d) { fz_end_layer(ctx, d); });
}

fz_device* newFanOut(fz_context* ctx, std::vector<Piece>* targets) {
  FanOut* d = fz_new_derived_device(ctx, FanOut);
  d->pieces = targets;
  setCalls(&d->super, {fillPath, strokePath, clipPath, clipStrokePath, fillText, strokeText, clipText,
                       clipStrokeText, ignoreText, fillShade, fillImage, fillImageMask, clipImageMask, popClip,
                       beginMask, endMask, beginGroup, endGroup, beginTile, endTile, renderFlags,
                       setDefaultColorspaces, beginLayer, endLayer});
  return &d->super;
}

}  // namespace

std::vector<fz_display_list*> cutLists(fz_context* ctx, fz_display_list* from, const std::vector<fz_rect>& areas) {
  std::vector<fz_display_list*> out(areas.size(), nullptr);
  if (!ctx || !from || areas.empty()) return out;
  std::vector<Piece> targets(areas.size());
  fz_rect all = fz_empty_rect;
  for (size_t k = 0; k < areas.size(); ++k) {
    targets[k].area = areas[k];
    all = fz_union_rect(all, areas[k]);
  }
  fz_device* volatile fan = nullptr;
  volatile bool failed = false;
  // The list swallows what a node throws and goes on; the device that threw
  // is then disabled and every piece it fed lacks the rest. Any error fails
  // the whole cut: its regions are drawn from the source instead.
  fz_cookie cookie{};
  fz_try(ctx) {
    for (size_t k = 0; k < areas.size(); ++k) {
      out[k] = fz_new_display_list(ctx, areas[k]);
      targets[k].dev = fz_new_list_device(ctx, out[k]);
    }
    fan = newFanOut(ctx, &targets);
    fz_run_display_list(ctx, from, fan, fz_identity, all, &cookie);
    fz_close_device(ctx, fan);
    for (Piece& p : targets) fz_close_device(ctx, p.dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, fan);
    for (Piece& p : targets) fz_drop_device(ctx, p.dev);
  }
  fz_catch(ctx) { failed = true; }
  if (cookie.errors > 0 || cookie.incomplete) failed = true;
  if (failed) {
    for (fz_display_list*& l : out) {
      fz_drop_display_list(ctx, l);
      l = nullptr;
    }
  }
  return out;
}

}  // namespace pdf::engine
