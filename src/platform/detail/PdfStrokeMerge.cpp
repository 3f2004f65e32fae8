/*
 * Stands in front of a target device, holding back strokes so that several can go out as one path,
 * and clearing or renumbering pattern ids. strokePath breaks each stroke into pieces with the
 * kOutline walker, compares it with the run kept in MergeDevice and Held, and either adds it or
 * calls flush and starts a new run with it. The other drawing calls flush before they forward, so
 * the target sees the paint in its original order. The last run is drawn when the device is
 * closed. The two factories at the end differ only in the flags they give newDevice.
 */
#include "PdfStrokeMerge.h"

#include "PdfDeviceCalls.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace pdf::engine {
namespace {

// A stroke's centre line in device space, as segments and, for curves, the
// boxes of their control points (a curve lies inside its control points).
struct Piece {
  // A segment keeps its two ends in drawing order, so x0 may be larger than x1; a box holds its
  // minimum corner first. Code that needs an extent has to sort them, as boxDistance does.
  float x0, y0, x1, y1;
  bool box;
};

// The per-stroke vectors grow together in hold and are emptied together in flush, so one index
// fits them all. Ranges are half open: two strokes of 3 and 2 pieces give (0, 3) and (3, 5).
struct Held {
  std::vector<Piece> pieces;
  std::vector<float> reach;  // per stroke: how far its paint reaches from its centre line
  std::vector<std::pair<size_t, size_t>> ranges;  // per stroke: its pieces
  std::vector<fz_rect> bounds;                    // per stroke: its centre line's box
  // Not part of the run: flush leaves it alone, so strokePath can draw the old run and still hold
  // this stroke afterwards.
  std::vector<Piece> next;                        // the stroke coming in
};

// MuPDF allocates this as zeroed memory and runs no constructor, so the containers sit behind
// pointers that newDevice fills and dropDevice deletes. super must stay the first member, or the
// cast in self breaks.
struct MergeDevice {
  fz_device super;
  fz_device* target;
  bool merges;  // false: only pattern ids are renumbered
  int noMerge;  // inside a knockout group
  // One entry per open group, so that endGroup knows whether the group it closes had raised
  // noMerge.
  std::vector<bool>* groupKnockout;
  // Pattern ids of this run to ids of its own; null: no id at all.
  std::unordered_map<int, int>* patternIds;

