// The shortcut overlay's sections, built from the command table.
#include "app/help_sections.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/command_table.h"

namespace pinwall {
namespace {

std::string AllRows(const std::vector<HelpSection>& sections) {
    std::string text;
    for (const HelpSection& s : sections)
        for (const HelpRow& r : s.rows) text += r.keys + " | " + r.meaning + "\n";
    return text;
}

// Every command that a key runs is in the overlay, by its key text as menus show it: the overlay
// can no longer fall behind the table (it once left out Ctrl+, and Ctrl+Shift+M).
TEST(HelpSections, ListEveryCommandWithAKey) {
    const std::vector<HelpSection> sections = HelpSections();
    const std::string text = AllRows(sections);
    // Keys the overlay's rows spell in short, and the row that shows them.
    const std::pair<std::string, std::string> shorthands[] = {
        {"Ctrl+X", "Ctrl+C  X  V  D | "},
        {"Ctrl+D", "Ctrl+C  X  V  D | "},
        {"Shift+Tab / Ctrl+Shift+Tab", "Tab / Ctrl+Tab | Next tab (Shift: previous)"},
        {"Ctrl+", "Ctrl+1..9 | Jump to a saved view"},
        {"Ctrl+Shift+", "Ctrl+Shift+1..9 | Save the view in that slot"},
        {"Shift+\xE2\x86", " | Nudge the selection (Shift: by 10)"},
        {"Alt+", "Alt+1 \xE2\x80\xA6 Alt+0 | Opacity 10 %"},
    };
    for (const Command& c : CommandTable()) {
        if (c.keys[0].key == 0 || !*c.keyText) continue;
        if (text.find(c.keyText) != std::string::npos) continue;
        const std::string keys = c.keyText;
        bool inShort = false;
        for (const auto& [prefix, row] : shorthands)
            if (keys.rfind(prefix, 0) == 0 &&
                (prefix.back() != '+' ||
                 (keys.size() == prefix.size() + 1 && std::isdigit(static_cast<unsigned char>(keys.back())))))
                inShort = inShort || text.find(row) != std::string::npos;
        EXPECT_TRUE(inShort) << c.label << " (" << c.keyText << ")\n" << text;
    }
    for (const char* row : {"Ctrl+, | Settings\n", "Ctrl+Shift+M | Move tab to the window under the pointer\n",
                            "F1 | Keyboard shortcuts\n", "Esc | Cancel / close / deselect\n"})
        EXPECT_NE(text.find(row), std::string::npos) << row << text;
    // The overlay's own rows come first, as they always stood; no key has two rows of its own.
    EXPECT_EQ(sections.front().title, "Board");
    EXPECT_EQ(sections.front().rows.front().keys, "Drag files / Ctrl+V");
    for (const HelpRow& r : sections.back().rows)
        EXPECT_EQ(text.find("\n" + r.keys + " | "), text.rfind("\n" + r.keys + " | ")) << r.keys;
}

}  // namespace
}  // namespace pinwall
