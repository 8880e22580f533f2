// Colours in the frame: the colour picker's clicks, extracting a palette, swatch clicks and
// copying codes to the clipboard.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "editing/palette_edits.h"
#include "formats/palette_files.h"
#include "media/palette_extraction.h"
#include "media/picture/image_asset.h"
#include "media/picture/picture_decode.h"
#include "media/picture/picture_frames.h"
#include "media/video/video_asset.h"
#include "ui/clipboard.h"

namespace pinwall {
namespace {

// Turns colours seen on the board into palette entries and handles the swatches of existing
// palettes. A click on a picture or video reads one texel at once, while a model or note leaves a
// pending pick that FinishPendingPick completes from a pixel handed to it. Extraction takes
// several main colours from a whole picture or video frame. Hovering must be updated before a
// press is handled, because the press acts on the swatch remembered from the hover.
constexpr int kExtractedColours = 6;

// The texture a picture or video shows now, or null.
const GpuTexture* ShownTexture(const Item& it, float clock) {
    // A picture that is not playing is asked for its frame at clock 0, whatever the current time.
    if (it.kind == ItemKind::Picture && it.image) return &FrameTexture(*it.image, it.playing ? clock : 0.0f);
    if (it.kind == ItemKind::Video && it.video) return &it.video->texture;
    return nullptr;
}

}  // namespace

void App::CopyTextWithStatus(const std::string& text, const std::string& message) {
    ClipboardContent content;
    content.text = text;
    ClipboardWrite(content);
    ShowStatus(message);
}

void App::PickColourAt(Vec2 windowPoint) {
    const Camera& cam = Active().board.camera;
    const Vec2 p = CameraToBoard(cam, windowPoint);
    Item* hit = Active().board.Pick(p, 0);
    if (!hit) return;
    if (hit->kind == ItemKind::Model || hit->kind == ItemKind::Note) {
        Active().ui.pendingPick = windowPoint;
        Active().ui.pendingPickTarget = hit->id;
        RequestRedraw();
        return;
    }
    const GpuTexture* texture = ShownTexture(*hit, loop.frameTime);
    if (!texture || texture->width <= 0 || texture->height <= 0) return;
    const Vec2 local = BoardToLocal(*hit, p);
    if (local.x < 0 || local.x > 1 || local.y < 0 || local.y > 1) return;
    const UvRect uv = VisibleUv(*hit);
    const float u = uv.uMin + (uv.uMax - uv.uMin) * local.x, v = uv.vMin + (uv.vMax - uv.vMin) * local.y;
    const int column = std::clamp(static_cast<int>(std::floor(u * texture->width)), 0, texture->width - 1);
    const int row = std::clamp(static_cast<int>(std::floor(v * texture->height)), 0, texture->height - 1);
    uint8_t texel[4] = {};
    if (!ReadTexel(*texture, column, row, texel)) return;
    const Rgba colour{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1};
    const EditResult r = AddPickedColour(Active().board, Active().history, hit->id, colour);
    if (!r.changed) return;
    MarkChanged();
    CopyTextWithStatus(ColourHex(colour), r.message);
}

void App::FinishPendingPick(const uint8_t rgba[4]) {
    const uint64_t target = Active().ui.pendingPickTarget;
    Active().ui.pendingPick.reset();
    Active().ui.pendingPickTarget = 0;
    if (!Active().board.Find(target)) return;
    // The frame may be premultiplied by a window alpha below 1: take that back out.
    const float alpha = std::max(0.001f, rgba[3] / 255.0f);
    auto channel = [&](uint8_t v) { return std::min(1.0f, v / 255.0f / alpha); };
    const Rgba colour{channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), 1};
    const EditResult r = AddPickedColour(Active().board, Active().history, target, colour);
    if (!r.changed) return;
    MarkChanged();
    CopyTextWithStatus(ColourHex(colour), r.message);
}

void App::ExtractPaletteOf(uint64_t targetId) {
    const Item* it = Active().board.Find(targetId);
    if (!it) return;
    std::vector<Rgba> colours;
    if (it->kind == ItemKind::Picture && it->image) {
        const std::optional<RgbaImage> pixels = DecodePicture(it->image->bytes);
        if (!pixels) return;
        colours = ExtractMainColours({pixels->pixels.data(), pixels->pixels.size()}, pixels->width, pixels->height,
                                     kExtractedColours);
    } else if (it->kind == ItemKind::Video && it->video) {
        std::vector<uint8_t> rgba;
        if (!it->video->texture.name || !ReadTexture(it->video->texture, rgba)) {
            ShowStatus("No frame of this video is shown yet: play it or step to a frame first");
            return;
        }
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        colours = ExtractMainColours(rgba, it->video->texture.width, it->video->texture.height, kExtractedColours);
    } else {
        return;
    }
    const EditResult r = AddExtractedColours(Active().board, Active().history, targetId, colours);
    if (r.changed) MarkChanged();
    if (!r.message.empty()) ShowStatus(r.message);
}

void App::UpdateSwatchHover(Vec2 mouse, bool uiHasMouse) {
    const SwatchHover before = Active().ui.swatch;
    Active().ui.swatch = {};
    if (!uiHasMouse && tool == Tool::Select && Active().drag.kind == DragKind::None) {
        const Camera& cam = Active().board.camera;
        const SwatchHit hit = SwatchAt(Active().board, CameraToBoard(cam, mouse), cam.zoom, win.uiScale);
        Active().ui.swatch = {hit.paletteId, hit.index, hit.onRemoveMark};
    }
    if (Active().ui.swatch.onRemoveMark) ImGui::SetTooltip("Remove this colour");
    if (Active().ui.swatch.paletteId != before.paletteId || Active().ui.swatch.index != before.index ||
        Active().ui.swatch.onRemoveMark != before.onRemoveMark)
        RequestRedraw();
}

bool App::HandleSwatchPress(Vec2 mouse) {
    if (!Active().ui.swatch.paletteId || !Active().ui.swatch.onRemoveMark) return false;
    const EditResult r = RemovePaletteColour(Active().board, Active().history, Active().selection,
                                             Active().ui.swatch.paletteId, Active().ui.swatch.index);
    if (r.changed) MarkChanged();
    if (!r.message.empty()) ShowStatus(r.message);
    Active().ui.swatch = {};
    (void)mouse;
    return true;
}

}  // namespace pinwall