  // The run being held: strokes of one pen, not drawn yet.
  int count;
  // Borrowed, like stroke and cs below: no reference is taken, so they must outlive the run.
  // joined is owned here and stays null until a second stroke is added.
  const fz_path* first;
  fz_path* joined;
  const fz_stroke_state* stroke;
  fz_matrix ctm;
  fz_colorspace* cs;
  int n;
  float color[FZ_MAX_COLORS];
  fz_color_params params;
  fz_rect box;
  // Sum of the held strokes' separate box areas, the cost that the union's box is weighed against.
  double boxSum;
  Held* held;
};

int nextPatternId() {
  // Never 0 (no id), never reused while the process lives (in practice).
  static std::atomic<int> next{1};
  int id = next.fetch_add(1, std::memory_order_relaxed);
  // Atomic addition wraps round, so an id past the largest int comes out negative. Numbering then
  // starts over: this call takes 1 and sets the counter to 2.
  if (id <= 0) {
    next = 2;
    id = 1;
  }
  return id;
}

MergeDevice* self(fz_device* dev) { return reinterpret_cast<MergeDevice*>(dev); }

double area(fz_rect r) { return fz_is_empty_rect(r) ? 0.0 : double(r.x1 - r.x0) * double(r.y1 - r.y0); }

void moveTo(fz_context* ctx, void* arg, float x, float y) { fz_moveto(ctx, static_cast<fz_path*>(arg), x, y); }
void lineTo(fz_context* ctx, void* arg, float x, float y) { fz_lineto(ctx, static_cast<fz_path*>(arg), x, y); }
void curveTo(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  fz_curveto(ctx, static_cast<fz_path*>(arg), x1, y1, x2, y2, x3, y3);
}
void closePath(fz_context* ctx, void* arg) { fz_closepath(ctx, static_cast<fz_path*>(arg)); }
// The null entries are MuPDF's optional path commands. fz_walk_path breaks those down into the
// four basic ones, so rectangles and shortened curves still arrive.
const fz_path_walker kAppend = {moveTo, lineTo, curveTo, closePath, nullptr, nullptr, nullptr, nullptr};

// Collects a path's centre line in device space.
struct Outline {
  std::vector<Piece>* out;
  fz_matrix ctm;
  fz_point start{}, at{};
  bool open = false;   // a subpath begun
  int drawn = 0;       // pieces in it
  bool joins = false;  // a subpath with a corner, where a miter may stick out
  // Called at each move and once more after the walk, because no move follows the last subpath. A
  // subpath of one line has no corner, so it leaves joins unset and the miter limit does not widen
  // its reach.
  void endSubpath() {
    if (open && drawn == 0) out->push_back({at.x, at.y, at.x, at.y, false});  // a dot: its caps paint
    if (drawn > 1) joins = true;
    open = false;
    drawn = 0;
  }
  void add(fz_point a, fz_point b) {
    out->push_back({a.x, a.y, b.x, b.y, false});
    ++drawn;
  }
};
void outlineMove(fz_context*, void* arg, float x, float y) {
  auto* o = static_cast<Outline*>(arg);
  o->endSubpath();
  o->start = o->at = fz_transform_point_xy(x, y, o->ctm);
  o->open = true;
}
void outlineLine(fz_context*, void* arg, float x, float y) {
  auto* o = static_cast<Outline*>(arg);
  const fz_point p = fz_transform_point_xy(x, y, o->ctm);
  o->add(o->at, p);
  o->at = p;
}
void outlineCurve(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  auto* o = static_cast<Outline*>(arg);
  const fz_point a = fz_transform_point_xy(x1, y1, o->ctm), b = fz_transform_point_xy(x2, y2, o->ctm),
                 c = fz_transform_point_xy(x3, y3, o->ctm);
  // The current point is the curve's first control point, so the box needs it along with the other
  // three.
  o->out->push_back({std::min({o->at.x, a.x, b.x, c.x}), std::min({o->at.y, a.y, b.y, c.y}),
                     std::max({o->at.x, a.x, b.x, c.x}), std::max({o->at.y, a.y, b.y, c.y}), true});
  ++o->drawn;
  o->joins = true;  // its flattened pieces meet at corners
  o->at = c;
}
void outlineClose(fz_context*, void* arg) {
  auto* o = static_cast<Outline*>(arg);
  o->add(o->at, o->start);
  o->joins = true;
  // A line that follows a close without a move continues from the subpath's start.
  o->at = o->start;
}
const fz_path_walker kOutline = {outlineMove, outlineLine, outlineCurve, outlineClose, nullptr, nullptr, nullptr, nullptr};

float cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

float pointToSegment(float px, float py, const Piece& s) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0, len = dx * dx + dy * dy;
  // len is the squared length, so t is the fraction along the segment. For (0,0)-(10,0), the point
  // (5,3) gives t = 0.5 and distance 3; (13,4) gives 1.3, clamped to 1, and distance 5 from the
  // end. A dot has len 0 and is measured from its one point.
  float t = len > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// Each segment's ends must lie on opposite sides of the other's line. For (0,0)-(2,2) and
// (0,2)-(2,0), d1 and d2 are 4 and -4, d3 and d4 are -4 and 4, so they cross.
bool segmentsCross(const Piece& a, const Piece& b) {
  const float d1 = cross(a.x1 - a.x0, a.y1 - a.y0, b.x0 - a.x0, b.y0 - a.y0);
  const float d2 = cross(a.x1 - a.x0, a.y1 - a.y0, b.x1 - a.x0, b.y1 - a.y0);
  const float d3 = cross(b.x1 - b.x0, b.y1 - b.y0, a.x0 - b.x0, a.y0 - b.y0);
  const float d4 = cross(b.x1 - b.x0, b.y1 - b.y0, a.x1 - b.x0, a.y1 - b.y0);
  // The strict signs leave out segments that only touch or lie on one line; segmentDistance still
  // finds 0 for those from their end points.
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

float segmentDistance(const Piece& a, const Piece& b) {
  if (segmentsCross(a, b)) return 0;
  // Two segments that do not cross are closest at an end of one of them, so these four distances
  // are enough.
  return std::min({pointToSegment(a.x0, a.y0, b), pointToSegment(a.x1, a.y1, b), pointToSegment(b.x0, b.y0, a),
                   pointToSegment(b.x1, b.y1, a)});
}

float boxDistance(const Piece& a, const Piece& b) {
  auto lo = [](const Piece& p, bool x) { return x ? std::min(p.x0, p.x1) : std::min(p.y0, p.y1); };
  auto hi = [](const Piece& p, bool x) { return x ? std::max(p.x0, p.x1) : std::max(p.y0, p.y1); };
  // An axis on which the boxes overlap counts 0. Boxes 3 apart in x and 4 apart in y are 5 apart.
  const float dx = std::max({0.0f, lo(a, true) - hi(b, true), lo(b, true) - hi(a, true)});
  const float dy = std::max({0.0f, lo(a, false) - hi(b, false), lo(b, false) - hi(a, false)});
  return std::hypot(dx, dy);
}

// No more than the distance between two pieces' centre lines.
float distance(const Piece& a, const Piece& b) {
  // Separate boxes give a lower bound without the segment work. A value that is too low only costs
  // a missed join, while one that is too high would let overlapping paint be merged.
  const float boxes = boxDistance(a, b);
  if (a.box || b.box || boxes > 0) return boxes;
  return segmentDistance(a, b);
}

// How far from its centre line a stroke may paint, in device pixels: half
// its width (a pixel at least, as MuPDF draws thin lines), more at square
// caps and miters, and a pixel for the coverage at the edge.
float reachOf(const fz_stroke_state* stroke, fz_matrix ctm, bool joins) {
  // A width of 0.2 at scale 1 is raised to 1, so half is 0.5 and a butt-capped line reaches 1.5. A
  // width of 4 with corners and a miter limit of 10 reaches 2 * 10 + 1 = 21.
  const float half = std::max(stroke->linewidth * fz_matrix_expansion(ctm), 1.0f) / 2;
  float f = 1;
  // A square cap's corner lies half a width beyond the end and half a width to the side, so its
  // distance is half times the square root of 2, rounded up here.
  if (stroke->start_cap == FZ_LINECAP_SQUARE || stroke->end_cap == FZ_LINECAP_SQUARE) f = 1.415f;
  if (joins && (stroke->linejoin == FZ_LINEJOIN_MITER || stroke->linejoin == FZ_LINEJOIN_MITER_XPS))
    f = std::max(f, stroke->miterlimit);
  return half * f + 1.0f;
}

// Whether a stroke's paint stays clear of every stroke held: only then is
// drawing their union the same as drawing them one over another.
bool clearOfHeld(const Held& h, const std::vector<Piece>& mine, fz_rect bounds, float reach) {
  for (size_t s = 0; s < h.ranges.size(); ++s) {
    // Both strokes may paint towards each other, so their reaches add up: reaches of 1.5 and 2
    // need centre lines more than 3.5 apart. A distance equal to the gap counts as too close.
    const float gap = reach + h.reach[s];
    const fz_rect b = h.bounds[s];
    if (bounds.x0 - b.x1 > gap || b.x0 - bounds.x1 > gap || bounds.y0 - b.y1 > gap || b.y0 - bounds.y1 > gap)
      continue;
    for (size_t k = h.ranges[s].first; k < h.ranges[s].second; ++k)
      for (const Piece& m : mine)
        if (distance(h.pieces[k], m) <= gap) return false;
  }
  return true;
}

fz_rect boundsOf(const std::vector<Piece>& pieces) {
  fz_rect r = fz_empty_rect;
  for (const Piece& p : pieces)
    r = fz_union_rect(r, fz_make_rect(std::min(p.x0, p.x1), std::min(p.y0, p.y1), std::max(p.x0, p.x1),
                                      std::max(p.y0, p.y1)));
  if (fz_is_empty_rect(r) && !pieces.empty()) r = fz_make_rect(pieces[0].x0, pieces[0].y0, pieces[0].x0, pieces[0].y0);
  return r;
}

// A run holds no more than this many pieces: each new stroke is measured
// against all of them.
constexpr size_t kMaxHeldPieces = 4096;

// The whole run is stroked with the first stroke's state, so each setting that changes the paint
// has to be compared here. Separate state objects with equal settings count as one pen.
bool samePen(const fz_stroke_state* a, const fz_stroke_state* b) {
  if (a == b) return true;
  return a->start_cap == b->start_cap && a->dash_cap == b->dash_cap && a->end_cap == b->end_cap &&
         a->linejoin == b->linejoin && a->linewidth == b->linewidth && a->miterlimit == b->miterlimit &&
         a->dash_len == 0 && b->dash_len == 0;
}

void flush(fz_context* ctx, MergeDevice* d) {
  if (d->count == 0) return;
  const fz_path* path = d->count == 1 ? d->first : d->joined;
  // The run is emptied before it is drawn, so if the target throws, a later flush does not draw
  // the same strokes again. path was picked first, as it depends on the count.
  d->count = 0;
  d->held->pieces.clear();
  d->held->reach.clear();
  d->held->ranges.clear();
  d->held->bounds.clear();
  fz_try(ctx) {
    // Alpha can be fixed at 1 because strokePath holds opaque strokes only.
    fz_stroke_path(ctx, d->target, path, d->stroke, d->ctm, d->cs, d->color, 1.0f, d->params);
  }
  fz_always(ctx) {
    // Happens on success and on error. In a run of one, joined is null, which fz_drop_path
    // accepts.
    fz_drop_path(ctx, d->joined);
    d->joined = nullptr;
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// Takes a stroke into the held run's record.
void hold(MergeDevice* d, const std::vector<Piece>& pieces, fz_rect bounds, float reach) {
  Held& h = *d->held;
  h.ranges.emplace_back(h.pieces.size(), h.pieces.size() + pieces.size());
  h.pieces.insert(h.pieces.end(), pieces.begin(), pieces.end());
  h.reach.push_back(reach);
  h.bounds.push_back(bounds);
}

void strokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  MergeDevice* const d = self(dev);
  const int n = cs ? fz_colorspace_n(ctx, cs) : 0;
  // These strokes are never held, but the run before them is drawn first to keep the paint order.
  // The test on n protects the fixed size of d->color.
  if (!d->merges || d->noMerge || alpha != 1.0f || !stroke || stroke->dash_len != 0 || n > FZ_MAX_COLORS) {
    flush(ctx, d);
    fz_stroke_path(ctx, d->target, path, stroke, ctm, cs, color, alpha, params);
    return;
  }
  const fz_rect box = fz_bound_path(ctx, path, stroke, ctm);
  std::vector<Piece>& mine = d->held->next;
  mine.clear();
  Outline outline{&mine, ctm};
  fz_walk_path(ctx, path, &kOutline, &outline);
  outline.endSubpath();
  const float reach = reachOf(stroke, ctm, outline.joins);
  const fz_rect bounds = boundsOf(mine);
  // Matrix and colour parameters are compared byte by byte, so values that differ only in
  // representation end the run, which costs speed and not pixels. The piece limit is tested only
  // when joining: a single stroke above it is still held, and nothing can join it.
  if (d->count > 0 && samePen(d->stroke, stroke) && std::memcmp(&d->ctm, &ctm, sizeof ctm) == 0 && d->cs == cs &&
      std::memcmp(&d->params, &params, sizeof params) == 0 && std::equal(color, color + n, d->color) &&
      d->held->pieces.size() + mine.size() <= kMaxHeldPieces) {
    // Joined only while the union's box costs no more than the boxes apart,
    // and only where no pixel gets paint from two of them: there the union
    // would paint it once.
    const fz_rect joinedBox = fz_union_rect(d->box, box);
    // Boxes of 100 by 100 shifted by 10 in x have a union of 11000 against a sum of 20000 and may
    // join. Boxes of 10 by 10 that start 50 apart have a union of 600 against 200, so they stay
    // separate.
    if (area(joinedBox) <= d->boxSum + area(box) && clearOfHeld(*d->held, mine, bounds, reach)) {
      // The first stroke is copied only once a second one joins it, so a run of one is drawn from
      // its own path with no copy.
      if (!d->joined) {
        d->joined = fz_new_path(ctx);
        fz_walk_path(ctx, d->first, &kAppend, d->joined);
      }
      fz_walk_path(ctx, path, &kAppend, d->joined);
      hold(d, mine, bounds, reach);
      d->box = joinedBox;
      d->boxSum += area(box);
      ++d->count;
      return;
    }
  }
  // Must come before the fields below are overwritten, since flush draws the old run with them. It
  // does nothing when no run is held.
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
  hold(d, mine, bounds, reach);
}

// Everything else draws what is held first, then goes to the target as it is.
void fillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
  flush(ctx, self(dev));
  fz_fill_path(ctx, self(dev)->target, path, evenOdd, ctm, cs, color, alpha, params);
}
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
void popClip(fz_context* ctx, fz_device* dev) {
  // Held strokes were issued under the clip, so they have to reach the target before it is popped.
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
  // Strokes held so far belong outside the new group, so they are drawn before it opens.
  flush(ctx, d);
  fz_begin_group(ctx, d->target, area, cs, isolated, knockout, blendmode, alpha);
  // In a knockout group each stroke replaces the ones under it.
  d->groupKnockout->push_back(knockout != 0);
  // A counter and not a flag, because groups nest: a plain group inside a knockout group still has
  // merging off, and it returns only when the outermost knockout group ends.
  if (knockout) ++d->noMerge;
}
void endGroup(fz_context* ctx, fz_device* dev) {
  MergeDevice* d = self(dev);
  // The group's own strokes must be drawn while it is still open on the target.
  flush(ctx, d);
  // An end without a matching begin leaves the bookkeeping alone but is still forwarded.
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
  // MuPDF keeps a drawn cell by this id, for any document and any region;
  // see newFreshPatternDevice.
  int own = 0;
  // A given id maps to the same new id for the life of this device, so a pattern used twice in a
  // run can still share its cell. Id 0 stays 0 and takes no number, and without a map each pattern
  // goes out with id 0.
  if (d->patternIds && id != 0) {
    auto [it, added] = d->patternIds->try_emplace(id, 0);
    if (added) it->second = nextPatternId();
    own = it->second;
  }
  // The target's answer goes back unchanged, since it tells the replay whether the cell is already
  // drawn and its contents can be skipped.
  return fz_begin_tile_id(ctx, d->target, area, view, xstep, ystep, ctm, own);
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
// The only point at which a run at the very end of the page gets drawn.
void closeDevice(fz_context* ctx, fz_device* dev) { flush(ctx, self(dev)); }
// Frees without drawing: a run still held when the device is dropped unclosed is discarded. The
// target is not owned and stays open.
void dropDevice(fz_context* ctx, fz_device* dev) {
  MergeDevice* d = self(dev);
  fz_drop_path(ctx, d->joined);
  delete d->groupKnockout;
  delete d->held;
  delete d->patternIds;
}

fz_device* newDevice(fz_context* ctx, fz_device* target, bool merges, bool ownPatternIds) {
  // The memory comes zeroed, so count and noMerge start at 0, and joined and patternIds at null.
  MergeDevice* d = fz_new_derived_device(ctx, MergeDevice);
  d->target = target;
  d->merges = merges;
  d->groupKnockout = new std::vector<bool>;
  d->held = new Held;
  if (ownPatternIds) d->patternIds = new std::unordered_map<int, int>;
  d->super.close_device = closeDevice;
  d->super.drop_device = dropDevice;
  // The functions are matched by position. popClip, endMask, endGroup, endTile and endLayer share
  // one signature, so swapping them would still compile.
  setCalls(&d->super, {fillPath, strokePath, clipPath, clipStrokePath, fillText, strokeText, clipText,
                       clipStrokeText, ignoreText, fillShade, fillImage, fillImageMask, clipImageMask, popClip,
                       beginMask, endMask, beginGroup, endGroup, beginTile, endTile, renderFlags,
                       setDefaultColorspaces, beginLayer, endLayer});
  return &d->super;
}

}  // namespace

fz_device* newStrokeMergeDevice(fz_context* ctx, fz_device* target) { return newDevice(ctx, target, true, false); }

fz_device* newFreshPatternDevice(fz_context* ctx, fz_device* target) { return newDevice(ctx, target, false, true); }

}  // namespace pdf::engine
