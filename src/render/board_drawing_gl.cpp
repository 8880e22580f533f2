#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "board/board_limits.h"
#include "board/stroke_data.h"
#include "editing/crop.h"
#include "media/model/model_asset.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_frames.h"
#include "media/video/video_asset.h"
#include "render/board_background.h"
#include "render/board_drawing.h"
#include "render/table_strokes.h"

namespace pinwall {
namespace {

// The box is given by its centre, so rotation needs no correction of the position; only the size
// is scaled by zoom.
CardBox BoxOf(const Item& it, const Camera& cam) {
    const Vec2 c = CameraToWindow(cam, ItemCentre(it));
    return {c.x, c.y, it.w * cam.zoom, it.h * cam.zoom, it.rotation};
}

UvRect4 ItemUv(const Item& it) {
    const UvRect v = VisibleUv(it);
    return {v.uMin, v.vMin, v.uMax, v.vMax};
}

// Alpha is left as it is, so a shaded colour stays as opaque as its source.
Rgba Scaled(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The thinned levels of every long stroke shown lately, made when a stroke is first drawn and
// kept while its StrokeData lives: strokes never change in place (an edit makes a new one), so
// the levels are made once per change, never per frame.
class StrokeDetailCache {
public:
    // Called once per board drawn: every 60th call lets go of the levels of strokes gone since.
    void NextFrame() {
        // Expired entries are harmless until swept, because For checks the source before using
        // one; the sweep only gives back memory.
        if (++frames_ % 60 == 0) std::erase_if(entries_, [](const auto& e) { return e.second.source.expired(); });
    }
    const StrokeDetail* For(const std::shared_ptr<const StrokeData>& stroke) {
        // The raw address is just the key. The weak pointer in the entry tells whether it still
        // belongs to this stroke, without keeping the stroke alive.
        auto [it, fresh] = entries_.try_emplace(stroke.get());
        Entry& e = it->second;
        if (fresh || e.source.lock() != stroke) {  // a new stroke, or a new one at a freed address
            e.source = stroke;
            e.detail = BuildStrokeDetail(stroke->points);
        }
        // Null means there are no thinned levels for this stroke. The pointer survives later
        // insertions, since unordered_map does not move its elements, but not the erasing in
        // NextFrame.
        return e.detail.levels.empty() ? nullptr : &e.detail;
    }
    // One working buffer handed to each AppendStrokeSegments call in turn, so its contents mean
    // nothing between calls.
    StrokeScratch scratch;

private:
    struct Entry {
        std::weak_ptr<const StrokeData> source;
        StrokeDetail detail;
    };
    std::unordered_map<const StrokeData*, Entry> entries_;
    uint64_t frames_ = 0;
};

StrokeDetailCache& StrokeCache() {
    static StrokeDetailCache cache;  // main thread only, like all drawing
    return cache;
}

// Boxes from a file or an edit outside what the board can hold are not drawn.
bool Drawable(const Item& it) { return DrawableBox(it.x, it.y, it.w, it.h) && std::isfinite(it.rotation); }

void DrawNote(Renderer& r, const Item& it, const Camera& cam, float s, float clock) {
    const CardBox box = BoxOf(it, cam);
    // The corner grows with the text up to a limit: with s 1, font size 20 gives 3.5 at zoom 1,
    // and 7 cut to 5 at zoom 2. s must be at least 0.2, or the clamp's bounds would cross.
    const float radius = std::clamp(it.fontSize * 0.175f * cam.zoom, 1.0f, 5 * s);
    if (it.pulse) {
        // k swings between 0 and 1 about every 1.85 seconds of clock, taking L from 4 to 11 and m
        // from 0.1 to 0.2. A clock held at 0 gives a steady k of 0.5.
        const float k = 0.5f + 0.5f * std::sin(3.4f * clock);
        const float L = 4 + 7 * k, m = 0.1f + 0.1f * k;
        // A note with almost no fill would have an invisible ring, so its ink colour is used
        // instead.
        Rgba ring = it.fill.a > 0.05f ? it.fill : it.ink;
        // Widest and faintest first, so the rings overlap into a glow that strengthens towards the
        // note. At k = 1 and s = 1 they reach out 33, 22 and 11 with alphas of about 0.067, 0.1
        // and 0.2.
        const float grows[3] = {3 * L * s, 2 * L * s, L * s};
        const float alphas[3] = {m / 3, m / 2, m};
        for (int i = 0; i < 3; ++i) {
            CardBox g = box;
            g.w += 2 * grows[i];
            g.h += 2 * grows[i];
            r.DrawQuad(g, ring, ring, radius + grows[i], 0, {}, alphas[i] * it.opacity);
        }
    }
    if (it.fill.a > 0) r.DrawQuad(box, it.fill, Scaled(it.fill, 0.92f), radius, 0, {}, it.fill.a * it.opacity);
}

}  // namespace

// A picture or video being cropped: the whole texture faintly in its uncropped box, then the kept
// part at full strength in the box of the edited rectangle.
void DrawCropping(Renderer& r, const Item& it, const GpuTexture& tex, const UvRect& rect, const Camera& cam) {
    auto shown = [&](const UvRect& uv, float alpha) {
        Item part = it;
        const SelectionBox b = CropBoxFor(it, uv);
        part.uv = uv;
        part.w = b.w;
        part.h = b.h;
        part.x = b.centre.x - 0.5f * b.w;
        part.y = b.centre.y - 0.5f * b.h;
        r.DrawTexturedQuad(tex, BoxOf(part, cam), ItemUv(part), alpha, 0);
    };
    shown({0, 0, 1, 1}, it.opacity * 0.28f);
    shown(rect, it.opacity);
}

namespace {

// The window rectangle an item covers (its turned box's bounds), grown by margin.
Rect ScreenBounds(const Item& it, const Camera& cam, float margin) {
    const CardBox b = BoxOf(it, cam);
    const HalfExtent e = TurnedHalfExtent(b.w * 0.5f, b.h * 0.5f, std::cos(b.angle), std::sin(b.angle));
    return {b.cx - e.x - margin, b.cy - e.y - margin, b.cx + e.x + margin, b.cy + e.y + margin};
}

bool Overlap(const Rect& a, const Rect& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Pen strokes and comment strokes wait in one batch while what is drawn after them lies apart
// from them, so that a board of drawings among pictures still sends few stroke draws; the batch
// goes out before anything is drawn over it. A translucent stroke is a batch of its own, drawn
// once per pixel, so that its overlapping segments do not darken where they meet.
class PendingStrokes {
public:
    explicit PendingStrokes(Renderer& r) : r_(r) {}
    std::vector<StrokeSegment>& Open() {
        start_ = segments_.size();
        return segments_;
    }
    // The segments added since Open belong to one stroke.
    void Close() {
        if (segments_.size() == start_) return;
        bool translucent = false;
        Rect box{1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t i = start_; i < segments_.size(); ++i) {
            const StrokeSegment& g = segments_[i];
            translucent = translucent || g.colour.a < 0.999f;
            box.x0 = std::min({box.x0, g.a.x - g.radius, g.b.x - g.radius});
            box.y0 = std::min({box.y0, g.a.y - g.radius, g.b.y - g.radius});
            box.x1 = std::max({box.x1, g.a.x + g.radius, g.b.x + g.radius});
            box.y1 = std::max({box.y1, g.a.y + g.radius, g.b.y + g.radius});
        }
        if (translucent) {
            std::vector<StrokeSegment> alone(segments_.begin() + static_cast<std::ptrdiff_t>(start_), segments_.end());
            segments_.resize(start_);
            // What waits may lie under this stroke: it goes first.
            if (!segments_.empty() && Overlap(box, bounds_)) Send();
            r_.DrawStrokes(alone, true);
            return;
        }
        bounds_ = {std::min(bounds_.x0, box.x0), std::min(bounds_.y0, box.y0), std::max(bounds_.x1, box.x1),
                   std::max(bounds_.y1, box.y1)};
    }
    // Before drawing over the window rectangle: the waiting strokes it would cover go out first.
    void Before(const Rect& over) {
        if (!segments_.empty() && Overlap(over, bounds_)) Send();
    }
    void Send() {
        r_.DrawStrokes(segments_, false);
        segments_.clear();
        bounds_ = {1e30f, 1e30f, -1e30f, -1e30f};
    }

private:
    Renderer& r_;
    std::vector<StrokeSegment> segments_;
    size_t start_ = 0;
    Rect bounds_{1e30f, 1e30f, -1e30f, -1e30f};
};

void DrawPalette(Renderer& r, const Item& it, const Camera& cam, const Settings& s, float ui) {
    const CardBox box = BoxOf(it, cam);
    const Rgba card{0.1f, 0.105f, 0.12f, 1};
    r.DrawQuad(box, card, card, std::min(0.12f * std::min(box.w, box.h), 12 * ui), 0, {},
               (it.attachedTo != 0 ? 0.55f : 0.85f) * it.opacity);
    for (size_t i = 0; i < it.colours.size(); ++i) {
        const Rect sw = PaletteSwatch(it, static_cast<int>(i), s.paletteGap);
        const Vec2 c = CameraToWindow(cam, {(sw.x0 + sw.x1) * 0.5f, (sw.y0 + sw.y1) * 0.5f});
        const CardBox sb{c.x, c.y, sw.Width() * cam.zoom, sw.Height() * cam.zoom, 0};
        const float radius = s.paletteRound ? std::min(10 * ui, 0.16f * sb.w) : 0.0f;
        Rgba col = it.colours[i];
        r.DrawQuad(sb, col, col, radius, 0, {}, it.opacity);
    }
}

}  // namespace

void DrawBoard(Renderer& r, const Board& board, const BoardDrawInputs& in) {
    const Settings& s = *in.settings;
    const Camera& cam = in.camera ? *in.camera : board.camera;
    const float ui = in.uiScale;
    const bool offscreen = in.camera != nullptr;
    ItemMarkPainter* marks = r.marks;
    r.ClearTarget(s.background);
    r.DrawBackground(MakeBackgroundParams(s, board, cam, ui));

    // Groups lie behind everything, each with its outline and title.
    for (const auto& p : board.items) {
        const Item& it = *p;
        if (it.kind != ItemKind::Group || it.hidden || !Drawable(it) || !ItemOnScreen(it, cam)) continue;
        Rgba f = it.fill;
        const float radius = std::min(it.fontSize * 0.5f * cam.zoom + 2, 14 * ui);
        r.DrawQuad(BoxOf(it, cam), f, f, radius, 0, {}, it.opacity * 0.6f * f.a);
        if (marks) marks->PaintItemMarks(r, board, it, cam, ui, offscreen);
    }
    // Tables, one batch each.
    std::vector<StrokeSegment> segments;
    for (const auto& p : board.items) {
        const Item& it = *p;
        if (it.kind != ItemKind::Table || it.hidden || !Drawable(it) || !ItemOnScreen(it, cam, 20)) continue;
        segments.clear();
        AppendTableSegments(it, cam, ui, 1.0f, segments);
        r.DrawStrokes(segments, true);
    }
    // Everything else in z-order, each item with its marks and strokes, so that what lies above an
    // item hides all of it.
    PendingStrokes strokes(r);
    StrokeDetailCache& strokeCache = StrokeCache();
    strokeCache.NextFrame();
    std::vector<CommentLine> commentLines;
    CommentState noFocus;
    for (const auto& p : board.items) {
        const Item& it = *p;
        if (it.hidden || !Drawable(it) || it.kind == ItemKind::Group || it.kind == ItemKind::Table) continue;
        if (it.kind == ItemKind::Drawing) {
            if (it.strokes && ItemOnScreen(it, cam, 30)) {
                AppendStrokeSegments(it, *it.strokes, strokeCache.For(it.strokes), cam, strokeCache.scratch,
                                     strokes.Open());
                strokes.Close();
            }
            continue;
        }
        if (!ItemOnScreen(it, cam)) continue;
        // A note's pulse rings and comment chip reach past its box.
        const float reach = it.kind == ItemKind::Note ? (it.pulse ? 40 : 20) * ui : 2;
        strokes.Before(ScreenBounds(it, cam, reach));
        r.grey = !in.colourOnly && (in.greyscale || it.greyscale) &&
                 (it.kind == ItemKind::Picture || it.kind == ItemKind::Model || it.kind == ItemKind::Video);
        switch (it.kind) {
            case ItemKind::Picture:
                if (it.image) {
                    const GpuTexture& tex = FrameTexture(*it.image, it.playing ? in.clock : 0.0f);
                    if (it.id == in.cropItem)
                        DrawCropping(r, it, tex, in.cropRect, cam);
                    else
                        r.DrawTexturedQuad(tex, BoxOf(it, cam), ItemUv(it), it.opacity, 0);
                }
                break;
            case ItemKind::Model: {
                const CardBox box = BoxOf(it, cam);
                const float radius = std::min(0.12f * std::min(box.w, box.h), 10 * ui);
                r.DrawQuad(box, {0.185f, 0.192f, 0.212f, 1}, {0.135f, 0.14f, 0.155f, 1}, radius, 0, {},
                           s.modelCardOpacity * it.opacity);
                if (it.model) {
                    r.DrawModel(it.model->gpu, box, radius, ItemModelView(it), s.wireColor);
                    commentLines.clear();
                    AppendCommentLines(in.comments ? *in.comments : noFocus, board, it, cam, commentLines);
                    for (const CommentLine& line : commentLines) {
                        BuildStrokeSegments(line.points, line.radius, line.colour, line.style, line.arrows,
                                            strokes.Open());
                        strokes.Close();
                    }
                    // The comments' pins and chips lie over their strokes.
                    if (!commentLines.empty()) strokes.Send();
                }
                break;
            }
            case ItemKind::Note:
                DrawNote(r, it, cam, ui, in.clock);
                break;
            case ItemKind::Video:
                if (it.video) {
                    if (it.video->texture.name && it.id == in.cropItem)
                        DrawCropping(r, it, it.video->texture, in.cropRect, cam);
                    else if (it.video->texture.name)
                        r.DrawTexturedQuad(it.video->texture, BoxOf(it, cam), ItemUv(it), it.opacity, 0);
                    else
                        r.DrawQuad(BoxOf(it, cam), {0.08f, 0.08f, 0.09f, 1}, {0.05f, 0.05f, 0.06f, 1}, 0, 0, {},
                                   it.opacity);
                }
                break;
            case ItemKind::Palette:
                DrawPalette(r, it, cam, s, ui);
                break;
            default:
                break;
        }
        r.grey = false;
        if (marks) marks->PaintItemMarks(r, board, it, cam, ui, offscreen);
    }
    // The stroke being drawn lies over everything.
    strokes.Send();
    if (in.live.points && !in.live.points->empty()) {
        std::vector<Vec2> window;
        window.reserve(in.live.points->size());
        for (Vec2 p : *in.live.points) window.push_back(CameraToWindow(cam, p));
        std::vector<StrokeSegment> live;
        BuildStrokeSegments(window, in.live.radius, in.live.colour, in.live.style, in.live.arrows, live);
        r.DrawStrokes(live, in.live.colour.a < 0.999f);
    }
    r.Flush();
}

}  // namespace pinwall
