// Characters beyond the baked font ranges: the texts in view ask for them, and the fonts are
// baked again with them, on another thread while the window runs (at once for a screenshot).
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>

#include "app/app.h"
#include "app/font_rebuild.h"
#include "app/window_callbacks.h"

namespace pinwall {

FontRebuild::~FontRebuild() {
    if (worker.joinable()) worker.join();
    if (atlas) IM_DELETE(atlas);
}

std::unique_ptr<FontRebuild> StartFontRebuild(std::vector<uint32_t> extraGlyphs, float uiScale) {
    auto rebuild = std::make_unique<FontRebuild>();
    rebuild->atlas = IM_NEW(ImFontAtlas)();
    rebuild->fonts.extraGlyphs = std::move(extraGlyphs);
    FontRebuild* r = rebuild.get();
    r->worker = std::thread([r, uiScale] {
        r->ok = BuildFontAtlas(*r->atlas, r->fonts, uiScale);
        r->done.store(true);
        WakeMainLoop();
    });
    return rebuild;
}

void App::CoverTexts() {
    for (int i = 0; i < TabCount(); ++i) WantGlyphs(glyphs, TabAt(i).doc.title);
    for (const StatusMessage& m : status) WantGlyphs(glyphs, m.text);
    WantGlyphs(glyphs, Active().ui.notes.buffer);
    // The board's names and texts, again whenever the board may have changed.
    const GlyphScan now{Active().id, Active().doc.editCounter, Active().board.items.size(), Active().ui.notes.noteId};
    if (!(now == glyphScan)) {
        glyphScan = now;
        for (const auto& it : Active().board.items) {
            WantGlyphs(glyphs, it->name);
            WantGlyphs(glyphs, it->text);
        }
    }
    if (!win.imguiReady) return;

    // A finished rebuild takes the place of the fonts in use.
    if (fontRebuild && fontRebuild->done.load()) {
        fontRebuild->worker.join();
        if (fontRebuild->ok) {
            ImGuiIO& io = ImGui::GetIO();
            ImFontAtlas* old = io.Fonts;
            io.Fonts = fontRebuild->atlas;
            fontRebuild->atlas = old;  // deleted with the record, after the fonts that pointed into it
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
            std::swap(fonts, fontRebuild->fonts);
            SizeNotesForNewGlyphs(fontRebuild->fonts.extraGlyphs);
        }
        fontRebuild.reset();
        RequestRedraw();
    }
    if (glyphs.fresh.empty() || fontRebuild) return;
    std::vector<uint32_t> merged;
    std::merge(fonts.extraGlyphs.begin(), fonts.extraGlyphs.end(), glyphs.fresh.begin(), glyphs.fresh.end(),
               std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    glyphs.fresh.clear();
    if (ScreenshotMode()) {
        // A screenshot waits for nothing: bake now, so the picture shows every character.
        const std::vector<uint32_t> before = std::move(fonts.extraGlyphs);
        fonts.extraGlyphs = std::move(merged);
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        BuildFonts();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        SizeNotesForNewGlyphs(before);
        return;
    }
    fontRebuild = StartFontRebuild(std::move(merged), win.uiScale);
}

}  // namespace pinwall
