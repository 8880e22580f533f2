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
