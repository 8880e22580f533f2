#include "ui/font_names.h"

#include <gtest/gtest.h>

namespace pinwall {
namespace {

TEST(FontNames, DisplayNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"JetBrainsMono-Bold", "JetBrains Mono Bold"},
        {"JetBrainsMono", "JetBrains Mono"},
        {"Roboto2", "Roboto 2"},
        {"Open_Sans-Light", "Open Sans Light"},
        {"AmaticSC", "Amatic SC"},
        {"Amatic-SC", "Amatic SC"},
        {"Inter18pt", "Inter 18pt"},  // digits after letters split, letters after digits do not
        {"ABCFont", "ABCFont"},       // an upper-case run is kept together
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FontDisplayName(in), out) << in;
}

TEST(FontNames, StemStopsAtFirstDot) {
    EXPECT_EQ(FontFileStem("JetBrainsMono-Bold.ttf"), "JetBrainsMono-Bold");
    EXPECT_EQ(FontFileStem("a.b.otf"), "a");
    EXPECT_EQ(FontFileStem("plain"), "plain");
}

}  // namespace
}  // namespace pinwall
