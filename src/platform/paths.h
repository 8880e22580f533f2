// Paths as they name files: made absolute and tidied where they enter the program, and compared
// by the file they name rather than by their spelling.
#pragma once

#include <string>
#include <string_view>

namespace pinwall {

// The path made absolute against the current folder and tidied: repeated "/" become one, "."
// parts are dropped and ".." takes away the part before it (never above "/"); no trailing "/"
// but for "/" itself. Links are not followed, and case is kept: "A.wall" and "a.wall" stay two
// names. "" stays "". Only "/" separates parts ("\" belongs to a name).
std::string AbsolutePath(std::string_view path);

// The same, a relative path taken against folder (itself made absolute first) instead of the
// current folder.
std::string AbsolutePathIn(std::string_view path, std::string_view folder);

// The folder part of a path, with its trailing "/"; "" when the path has no "/".
std::string FolderOf(std::string_view path);

// True when a and b name the same file: the same device and inode when both exist (so a link
// and its target are one file), otherwise the same AbsolutePath. Never true for an empty path.
bool SameFile(std::string_view a, std::string_view b);

}  // namespace pinwall
