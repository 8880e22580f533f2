// File names for files written from a board's items: made from a title, safe for the file system
// and never the name of a file that is already there.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace pinwall {

// The name without its last extension: the text from the last "." on, unless that "." is the
// first character.
std::string WithoutExtension(std::string_view name);

// A base name made from a title: "/" and NUL become "_", leading dots are removed, and the
// fallback stands in when nothing is left.
std::string ExportBaseName(std::string_view title, std::string_view fallback);

// folder + base + extension (extension with its dot), or base + " (2)" + extension, " (3)" ... while
// taken says that name is in use. The base is cut (FitFileName) so that the whole file name,
// number included, stays within kMaxFileNameBytes.
std::string UniqueExportPath(const std::string& folder, const std::string& base, const std::string& extension,
                             const std::function<bool(const std::string& path)>& taken);

// The name a save dialog offers for a title: made safe as ExportBaseName makes it, cut to fit with
// the extension (given with its dot), inside folder when folder is not empty.
std::string SuggestedSaveName(const std::string& folder, std::string_view title, std::string_view fallback,
                              const std::string& extension);

}  // namespace pinwall
