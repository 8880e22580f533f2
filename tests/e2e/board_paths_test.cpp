// Boards and files named on the command line: known by their absolute paths whatever folder the
// program was started in, and a board that cannot be opened leaves its message and no tab.
#include <filesystem>
#include <sstream>

#include "e2e/e2e_support.h"
#include "formats/board_file.h"
#include "library/library.h"
#include "media/picture/image_asset.h"
#include "platform/files.h"

namespace pinwall::test {
namespace {

struct BoardPaths : E2eRun {
    // The program started in folder with the arguments, in screenshot mode, printing its tabs.
    ProgramResult PinwallIn(const std::string& folder, std::vector<std::string> args) {
        args.insert(args.begin(), {"-C", folder, PinwallExe(), "--shot", home / "shot.png", "--print-tabs"});
        ProgramResult r = RunProgram("/usr/bin/env", args, Env());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }
    static std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(BoardPaths, FilesNamedRelativelyAreRecordedAbsolute) {
    std::filesystem::create_directories(home / "refs/sub");
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:#ff0000", home / "refs/red.png"}).exitCode, 0);

    // A picture and the board saved from it, both named from the folder the program started in.
    PinwallIn(home / "refs", {"--library-dir", "../lib", "./red.png", "--save", "sub/../Board.wall"});
    const FileBytes saved = ReadWholeFile(home / "refs/Board.wall");
    ASSERT_TRUE(saved.ok);
    BoardLoad board;
    std::string message;
    ASSERT_TRUE(ParseBoard(saved.bytes, board, message)) << message;
    ASSERT_EQ(board.items.size(), 1u);
    ASSERT_NE(board.items[0].image, nullptr);
    EXPECT_EQ(board.items[0].image->sourcePath, home / "refs/red.png") << "the original is found again from any folder";

    // Opened again from another folder by a relative name: the same board, the same entry.
    const ProgramResult opened = PinwallIn(home / "refs/sub", {"--library-dir", "../../lib", "..//Board.wall"});
    EXPECT_EQ(Lines(opened.out, "tab"),
              (std::vector<std::string>{"tab (active): Board.wall | " + home / "refs/Board.wall"}))
        << opened.out;
    Library library;
    library.folderOverride = home / "lib";
    LoadLibrary(library, "");
    ASSERT_EQ(library.entries.size(), 1u) << "one board, one entry, whatever it was called";
    EXPECT_EQ(library.entries[0].path, home / "refs/Board.wall");
    EXPECT_FALSE(library.entries[0].missing);
}

TEST_F(BoardPaths, ABoardThatCannotBeOpenedLeavesItsMessageAndNoTab) {
    ASSERT_TRUE(WriteBytes(home / "damaged.pur", "this is not a PureRef file"));
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"missing.wall", "status (error): Cannot read missing.wall"},
        {"damaged.pur", "status (error): Not a PureRef board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProgramResult r = PinwallIn(home.path, {c.file});
        EXPECT_EQ(Lines(r.out, "tab"), (std::vector<std::string>{"tab (active): Untitled | "})) << r.out;
        EXPECT_EQ(Lines(r.out, "status"), (std::vector<std::string>{c.message})) << r.out;
    }
}

}  // namespace
}  // namespace pinwall::test
