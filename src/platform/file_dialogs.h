// The system's open and save dialogs, run as a separate program (zenity) with an argument list,
// never through a shell. An empty result means the user cancelled (or no dialog could be shown).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pinwall {

// What a dialog is asked (its program's arguments) and how its answer is read.
struct FileDialogRequest {
    std::vector<std::string> args;
    bool multiple = false;         // the answer may name several paths
    std::string defaultExtension;  // added to a chosen name that has no extension
};

// patterns: "*.png;*.jpg" as the file filters are written throughout the program.
FileDialogRequest OpenFilesRequest(const std::string& description, const std::string& patterns);
FileDialogRequest OpenFileRequest(const std::string& description, const std::string& patterns);
// The dialog starts on suggested (a file name, or a path whose folder it opens in) when one is given.
FileDialogRequest SaveFileRequest(const std::string& description, const std::string& patterns,
                                  const std::string& defaultExtension, const std::string& suggested = {});
FileDialogRequest PickFolderRequest(const std::string& title);

// The paths of a dialog's answer: absolute and tidied; none when it was not chosen (cancelled).
std::vector<std::string> ReadDialogAnswer(const FileDialogRequest& request, bool chosen, std::string out);

// A dialog shown while its caller goes on: a thread of its own waits for the dialog's process and
// then calls the given wake-up (on that thread). Ending the run early (destroying it) closes the
// dialog.
struct FileDialogRun;
// Null when the dialog's program could not be started.
std::shared_ptr<FileDialogRun> StartFileDialog(FileDialogRequest request, std::function<void()> onDone);
bool FileDialogFinished(const FileDialogRun& run);
// Waits for the dialog to close, then gives its answer.
std::vector<std::string> FileDialogAnswer(FileDialogRun& run);

// The same dialogs, waited for.
std::vector<std::string> RunFileDialog(const FileDialogRequest& request);
std::vector<std::string> OpenFilesDialog(const std::string& description, const std::string& patterns);
std::string OpenFileDialog(const std::string& description, const std::string& patterns);
// Appends "." + defaultExtension when the chosen name has no extension.
std::string SaveFileDialog(const std::string& description, const std::string& patterns,
                           const std::string& defaultExtension, const std::string& suggested = {});
std::string PickFolderDialog(const std::string& title);

// The zenity arguments for a file filter: "Images (*.png) | *.png *.jpg".
std::string ZenityFilter(const std::string& description, const std::string& patterns);

}  // namespace pinwall
