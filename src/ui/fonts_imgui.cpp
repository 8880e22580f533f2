#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/file_limits.h"
#include "platform/files.h"
#include "ui/font_names.h"
#include "ui/fonts.h"
#include "ui/glyph_coverage.h"

namespace pinwall {

// Declared outside the unnamed namespace, and with extern, because a const object would otherwise
// be private to this translation unit.
extern const unsigned char kIconFontData[];
extern const std::size_t kIconFontSize;

namespace {

// Sizes the panels draw text and icons at, in window units.
constexpr float kTextSizes[] = {9, 10, 11, 11.5f, 12, 12.5f, 13, 13.5f, 14, 14.5f, 15, 16, 18, 20, 24};
constexpr float kIconSizes[] = {9, 11.5f, 12, 14, 15, 16, 20, 24};

// Points at a constant table, so it doesn't depend on the order in which translation units are
// initialised. The atlas keeps range pointers, so these tables need static storage.
const ImWchar* const kTextRanges = BakedTextRanges();
const ImWchar kIconRanges[] = {0xE000, 0xE5FF, 0};
// Glyphs the interface fonts may lack, taken from DejaVu Sans.
const ImWchar kFallbackRanges[] = {0x2190, 0x21FF, 0};

// Copies the bytes into a vector owned by fonts.fileData and returns a pointer to them. The vector
// sits behind a unique_ptr, so the pointer stays good when fileData grows. It dies with
// fileData.clear(), so the atlas has to be cleared first.
const unsigned char* Keep(FontSet& fonts, std::vector<uint8_t> bytes, int& size) {
    auto data = std::make_unique<std::vector<unsigned char>>(bytes.begin(), bytes.end());
    size = static_cast<int>(data->size());
    const unsigned char* p = data->data();
    fonts.fileData.push_back(std::move(data));
    return p;
}

// data must outlive the atlas's use of it, as the bytes from Keep do: the atlas is told that it
// doesn't own them. With merge, glyphs go into the font added last, and a character already there
// keeps its first glyph.
ImFont* AddFont(ImFontAtlas& atlas, const unsigned char* data, int size, float px, const ImWchar* ranges,
                const std::string& name, bool merge = false) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = !merge;
    snprintf(config.Name, sizeof config.Name, "%.39s", name.c_str());
    return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data), size, px, &config, ranges);
}

// Merges the characters beyond the baked ranges into the font added last, at its size.
void MergeExtras(ImFontAtlas& atlas, const FontSet& fonts, float px) {
    // The atlas keeps the pointer to face.ranges, so extraFaces must not change between here and
    // Build. px should be the base font's size, or the merged characters stand out from the text.
    for (const ExtraFace& face : fonts.extraFaces) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;
        config.MergeMode = true;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.FontNo = face.faceIndex;
        atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face.data), face.size, px, &config, face.ranges.data());
    }
}

// The installed fonts that have the characters, each with the characters it gives.
void FindExtraFaces(FontSet& fonts) {
    fonts.extraFaces.clear();
    if (fonts.extraGlyphs.empty() || !FcInit()) return;
    struct Found {
        std::string file;
        int index = 0;
        std::vector<uint32_t> glyphs;
    };
    std::vector<Found> found;
    for (uint32_t cp : fonts.extraGlyphs) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, cp) &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                const std::string path = reinterpret_cast<const char*>(file);
                auto it = std::find_if(found.begin(), found.end(),
                                       [&](const Found& f) { return f.file == path && f.index == index; });
                if (it == found.end()) it = found.insert(found.end(), Found{path, index, {}});
                it->glyphs.push_back(cp);
            }
            FcPatternDestroy(match);
        }
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    for (Found& f : found) {
        FileBytes bytes = ReadWholeFile(f.file, kMaxFontFileBytes);
        if (!bytes.ok || bytes.bytes.size() < 64) continue;
        ExtraFace face;
        face.data = Keep(fonts, std::move(bytes.bytes), face.size);
        face.faceIndex = f.index;
        face.ranges = RangesOf(f.glyphs);
        fonts.extraFaces.push_back(std::move(face));
    }
}

void MergeIcons(ImFontAtlas& atlas, float px) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = true;
    config.OversampleH = 1;
    config.GlyphMinAdvanceX = px;
    atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(kIconFontData), static_cast<int>(kIconFontSize), px, &config,
                               kIconRanges);
}

// The first of the files that can be read; which one it was goes to *which.
std::vector<uint8_t> FirstReadable(std::initializer_list<const char*> paths, size_t* which = nullptr) {
    size_t i = 0;
    for (const char* p : paths) {
        FileBytes f = ReadWholeFile(p, kMaxFontFileBytes);
        if (f.ok && f.bytes.size() >= 64) {
            if (which) *which = i;
            return f.bytes;
        }
        ++i;
    }
    return {};
}

