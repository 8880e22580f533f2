// The system's open and save dialogs, run as a separate program (zenity) with an argument list,
// never through a shell. An empty result means the user cancelled (or no dialog could be shown).
#pragma once

#include <string>
#include <vector>

namespace pinwall {

// patterns: "*.png;*.jpg" as the file filters are written throughout the program.
std::vector<std::string> OpenFilesDialog(const std::string& description, const std::string& patterns);
std::string OpenFileDialog(const std::string& description, const std::string& patterns);
// Appends "." + defaultExtension when the chosen name has no extension. The dialog starts on
// suggested (a file name, or a path whose folder it opens in) when one is given.
std::string SaveFileDialog(const std::string& description, const std::string& patterns,
                           const std::string& defaultExtension, const std::string& suggested = {});
std::string PickFolderDialog(const std::string& title);

// The zenity arguments for a file filter: "Images (*.png) | *.png *.jpg".
std::string ZenityFilter(const std::string& description, const std::string& patterns);

}  // namespace pinwall
