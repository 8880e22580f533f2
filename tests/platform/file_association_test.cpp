#include "platform/file_association.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform/scratch_folder.h"

namespace pinwall {
namespace {

using test::ReadText;
using test::ScopedEnv;
using test::ScratchFolder;
using test::WriteText;

// A private data home, and a stand-in xdg-mime early on PATH that records its arguments (so the
// user's real default applications are never touched). The real update-mime-database, when
// installed, still runs.
struct FileAssociationTest : testing::Test {
    // Declaration order matters: dataHome is built from scratch and dataEnv from dataHome, so each
    // must come after the one it reads.
    ScratchFolder scratch;
    std::string dataHome = scratch / "data";
    ScopedEnv dataEnv{"XDG_DATA_HOME", dataHome};
    std::unique_ptr<ScopedEnv> pathEnv;

    void SetUp() override {
        WriteText(scratch / "xdg-mime",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/args\"\n");
        chmod((scratch / "xdg-mime").c_str(), 0755);
        const char* old = getenv("PATH");
        // The old PATH stays behind the scratch folder so that other tools are still found. getenv
        // gives null when PATH is unset, which must not reach the string concatenation.
        pathEnv = std::make_unique<ScopedEnv>("PATH", scratch.path + ":" + (old ? old : ""));
    }
    std::string DesktopEntry() const { return ReadText(dataHome + "/applications/pinwall.desktop"); }
    std::string MimePackage() const { return ReadText(dataHome + "/mime/packages/pinwall.xml"); }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(FileAssociationTest, RegistersThisProgramForWallFiles) {
    EXPECT_FALSE(IsFileTypeRegistered());
    ASSERT_TRUE(RegisterFileType());

    const std::string entry = DesktopEntry();
    // rfind with position 0 can match at the very start and nowhere else, so this means "begins
    // with".
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    // The newlines on both sides make each match a whole line, not part of a longer one.
    for (const char* line : {"\nType=Application\n", "\nName=Pinwall\n", "\nMimeType=application/x-pinwall-board;\n",
                             "\nTerminal=false\n"})
        EXPECT_TRUE(Contains(entry, line)) << line;
    const std::string exe = ExecutablePath();
    ASSERT_NE(exe.find(program_invocation_short_name), std::string::npos) << exe;
    // The %f stands outside the quotes because it is a field code that the launcher replaces with
    // the file's path, not part of the program's name.
    EXPECT_TRUE(Contains(entry, "\nExec=\"" + exe + "\" %f\n")) << entry;

    const std::string package = MimePackage();
    EXPECT_TRUE(Contains(package, "<mime-type type=\"application/x-pinwall-board\">")) << package;
    EXPECT_TRUE(Contains(package, "<glob pattern=\"*.wall\"/>")) << package;
    EXPECT_TRUE(Contains(package, "<comment>Pinwall Board</comment>")) << package;
    EXPECT_EQ(ReadText(scratch / "args"), "default\npinwall.desktop\napplication/x-pinwall-board\n");
    // The real tool accepts the package and builds the user's glob table from it.
    if (FileExists("/usr/bin/update-mime-database"))
        EXPECT_TRUE(Contains(ReadText(dataHome + "/mime/globs2"), ":application/x-pinwall-board:*.wall\n"));

    EXPECT_TRUE(IsFileTypeRegistered());
}

TEST_F(FileAssociationTest, NotRegisteredWhenAFileDiffers) {
    ASSERT_TRUE(RegisterFileType());
    const std::string entry = DesktopEntry();
    const std::string entryPath = dataHome + "/applications/pinwall.desktop";
    // A well-formed entry that names another program must not count as this program's
    // registration.
    WriteText(entryPath, DesktopEntryText("/opt/other/pinwall"));
    EXPECT_FALSE(IsFileTypeRegistered());
    // One extra newline at the end is enough to fail, so the entry has to match exactly.
    WriteText(entryPath, entry + "\n");
    EXPECT_FALSE(IsFileTypeRegistered());
    // Putting the saved text back shows that the two refusals came from the edits and not from
    // some other change.
    WriteText(entryPath, entry);
    EXPECT_TRUE(IsFileTypeRegistered());
    // The desktop entry is intact again here, so the missing package alone must cause the refusal.
    ASSERT_TRUE(DeleteFilePath(dataHome + "/mime/packages/pinwall.xml"));
    EXPECT_FALSE(IsFileTypeRegistered());
}

TEST_F(FileAssociationTest, DataHomeDefaultsToTheHomeFolder) {
    ScopedEnv home("HOME", scratch / "home");
    // A relative XDG_DATA_HOME is treated like an unset one: both lead to .local/share below HOME.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/data"}) {
        ScopedEnv data("XDG_DATA_HOME", value);
        EXPECT_FALSE(IsFileTypeRegistered());
        ASSERT_TRUE(RegisterFileType());
        EXPECT_TRUE(FileExists(scratch / "home/.local/share/applications/pinwall.desktop"));
        EXPECT_TRUE(FileExists(scratch / "home/.local/share/mime/packages/pinwall.xml"));
        EXPECT_TRUE(IsFileTypeRegistered());
        // Without this the second round would find the first round's files, and its opening check
        // for "not registered" would fail.
        std::filesystem::remove_all(scratch / "home");
    }
    // The fixture's own data home must have stayed empty, since the inner variable hid it during
    // both rounds.
    EXPECT_FALSE(FileExists(dataHome + "/applications/pinwall.desktop"));
}

// Inside the quotes ", `, $ and \ take a backslash, % is doubled, and then the line as a whole
// doubles each backslash once more.
TEST(DesktopEntryText, QuotesAndEscapesTheProgramPath) {
    struct Case {
        const char* exe;
        const char* exec;
    } cases[] = {
        {"/opt/My Apps/pinwall", R"(Exec="/opt/My Apps/pinwall" %f)"},
        {R"(/opt/say "hi"/pinwall)", R"(Exec="/opt/say \\"hi\\"/pinwall" %f)"},
        {"/opt/$HOME/`id`/pinwall", R"(Exec="/opt/\\$HOME/\\`id\\`/pinwall" %f)"},
        {R"(/opt/back\slash/pinwall)", R"(Exec="/opt/back\\\\slash/pinwall" %f)"},
        {"/opt/100%/pinwall", R"(Exec="/opt/100%%/pinwall" %f)"},
        {"/opt/two\nlines/pinwall", R"(Exec="/opt/two\nlines/pinwall" %f)"},
    };
    // For example, a quote first becomes \" and then \\", and one backslash becomes two and then
    // four. A newline ends up as a single \n escape, so it cannot break the line in two.
    for (const Case& c : cases) {
        const std::string entry = DesktopEntryText(c.exe);
        EXPECT_TRUE(Contains(entry, std::string("\n") + c.exec + "\n")) << c.exe << "\n" << entry;
    }
}

// The entry an installed copy writes replaces its package's menu entry for this user: it is shown in
// the menu with the icon, opens PureRef boards too, and hides itself once that copy is gone.
TEST(DesktopEntryText, MenuEntryOfAnInstalledCopy) {
    const std::string entry = DesktopEntryText("/usr/bin/pinwall", true);
    for (const char* line :
         {"\nExec=\"/usr/bin/pinwall\" %f\n", "\nTryExec=/usr/bin/pinwall\n", "\nIcon=pinwall\n",
          "\nMimeType=application/x-pinwall-board;application/x-pureref-board;\n", "\nCategories=Graphics;Viewer;\n"})
        EXPECT_TRUE(Contains(entry, line)) << line << entry;
    EXPECT_FALSE(Contains(entry, "NoDisplay")) << entry;
    EXPECT_TRUE(Contains(DesktopEntryText("/usr/bin/pinwall"), "\nNoDisplay=true\n"));
    EXPECT_TRUE(Contains(DesktopEntryText("/opt/a\\b/pinwall", true), "\nTryExec=/opt/a\\\\b/pinwall\n"));
    // The desktop's validator, where installed, accepts both kinds.
    if (!FileExists("/usr/bin/desktop-file-validate")) return;
    ScratchFolder scratch;
    for (bool menu : {false, true}) {
        const std::string path = scratch / "pinwall.desktop";
        WriteText(path, DesktopEntryText("/usr/bin/pinwall", menu));
        EXPECT_EQ(RunTool({"desktop-file-validate", path}), 0) << menu;
    }
}

// The desktop's own launcher reads the entry back: a program at a path full of quoting traps is
// started, with the board file as one argument. (No "%" here: that launcher checks that the
// program exists before it undoes the "%%".)
TEST(DesktopEntryText, DesktopLauncherStartsTheNamedProgram) {
    if (!FileExists("/usr/bin/gio")) GTEST_SKIP() << "no desktop launcher (gio) to read the entry";
    ScratchFolder scratch;
    const std::string folder = scratch / R"(say "hi" $HOME `id` back\slash)";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string program = folder + "/record";
    // The script writes to a .part name and renames it at the end, so the wait below never sees a
    // half-written record. It prints $0 first to show which path was started.
    WriteText(program,
              "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD.part\"\n"
              "mv \"$RECORD.part\" \"$RECORD\"\n");
    chmod(program.c_str(), 0755);
    const std::string entry = scratch / "pinwall.desktop";
    WriteText(entry, DesktopEntryText(program));
    // The script learns where to write from this variable, which it inherits through the launcher.
    ScopedEnv record("RECORD", scratch / "record.txt");
    EXPECT_EQ(RunTool({"gio", "launch", entry, "/tmp/a board.wall"}), 0);
    // The launcher's exit does not prove that the program has finished, so the record is awaited.
    ASSERT_TRUE(test::WaitUntil([&] { return FileExists(scratch / "record.txt"); }, std::chrono::seconds(20)));
    EXPECT_EQ(ReadText(scratch / "record.txt"), program + "\n/tmp/a board.wall\n");
}

}  // namespace
}  // namespace pinwall
