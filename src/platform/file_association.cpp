/*
 * Registers the board file type for the current user by writing a desktop entry and a MIME package
 * below the data folder, then running the desktop's tools. The same text builders serve writing
 * and checking: registration counts as present only when both files hold exactly what would be
 * written now. A change to the texts or a moved program therefore makes the check fail until
 * registration runs again.
 */
#include "platform/file_association.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/processes.h"

namespace pinwall {
namespace {

constexpr uint64_t kMaxRegistrationFileBytes = 64 * 1024;

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; "" without either.
std::string DataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return "";
}

std::string DesktopEntryPath(const std::string& dataHome) { return dataHome + "/applications/pinwall.desktop"; }
std::string MimePackagePath(const std::string& dataHome) { return dataHome + "/mime/packages/pinwall.xml"; }

// The program as the first argument of an Exec line: quoted, with ", `, $ and \ escaped by a
// backslash and % doubled; then the whole value escaped as a desktop-entry string, which doubles
// every backslash again and writes line breaks and tabs as \n, \r and \t.
std::string ExecProgram(const std::string& exePath) {
    std::string quoted = "\"";
    for (char c : exePath) {
        // These characters keep a special meaning inside double quotes, and a lone % would start a
        // field code such as %f.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // This pass must come second, since it also has to double the backslashes added above: /a$b is
    // first quoted as "/a\$b" and ends up as "/a\\$b".
    std::string value;
    for (char c : quoted) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\r':
                value += "\\r";
                break;
            case '\t':
                value += "\\t";
                break;
            default:
                value += c;
        }
    }
    return value;
}

bool FileHolds(const std::string& path, const std::string& text) {
    const FileBytes file = ReadFilePrefix(path, kMaxRegistrationFileBytes);
    // Sizes are compared first because std::equal walks the whole of text and would run past the
    // end of a shorter file.
    return file.ok && file.bytes.size() == text.size() && std::equal(text.begin(), text.end(), file.bytes.begin());
}

}  // namespace

// The %f stands outside the quoted program, where the desktop replaces it with the file being
// opened.
std::string DesktopEntryText(const std::string& exePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pinwall\n"
           "Comment=Open a Pinwall board\n"
           "Exec=" +
           ExecProgram(exePath) +
           " %f\n"
           "MimeType=" +
           std::string(kBoardMimeType) +
           ";\n"
           "Terminal=false\n"
           "NoDisplay=true\n";
}

std::string MimePackageText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kBoardMimeType) +
           "\">\n"
           "    <comment>Pinwall Board</comment>\n"
           "    <glob pattern=\"*.wall\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

bool RegisterFileType() {
    const std::string exe = ExecutablePath();
    const std::string dataHome = DataHome();
    if (exe.empty() || dataHome.empty()) return false;
    // The error code keeps create_directories from throwing on file system errors. It is not
    // examined, because a missing folder shows up when the write below fails.
    std::error_code ec;
    std::filesystem::create_directories(dataHome + "/applications", ec);
    std::filesystem::create_directories(dataHome + "/mime/packages", ec);
    // The || stops at the first failure, so the MIME package is not attempted when the desktop
    // entry could not be written.
    if (!WriteFileAtomic(DesktopEntryPath(dataHome), DesktopEntryText(exe)) ||
        !WriteFileAtomic(MimePackagePath(dataHome), MimePackageText()))
        return false;
    // Desktops without these tools still find the files on their next scan.
    RunTool({"update-mime-database", dataHome + "/mime"});
    // Runs after both files are written, since it refers to the desktop entry by file name and to
    // the type the package declares. Neither tool's result changes the return value.
    RunTool({"xdg-mime", "default", "pinwall.desktop", kBoardMimeType});
    return true;
}

// Only reads, so it can be asked without altering the registration. It looks at the two files and
// not at which program is the current default.
bool IsFileTypeRegistered() {
    const std::string exe = ExecutablePath();
    const std::string dataHome = DataHome();
    if (exe.empty() || dataHome.empty()) return false;
    return FileHolds(DesktopEntryPath(dataHome), DesktopEntryText(exe)) &&
           FileHolds(MimePackagePath(dataHome), MimePackageText());
}

}  // namespace pinwall