// The file of an installed font family, found by fontconfig; "" when the family is not installed.
std::string SystemFontFile(const char* family) {
    std::string path;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_STYLE, nullptr);
    // FcFontList lists fonts of this family without substituting another, unlike FcFontMatch, so a
    // missing family leaves path empty.
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont && path.empty(); ++i) {
            FcChar8* file = nullptr;
            FcChar8* style = nullptr;
            FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style);
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            const std::string s = style ? reinterpret_cast<const char*>(style) : "";
            // A plain style is taken by name. A lone font is taken whatever its style: a family
            // with just Bold gives that file, while one with Bold and Italic gives none.
            if (s.empty() || s == "Regular" || s == "Book" || s == "Normal" || set->nfont == 1)
                path = reinterpret_cast<const char*>(file);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return path;
}

bool Listed(const FontSet& fonts, const std::string& name) {
    return std::any_of(fonts.boardFonts.begin(), fonts.boardFonts.end(),
                       [&](const BoardFont& b) { return b.name == name; });
}

// The file's data as kept for the atlas, for baking the face at more sizes; null when it was not added.
const unsigned char* AddBoardFontFile(ImFontAtlas& atlas, FontSet& fonts, const std::string& path,
                                      const std::string& name, int& size) {
    if (Listed(fonts, name)) return nullptr;
    FileBytes f = ReadWholeFile(path, kMaxFontFileBytes);
    if (!f.ok || f.bytes.size() < 64) return nullptr;
    const unsigned char* data = Keep(fonts, std::move(f.bytes), size);
    if (ImFont* font = AddFont(atlas, data, size, kBoardFontBakePx, kTextRanges, name)) {
        MergeExtras(atlas, fonts, kBoardFontBakePx);
        fonts.boardFonts.push_back({name, font});
        return data;
    }
    return nullptr;
}

// The dialog's and big buttons' faces, baked at the sizes they are drawn at so that they stay sharp.
constexpr float kLabelSizes[] = {12.5f, 14.5f, 15};
constexpr float kDialogTextSizes[] = {12.5f};

void BakeSizes(ImFontAtlas& atlas, const FontSet& fonts, const unsigned char* data, int size, const std::string& name,
               std::span<const float> sizes, std::vector<BakedFont>& into) {
    for (float px : sizes) {
        const float baked = std::round(px * fonts.uiScale * 2) / 2;
        if (ImFont* font = AddFont(atlas, data, size, baked, kTextRanges, name)) {
            MergeExtras(atlas, fonts, baked);
            into.push_back({px, font});
        }
    }
}

ImFont* Nearest(const std::vector<BakedFont>& list, float px) {
    ImFont* best = nullptr;
    float bestDiff = 1e9f;
    for (const BakedFont& b : list) {
        const float diff = std::fabs(b.px - px);
        // The strict comparison keeps the earlier entry on a tie. 13.5 leads the text lists, so
        // 13.75 gives 13.5 rather than 14, while 17 gives 16 rather than 18.
        if (diff < bestDiff) {
            bestDiff = diff;
            best = b.font;
        }
    }
    // With no usable entry the answer is the current atlas's first font, or null when it has none.
    return best ? best : ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
}

}  // namespace

bool BuildFonts(FontSet& fonts, float uiScale) { return BuildFontAtlas(*ImGui::GetIO().Fonts, fonts, uiScale); }

