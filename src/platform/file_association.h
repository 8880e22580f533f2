// Double-clicking a .wall file opens Pinwall: a desktop entry and a MIME type for the current
// user under $XDG_DATA_HOME (else ~/.local/share), made the default handler of that type.
#pragma once

#include <string>

namespace pinwall {

inline constexpr char kBoardMimeType[] = "application/x-pinwall-board";
// Defined by the MIME package an installed copy ships (the per-user package maps only *.wall).
inline constexpr char kPureRefMimeType[] = "application/x-pureref-board";
// The menu entry's comment, shared with the entry an install puts in the menu.
inline constexpr char kMenuComment[] = "Gather and annotate pictures, videos and 3D models";

// Writes applications/pinwall.desktop and mime/packages/pinwall.xml, then refreshes the MIME
// database and makes the entry the default for the type (those tools are optional: when they
// are missing or fail, the files are still in place). True when both files were written.
bool RegisterFileType();

// True when both files hold exactly what RegisterFileType would write for this executable.
bool IsFileTypeRegistered();

// The desktop entry that opens a file with the executable at exePath. A menu entry (written for an
// installed copy, whose package's entry of the same name it then replaces for this user) shows in
// the desktop menu with the icon; the other kind serves only to open files.
std::string DesktopEntryText(const std::string& exePath, bool menuEntry = false);

// The shared-mime-info package that maps *.wall to the board type.
std::string MimePackageText();

}  // namespace pinwall
