// Double-clicking a .wall file opens Pinwall: a desktop entry and a MIME type for the current
// user under $XDG_DATA_HOME (else ~/.local/share), made the default handler of that type.
#pragma once

#include <string>

namespace pinwall {

inline constexpr char kBoardMimeType[] = "application/x-pinwall-board";

// Writes applications/pinwall.desktop and mime/packages/pinwall.xml, then refreshes the MIME
// database and makes the entry the default for the type (those tools are optional: when they
// are missing or fail, the files are still in place). True when both files were written.
bool RegisterFileType();

// True when both files hold exactly what RegisterFileType would write for this executable.
bool IsFileTypeRegistered();

// The desktop entry that opens a file with the executable at exePath.
std::string DesktopEntryText(const std::string& exePath);

// The shared-mime-info package that maps *.wall to the board type.
std::string MimePackageText();

}  // namespace pinwall