bool BuildFontAtlas(ImFontAtlas& atlas, FontSet& fonts, float uiScale) {
    fonts.uiScale = uiScale;
    atlas.Clear();
    // A rebuild (more characters to bake) starts from nothing: the old fonts are gone with the atlas.
    fonts.regular.clear();
    fonts.bold.clear();
    fonts.label.clear();
    fonts.dialogText.clear();
    fonts.icons.clear();
    fonts.boardFonts.clear();
    fonts.fileData.clear();
    FindExtraFaces(fonts);
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;

    int regularSize = 0, boldSize = 0;
    size_t regularFile = 0;
    std::vector<uint8_t> regularBytes = FirstReadable(
        {"/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        &regularFile);
    fonts.regularFamily = regularBytes.empty() ? "" : regularFile == 0 ? "Open Sans" : "DejaVu Sans";
    std::vector<uint8_t> boldBytes = FirstReadable({"/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf",
                                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    const unsigned char* regular = regularBytes.empty() ? nullptr : Keep(fonts, std::move(regularBytes), regularSize);
    const unsigned char* bold = boldBytes.empty() ? nullptr : Keep(fonts, std::move(boldBytes), boldSize);
    fonts.hasOwnBold = bold != nullptr;
    int fallbackSize = 0;
    std::vector<uint8_t> fallbackBytes = FirstReadable({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    const unsigned char* fallback =
        fallbackBytes.empty() ? nullptr : Keep(fonts, std::move(fallbackBytes), fallbackSize);

    // Interface text, the 13.5 px regular font first so that it is the library's default.
    std::vector<float> sizes(std::begin(kTextSizes), std::end(kTextSizes));
    std::stable_partition(sizes.begin(), sizes.end(), [](float s) { return s == 13.5f; });
    for (int weight = 0; weight < 2; ++weight) {
        const unsigned char* data = weight == 0 ? regular : (bold ? bold : regular);
        const int dataSize = weight == 0 ? regularSize : (bold ? boldSize : regularSize);
        for (float size : sizes) {
            const float px = std::round(size * uiScale * 2) / 2;
            ImFont* font = nullptr;
            if (data) {
                font = AddFont(atlas, data, dataSize, px, kTextRanges, weight ? "Segoe UI Semibold" : "Segoe UI");
            } else {
                ImFontConfig config;
                config.SizePixels = px;
                font = atlas.AddFontDefault(&config);
            }
            if (fallback) AddFont(atlas, fallback, fallbackSize, px, kFallbackRanges, "fallback", true);
            MergeExtras(atlas, fonts, px);
            MergeIcons(atlas, std::round(px * 16.0f / 13.5f));
            (weight == 0 ? fonts.regular : fonts.bold).push_back({size, font});
        }
    }
    for (float size : kIconSizes) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;
        config.OversampleH = 1;
        const float px = std::round(size * uiScale);
        ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(kIconFontData),
                                                  static_cast<int>(kIconFontSize), px, &config, kIconRanges);
        fonts.icons.push_back({size, font});
    }

    // The board font list.
    fonts.boardFonts.clear();
    if (regular) {
        fonts.boardFonts.push_back(
            {"Segoe UI", AddFont(atlas, regular, regularSize, kBoardFontBakePx, kTextRanges, "Segoe UI")});
        MergeExtras(atlas, fonts, kBoardFontBakePx);
    }
    if (bold) {
        fonts.boardFonts.push_back(
            {"Segoe UI Semibold", AddFont(atlas, bold, boldSize, kBoardFontBakePx, kTextRanges, "Segoe UI Semibold")});
        MergeExtras(atlas, fonts, kBoardFontBakePx);
    }
    std::vector<std::string> folders{ResourceFolder() + "fonts/"};
    const std::string appData = AppDataFolder();
    if (!appData.empty()) folders.push_back(appData + "fonts/");
    for (const std::string& folder : folders) {
        if (folder == "fonts/") continue;
        for (const std::string& path : FindFiles(folder, {".ttf", ".otf"}, false)) {
            const std::string name = FontDisplayName(FontFileStem(FileName(path)));
            int size = 0;
            const unsigned char* data = AddBoardFontFile(atlas, fonts, path, name, size);
            if (data && name == "JetBrains Mono Bold")
                BakeSizes(atlas, fonts, data, size, name, kLabelSizes, fonts.label);
            if (data && name == "JetBrains Mono")
                BakeSizes(atlas, fonts, data, size, name, kDialogTextSizes, fonts.dialogText);
        }
    }
    const std::pair<const char*, const char*> systemFonts[] = {
        {"Segoe Print", "Segoe Print"}, {"Segoe Script", "Segoe Script"},
        {"Georgia", "Georgia"},         {"Consolas", "Consolas"},
        {"Impact", "Impact"},           {"Comic Sans MS", "Comic Sans MS"}};
    if (FcInit()) {
        for (const auto& [family, name] : systemFonts) {
            if (Listed(fonts, name)) continue;
            const std::string file = SystemFontFile(family);
            int size = 0;
            if (!file.empty()) AddBoardFontFile(atlas, fonts, file, name, size);
        }
    }

    if (!atlas.Build()) return false;
    // The pixels the renderer uploads, made here so that a rebuild away from the main thread
    // leaves only the upload to it.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    fonts.labelFont = nullptr;
    fonts.dialogFont = nullptr;
    for (const BoardFont& b : fonts.boardFonts) {
        if (b.name == "JetBrains Mono Bold") fonts.labelFont = b.font;
        if (b.name == "JetBrains Mono") fonts.dialogFont = b.font;
    }
    return true;
}

ImFont* UiFont(const FontSet& fonts, float px, bool bold) { return Nearest(bold ? fonts.bold : fonts.regular, px); }

ImFont* LabelFont(const FontSet& fonts, float px) {
    return fonts.label.empty() ? UiFont(fonts, px, true) : Nearest(fonts.label, px);
}

ImFont* DialogTextFont(const FontSet& fonts, float px) {
    return fonts.dialogText.empty() ? UiFont(fonts, px) : Nearest(fonts.dialogText, px);
}

ImFont* IconFont(const FontSet& fonts, float px) { return Nearest(fonts.icons, px); }

ImFont* ListedBoardFont(const FontSet& fonts, const std::string& name) {
    if (name.empty()) return nullptr;
    for (const BoardFont& b : fonts.boardFonts)
        if (b.name == name && b.font) return b.font;
    // The regular interface face is listed under its Windows name; its own family name finds it too.
    if (name == fonts.regularFamily && !fonts.boardFonts.empty() && fonts.boardFonts.front().name == "Segoe UI")
        return fonts.boardFonts.front().font;
    return nullptr;
}

ImFont* BoardFontNamed(const FontSet& fonts, const std::string& name) {
    if (ImFont* font = ListedBoardFont(fonts, name)) return font;
    return fonts.boardFonts.empty() ? UiFont(fonts, 13.5f) : fonts.boardFonts.front().font;
}

}  // namespace pinwall
