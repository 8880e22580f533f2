// The kinds of file the loader takes, by extension: one table for the loader and the file dialogs.
#pragma once

#include <string>

namespace pinwall {

enum class FileType { Unknown, Board, PureRef, Picture, Video, Model };

// The type of a lower-cased extension with its dot (".png").
FileType FileTypeOf(const std::string& extension);

// Every extension the loader takes, as a file-dialog pattern: "*.png;*.jpg;...".
std::string LoadableFilesPattern();

}  // namespace pinwall
