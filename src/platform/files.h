// Files, folders and a few facts about the running process and its user.
// Paths are UTF-8 strings. Nothing here throws: failure is an empty result or false.
// The file functions share no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sink.h"

namespace pinwall {

// Called with the fraction done (0..1) after each slice of a long read or write.
using ProgressFn = std::function<void(float)>;

// What a read returns: the bytes, and whether every byte of the request was read.
struct FileBytes {
    std::vector<uint8_t> bytes;
    bool ok = false;
};

// The user's settings folder for Pinwall, with a trailing "/": $XDG_CONFIG_HOME/Pinwall/
// or $HOME/.config/Pinwall/. On first use it is seeded with a copy of an older "PinX"
// (else "VELA") folder beside it. The folder is created. "" when there is no home.
std::string AppDataFolder();

// The whole of a regular file (at most 4 GiB). Anything else (folder, FIFO, device)
// fails at once. The progress callback may be empty.
FileBytes ReadWholeFile(const std::string& path, const ProgressFn& progress = {});

// The first min(maxBytes, file size) bytes of a regular file.
FileBytes ReadFilePrefix(const std::string& path, uint64_t maxBytes);

// What a write came to: 0 when it succeeded, otherwise the system's reason (an errno value).
// Converts to true on success, so that callers that only ask whether it worked stay as they are.
struct WriteResult {
    int error = 0;
    operator bool() const { return error == 0; }
};

// The reason of a failed write in words for a message: "no space left on the disk", "permission
// denied", "read-only file system", "file too large", ... ("" for 0).
std::string WriteErrorText(int error);

// Replaces the file at path by the bytes, atomically: a temporary file in the same folder is
// written, flushed to disk and renamed over the path. On failure the old file is untouched
// and no temporary file remains. A replaced file keeps its permissions. When path is a symbolic
// link, the file it points at is replaced (in that file's folder) and the link stays.
// The temporary file is named path + ".tmp." + the writer's process id + "." + six characters.
WriteResult WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, const ProgressFn& progress = {});
WriteResult WriteFileAtomic(const std::string& path, std::string_view text, const ProgressFn& progress = {});
// The same, with the file's bytes given as pieces written one after the other.
WriteResult WriteFileAtomicPieces(const std::string& path, std::span<const std::span<const uint8_t>> pieces,
                                  const ProgressFn& progress = {});

// The same, with the file's bytes put into a sink by write as they are made (nothing else holds
// them); fails, with the old file untouched, when write returns false or a write fails.
WriteResult WriteFileAtomicStreamed(const std::string& path, const std::function<bool(ByteSink&)>& write);

// Creates a new file holding the bytes. An existing file is never overwritten (EEXIST).
// On a failed write the new file is removed.
WriteResult WriteFilePlain(const std::string& path, std::span<const uint8_t> bytes);

// Whether name is one of the temporary files the atomic write makes for the file fileName:
// fileName + ".tmp." + process id + "." + six characters (pid set), or the older form without
// the process id (pid 0).
bool IsStrayTemporaryName(std::string_view name, std::string_view fileName, long& pid);

// Removes the temporary files beside the file path names (through links) that no writer works
// on any more: those whose writer's process is gone, and those unchanged for more than a minute
// (a writer keeps its file's time fresh). now is the Unix time, 0 for the clock. The count removed.
int RemoveStrayTemporaryFiles(const std::string& path, int64_t now = 0);

// The process with that id is running.
bool ProcessAlive(long pid);

// What tells one state of a file from another without reading it: size, modification time and
// the file's identity on its device (a file replaced by a rename is another file). Links are
// followed. exists is false when there is nothing at the path.
struct FileStamp {
    bool exists = false;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t device = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// True when the path exists and is not a folder.
bool FileExists(const std::string& path);

// Deletes one file (not a folder).
bool DeleteFilePath(const std::string& path);

// Files under folder whose FileExtension is one of extensions (given lower-case with the dot),
// optionally descending into subfolders. Hidden entries (names starting with ".") are skipped,
// links to folders are never followed, and the scan stops after 20000 entries.
// The paths are sorted byte-wise.
std::vector<std::string> FindFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                   bool recursive);

// The file name's text from its last "." on, ASCII lower-cased; "" when the name has no ".".
std::string FileExtension(std::string_view path);

// The text after the last "/" or "\"; the whole path when it has neither.
std::string FileName(std::string_view path);

// Longest file name (one path component, in bytes) the file system takes.
inline constexpr size_t kMaxFileNameBytes = 255;

// The file name base + ending, where ending is what must stay whole (an extension, or a number
// such as " (2)" with the extension): the base is cut on a UTF-8 character boundary so that the
// name is at most maxBytes long. Every file name made from a board title or an item name goes
// through here.
std::string FitFileName(std::string_view base, std::string_view ending, size_t maxBytes = kMaxFileNameBytes);

// Lower-cases Latin and Cyrillic capitals for searching (and for names that must differ by more
// than case). Never for telling whether two paths name one file: see SameFile in paths.h.
// Any byte sequence is accepted; valid UTF-8 stays valid.
std::string FoldCase(std::string_view text);

// The text cut to at most maxBytes without splitting a UTF-8 character: the cut steps back over at
// most three continuation bytes; where there are more, the text is not UTF-8 there and is cut at
// maxBytes.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// The next character of UTF-8 text from byte i on, advancing i; lenient: a lead byte fixes how
// many bytes follow, and each following byte that the text still holds adds its low six bits
// without being checked. Bytes below 0xC0 where a character starts stand for themselves.
uint32_t NextCodePointLenient(std::string_view text, size_t& i);

// $TMPDIR, else /tmp, with a trailing "/".
std::string TempFolder();

// The path of the running executable (/proc/self/exe resolved); "" when unknown. When the file
// was replaced while running, the path names the file now there.
std::string ExecutablePath();

// The folder holding the running executable, with a trailing "/"; "" when unknown.
std::string ExecutableFolder();

// A folder as the user would write it: under the home folder it starts with "~/"; the trailing
// "/" is dropped.
std::string ShownFolder(std::string_view folder, std::string_view home);

// Where the program's own files (the fonts/ folder) lie for an executable in exeFolder (with its
// trailing "/"): an installed copy in <prefix>/bin/ finds them in <prefix>/share/pinwall/, a copy
// in its build folder beside itself. "" for an unknown folder.
std::string ResourceFolderFor(const std::string& exeFolder);

// ResourceFolderFor the running executable.
std::string ResourceFolder();

// True when the running executable is an installed copy (its resources lie in
// <prefix>/share/pinwall/).
bool RunsInstalled();

// The account name of the user running the process; "" when unknown.
std::string UserName();

// Tells the user about a failure that stops the program: always on standard error, and in a
// warning dialog when a display and zenity are available. Waits until the dialog is closed.
void WarningBox(const std::string& text);

}  // namespace pinwall
