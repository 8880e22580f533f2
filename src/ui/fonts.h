// Interface fonts, the icon font and the board font list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace pinwall {

struct BoardFont {
    std::string name;
    ImFont* font = nullptr;
};

struct BakedFont {
    float px = 0;  // baked pixel size (already multiplied by the UI scale)
    ImFont* font = nullptr;
};

// An installed font that has characters the baked ranges lack, merged into every text font.
struct ExtraFace {
    const unsigned char* data = nullptr;  // kept in fileData
    int size = 0;
    int faceIndex = 0;             // within a font collection
    std::vector<uint16_t> ranges;  // its characters, pairs ended by 0
};

struct FontSet {
    float uiScale = 1;
    std::vector<BakedFont> regular;  // interface text with icons merged, by size
    std::vector<BakedFont> bold;
    std::vector<BakedFont> icons;  // icons alone, by size
    bool hasOwnBold = false;       // false: the bold list repeats the regular font
    std::vector<BoardFont> boardFonts;
    // Family of the file behind the regular interface face ("Open Sans", or "DejaVu Sans" when that
    // is missing; empty without either). The face is listed as "Segoe UI", the name boards store.
    std::string regularFamily;
    std::vector<BakedFont> label;       // "JetBrains Mono Bold" at the sizes of dialog titles and big buttons
    std::vector<BakedFont> dialogText;  // "JetBrains Mono" at the size of dialog text
    ImFont* labelFont = nullptr;        // "JetBrains Mono Bold" when present
    ImFont* dialogFont = nullptr;       // "JetBrains Mono" when present
    std::vector<std::unique_ptr<std::vector<unsigned char>>> fileData;  // font files the atlas reads
    std::vector<uint32_t> extraGlyphs;  // characters beyond the baked ranges to bake too, ascending
    std::vector<ExtraFace> extraFaces;  // where they come from (filled by BuildFonts)
};

// Board text is baked at this size and drawn scaled.
constexpr float kBoardFontBakePx = 64.0f;

// Builds every font into the interface library's atlas: the interface fonts at the sizes the panels
// use, the icons, and the board font list from the font folders and the optional system fonts.
// Must run after the library context exists and before its first frame.
bool BuildFonts(FontSet& fonts, float uiScale);

// The same into any atlas; touches nothing else of the interface library, so it may run on
// another thread while the main thread draws with the current atlas.
bool BuildFontAtlas(ImFontAtlas& atlas, FontSet& fonts, float uiScale);

// The interface font nearest to px (window units, multiplied by the UI scale inside).
ImFont* UiFont(const FontSet& fonts, float px, bool bold = false);
ImFont* IconFont(const FontSet& fonts, float px);
// The label font (titles of dialogs, big buttons) and the dialog text font nearest to px, or the
// bold and the regular interface font when those faces are not there.
ImFont* LabelFont(const FontSet& fonts, float px);
ImFont* DialogTextFont(const FontSet& fonts, float px);

// The board font listed under name, or the regular interface face when name is that face's own
// family ("Open Sans", the font of notes from PureRef boards); null when there is none.
ImFont* ListedBoardFont(const FontSet& fonts, const std::string& name);

// ListedBoardFont, else the regular interface font's board entry.
ImFont* BoardFontNamed(const FontSet& fonts, const std::string& name);

}  // namespace pinwall
