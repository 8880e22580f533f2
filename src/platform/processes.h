// Other programs started from Pinwall: a second instance of itself, the file manager and the
// desktop's helper tools. Programs are always started with an argument list, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace pinwall {

// Starts the running executable again with the arguments (each arrives as one argument),
// standard input from /dev/null. Does not wait; the child is reaped when it ends.
// True when the process was started.
bool LaunchInstance(const std::vector<std::string>& arguments);

// Shows the file in the user's file manager with the file selected (the D-Bus FileManager1
// service), else opens the folder holding it. Returns at once; the work runs on its own thread.
void ShowInExplorer(const std::string& path);

// Runs the program argv[0] (looked up on PATH) with the arguments, standard input, output and
// error on /dev/null, and waits for it. Its exit code, or -1 when it could not be started or
// was killed.
int RunTool(const std::vector<std::string>& argv);

// Opens an http or https address in the user's browser (xdg-open, with the address as its one
// argument); anything else is ignored. Returns at once.
void OpenWebAddress(const std::string& address);

// The file URI of an absolute path: every byte but letters, digits, "-._~" and "/" percent-encoded.
std::string FileUri(const std::string& absolutePath);

}  // namespace pinwall
