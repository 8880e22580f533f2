// File names for exported items: safe, within the file system's limit, never an existing file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/core/export_file_names.h"

namespace pinwall {
namespace {

TEST(ExportFileNames, BaseNamesAreSafe) {
    const struct {
        std::string title, base;
    } cases[] = {
        {"Sunset", "Sunset"},  {"a/b/c", "a_b_c"}, {std::string("nul\0here", 8), "nul_here"},
        {".hidden", "hidden"}, {"...", "Model"},   {"", "Model"},
        {"./x", "_x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportBaseName(c.title, "Model"), c.base) << c.title;
    EXPECT_EQ(WithoutExtension("photo.final.jpg"), "photo.final");
    EXPECT_EQ(WithoutExtension(".profile"), ".profile");
    EXPECT_EQ(WithoutExtension("plain"), "plain");
}

TEST(ExportFileNames, TakenNamesGetANumber) {
    // Numbering starts at 2, and 2 is taken, so the next name gets 3. The extension is part of the
    // check: Sunset.aco is still free.
    std::set<std::string> existing = {"/out/Sunset.gpl", "/out/Sunset (2).gpl"};
    const auto taken = [&](const std::string& p) { return existing.count(p) > 0; };
    EXPECT_EQ(UniqueExportPath("/out", "Sunset", ".gpl", taken), "/out/Sunset (3).gpl");
    EXPECT_EQ(UniqueExportPath("/out/", "Sunset", ".aco", taken), "/out/Sunset.aco");
}

TEST(ExportFileNames, LongNamesAreCutOnACharacterBoundary) {
    // 200 two-byte characters: 400 bytes, cut to fit 255 with the extension and a number.
    std::string title;
    for (int i = 0; i < 200; ++i) title += "\xC3\xA9";
    std::set<std::string> existing;
    const auto taken = [&](const std::string& p) { return existing.count(p) > 0; };
    for (int round = 0; round < 2; ++round) {
        const std::string path = UniqueExportPath("/out", title, ".glb", taken);
        // Skips the five characters of "/out/".
        const std::string name = path.substr(5);
        EXPECT_LE(name.size(), kMaxFileNameBytes);
        // One byte may stay unused: of 255 bytes the extension takes 4, and the 251 left hold 125
        // two-byte characters, so the name has 254.
        EXPECT_GE(name.size(), kMaxFileNameBytes - 1);
        const size_t stem = name.size() - (round == 0 ? 4 : 8);
        EXPECT_EQ(stem % 2, 0u) << name;  // whole characters only
        EXPECT_EQ(name.substr(stem), round == 0 ? ".glb" : " (2).glb");
        // Marks the name as taken, so the second round needs a number and must cut the title
        // further to make room.
        existing.insert(path);
    }
}

// What a save dialog offers: the title made safe, cut to fit with its extension, in the folder given.
TEST(ExportFileNames, SuggestedSaveNamesComeFromTheTitle) {
    EXPECT_EQ(SuggestedSaveName("/home/ana/boards/", "Forest lighting", "Untitled", ".wall"),
              "/home/ana/boards/Forest lighting.wall");
    EXPECT_EQ(SuggestedSaveName("", "a/b", "Untitled", ".pur"), "a_b.pur");
    EXPECT_EQ(SuggestedSaveName("", "", "Untitled", ".wall"), "Untitled.wall");
    const std::string longTitle(300, 'x');
    EXPECT_EQ(SuggestedSaveName("", longTitle, "Untitled", ".gpl").size(), kMaxFileNameBytes);
}

}  // namespace
}  // namespace pinwall
