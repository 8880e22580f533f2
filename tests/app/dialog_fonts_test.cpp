// The dialogs and big buttons speak in the label and dialog fonts (JetBrains Mono Bold and
// JetBrains Mono) when the fonts folder has them, baked at the sizes they are drawn at.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>

#include <filesystem>

#include "support/run_program.h"
#include "ui/fonts.h"
#include "ui/widgets.h"

namespace pinwall {
namespace {

namespace fs = std::filesystem;

struct ImGuiContextScope {
    ImGuiContextScope() { ImGui::CreateContext(); }
    ~ImGuiContextScope() { ImGui::DestroyContext(); }
};

float Advance(ImFont* font, ImWchar c) {
    const ImFontGlyph* g = font->FindGlyphNoFallback(c);
    return g ? g->AdvanceX : -1;
}

TEST(DialogFonts, TitlesTextAndBigButtonsUseTheLabelAndDialogFontsAtTheirSizes) {
    const fs::path shipped = "/usr/share/fonts/truetype/jetbrains-mono";
    if (!fs::exists(shipped / "JetBrainsMono-Bold.ttf") || !fs::exists(shipped / "JetBrainsMono-Regular.ttf"))
        GTEST_SKIP() << "fonts-jetbrains-mono missing";
    test::TempDir config;
    fs::create_directories(config / "Pinwall/fonts");
    fs::copy_file(shipped / "JetBrainsMono-Bold.ttf", config / "Pinwall/fonts/JetBrainsMono-Bold.ttf");
    fs::copy_file(shipped / "JetBrainsMono-Regular.ttf", config / "Pinwall/fonts/JetBrainsMono.ttf");
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string kept = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);

    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        ImGuiContextScope imgui;
        FontSet fonts;
        ASSERT_TRUE(BuildFonts(fonts, scale));
        ASSERT_TRUE(fonts.labelFont && fonts.dialogFont) << "both faces were found";
        // Baked at the drawn sizes, not scaled from the board's large bake; one width per letter.
        struct Want {
            ImFont* font;
            float px;
        };
        for (const Want& w : {Want{LabelFont(fonts, 15), 15}, Want{LabelFont(fonts, 14.5f), 14.5f},
                              Want{LabelFont(fonts, 12.5f), 12.5f}, Want{DialogTextFont(fonts, 12.5f), 12.5f}}) {
            ASSERT_NE(w.font, nullptr);
            EXPECT_FLOAT_EQ(w.font->FontSize, std::round(w.px * scale * 2) / 2);
            EXPECT_GT(Advance(w.font, 'i'), 0);
            EXPECT_FLOAT_EQ(Advance(w.font, 'i'), Advance(w.font, 'M')) << "a monospaced face";
        }
        EXPECT_NE(LabelFont(fonts, 15), UiFont(fonts, 15, true));
        EXPECT_NE(DialogTextFont(fonts, 12.5f), UiFont(fonts, 12.5f));

        // A big button's label is measured in the monospaced label font: as wide for thin letters
        // as for broad ones.
        const UiContext ui{&fonts, scale};
        for (bool compact : {false, true}) {
            const float thin = MeasureBigButton(ui, "iiiiiiiiiiiiiiiiiiiiiiii", false, compact).x;
            const float broad = MeasureBigButton(ui, "MMMMMMMMMMMMMMMMMMMMMMMM", false, compact).x;
            EXPECT_FLOAT_EQ(thin, broad) << "compact " << compact;
        }
    }
    if (old)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(DialogFonts, WithoutTheFacesTheInterfaceFontsStandIn) {
    test::TempDir config;
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string kept = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    {
        ImGuiContextScope imgui;
        FontSet fonts;
        ASSERT_TRUE(BuildFonts(fonts, 1));
        ASSERT_EQ(fonts.labelFont, nullptr) << "no fonts folder of this test has the face";
        ASSERT_EQ(fonts.dialogFont, nullptr);
        EXPECT_EQ(LabelFont(fonts, 15), UiFont(fonts, 15, true));
        EXPECT_EQ(DialogTextFont(fonts, 12.5f), UiFont(fonts, 12.5f));
    }
    if (old)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pinwall
