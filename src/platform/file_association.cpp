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

// A desktop-entry string: backslashes doubled, line breaks and tabs written as \n, \r and \t.
std::string EntryString(const std::string& text) {
    std::string value;
    for (char c : text) {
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

// The program as the first argument of an Exec line: quoted, with ", `, $ and \ escaped by a
// backslash and % doubled; then the whole value escaped as a desktop-entry string, which doubles
// every backslash again and writes line breaks and tabs as \n, \r and \t.
std::string ExecProgram(const std::string& exePath) {
    std::string quoted = "\"";
    for (char c : exePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EntryString(quoted);
}

bool FileHolds(const std::string& path, const std::string& text) {
    const FileBytes file = ReadFilePrefix(path, kMaxRegistrationFileBytes);
    // Sizes are compared first because std::equal walks the whole of text and would run past the
    // end of a shorter file.
    return file.ok && file.bytes.size() == text.size() && std::equal(text.begin(), text.end(), file.bytes.begin());
}

}  // namespace

std::string DesktopEntryText(const std::string& exePath, bool menuEntry) {
    std::string text = "[Desktop Entry]\nType=Application\nName=Pinwall\n";
    if (menuEntry) text += "GenericName=Reference board\n";
    text += "Comment=";
    text += menuEntry ? kMenuComment : "Open a Pinwall board";
    text += '\n';
    // An installed copy's entry stands in for the one its package put in the menu; TryExec hides
    // it again once that copy is removed.
    if (menuEntry) {
        text += "TryExec=";
        text += EntryString(exePath);
        text += '\n';
    }
    text += "Exec=";
    text += ExecProgram(exePath);
    text += " %f\n";
    if (menuEntry) text += "Icon=pinwall\n";
    text += "MimeType=";
    text += kBoardMimeType;
    text += ';';
    if (menuEntry) {
        text += kPureRefMimeType;
        text += ';';
    }
    text += "\nTerminal=false\n";
    if (menuEntry)
        text += "Categories=Graphics;Viewer;\nKeywords=reference;moodboard;board;pictures;models;\n";
    else
        text += "NoDisplay=true\n";
    return text;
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
    std::error_code ec;
    std::filesystem::create_directories(dataHome + "/applications", ec);
    std::filesystem::create_directories(dataHome + "/mime/packages", ec);
    if (!WriteFileAtomic(DesktopEntryPath(dataHome), DesktopEntryText(exe, RunsInstalled())) ||
        !WriteFileAtomic(MimePackagePath(dataHome), MimePackageText()))
        return false;
    // Desktops without these tools still find the files on their next scan.
    RunTool({"update-mime-database", dataHome + "/mime"});
    RunTool({"xdg-mime", "default", "pinwall.desktop", kBoardMimeType});
    return true;
}

bool IsFileTypeRegistered() {
    const std::string exe = ExecutablePath();
    const std::string dataHome = DataHome();
    if (exe.empty() || dataHome.empty()) return false;
    return FileHolds(DesktopEntryPath(dataHome), DesktopEntryText(exe, RunsInstalled())) &&
           FileHolds(MimePackagePath(dataHome), MimePackageText());
}

}  // namespace pinwall
