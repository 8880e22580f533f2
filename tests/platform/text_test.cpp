#include <gtest/gtest.h>

#include <memory>

#include "platform/files.h"

namespace pinwall {
namespace {

TEST(FileNames, ExtensionAndName) {
    struct Case {
        const char* path;
        const char* extension;
        const char* name;
    };
    const Case cases[] = {
        {"/boards/Trip.Final.WALL", ".wall", "Trip.Final.WALL"},
        {"C:\\refs\\Photo.JPG", ".jpg", "Photo.JPG"},
        {"mixed\\dir/file.tar.GZ", ".gz", "file.tar.GZ"},
        {"/a.folder/README", "", "README"},
        {"noext", "", "noext"},
        {"/home/user/.bashrc", ".bashrc", ".bashrc"},
        {"name.", ".", "name."},
        {"/trailing/", "", ""},
        {"", "", ""},
        {"/Ünï.PNG", ".png", "Ünï.PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExtension(c.path), c.extension);
        EXPECT_EQ(FileName(c.path), c.name);
    }
}

TEST(FileNames, LongNamesAreCutOnACharacterBoundaryAndKeepTheirEnding) {
    const std::string e2 = "\xC3\xA9";          // é, two bytes
    const std::string e3 = "\xE2\x82\xAC";      // €, three bytes
    const std::string e4 = "\xF0\x9F\x98\x80";  // an emoji, four bytes
    struct Case {
        std::string base, ending;
        size_t max;
        std::string name;
    };
    const Case cases[] = {
        {"short", ".png", 255, "short.png"},
        {std::string(255, 'a'), "", 255, std::string(255, 'a')},
        {std::string(300, 'a'), "", 255, std::string(255, 'a')},
        {std::string(300, 'a'), ".png", 255, std::string(251, 'a') + ".png"},
        {std::string(300, 'a'), " (2).png", 255, std::string(247, 'a') + " (2).png"},
        {std::string(300, 'a'), " (12).jpeg", 255, std::string(245, 'a') + " (12).jpeg"},
        // A character that would be split at the cut is left out whole.
        {"ab" + e2, ".x", 4, "ab.x"},
        {"ab" + e2, ".x", 5, "ab.x"},
        {"ab" + e2, ".x", 6, "ab" + e2 + ".x"},
        {"a" + e3 + "b", ".png", 7, "a.png"},
        {"a" + e3 + "b", ".png", 8, "a" + e3 + ".png"},
        {"a" + e3 + "b", ".png", 9, "a" + e3 + "b.png"},
        {e4 + e4, "", 7, e4},
        {e4 + e4, "", 8, e4 + e4},
        // An ending longer than the limit is kept whole, with nothing of the base.
        {"name", " (2).png", 6, " (2).png"},
        {"", ".png", 255, ".png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + c.ending + " / " + std::to_string(c.max));
        EXPECT_EQ(FitFileName(c.base, c.ending, c.max), c.name);
    }
    // Two-byte characters all the way: 251 bytes are left beside ".glb", so 125 whole characters.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += e2;
    const std::string fitted = FitFileName(accents, ".glb");
    EXPECT_EQ(fitted.size(), 254u);
    EXPECT_EQ(fitted.substr(250), ".glb");
}

// Runs FoldCase on a heap copy of exactly the input's size so that a read past the end is
// caught by the address sanitizer.
std::string FoldExact(std::string_view text) {
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::copy(text.begin(), text.end(), copy.get());
    return FoldCase(std::string_view(copy.get(), text.size()));
}

TEST(FoldCase, LowersLatinAndCyrillicCapitalsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"Hello WORLD 123 @[`{", "hello world 123 @[`{"},
        {"ПРИВЕТ Мир", "привет мир"},                                          // U+0410..U+042F
        {"\u0400\u0401\u0404\u0406\u040F", "\u0450\u0451\u0454\u0456\u045F"},  // U+0400..U+040F
        {"\u0490\u0491", "\u0491\u0491"},                                      // Ghe with upturn
        {"ÀÉÎÕÜ àé", "ÀÉÎÕÜ àé"},                                              // accented Latin unchanged
        {"ΩΣ", "ΩΣ"},                                                          // Greek unchanged
        {"A\U0001F600B", "a\U0001F600b"},                                      // four-byte characters pass through
        {"\xC1\x81", "a"},                                                     // over-long 'A' decodes as 'A'
        {"\x80Z", "\xC2\x80z"},                                                // a stray continuation byte is U+0080
        {"\xC3"
         "A",
         "\xC3\x81"},  // following byte taken unchecked
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(input)));
        EXPECT_EQ(FoldExact(input), expected);
    }
}

TEST(FoldCase, TruncatedSequenceAtTheEndStaysInBounds) {
    // Only the bytes present are decoded: a lone lead byte keeps its low bits.
    EXPECT_EQ(FoldExact("A\xD0"), "a\x10");
    EXPECT_EQ(FoldExact("B\xE2\x82"), "b\xC2\x82");
    EXPECT_EQ(FoldExact("\xF0\x9F\x98"), "\xDF\x98");
    EXPECT_EQ(FoldExact("\xF7"), "\x07");
}

}  // namespace
}  // namespace pinwall
