#include "import/file_types.h"

namespace pinwall {

namespace {

struct FileTypeEntry {
    const char* extension;
    FileType type;
};

// In the order the add-files dialog lists them.
constexpr FileTypeEntry kFileTypes[] = {
    {".png", FileType::Picture},  {".jpg", FileType::Picture},  {".jpeg", FileType::Picture},
    {".bmp", FileType::Picture},  {".tga", FileType::Picture},  {".gif", FileType::Picture},
    {".psd", FileType::Picture},  {".hdr", FileType::Picture},  {".pic", FileType::Picture},
    {".pnm", FileType::Picture},  {".ppm", FileType::Picture},  {".pgm", FileType::Picture},
    {".webp", FileType::Picture}, {".tif", FileType::Picture},  {".tiff", FileType::Picture},
    {".avif", FileType::Picture}, {".heic", FileType::Picture}, {".heif", FileType::Picture},
    {".exr", FileType::Picture},  {".svg", FileType::Picture},  {".mp4", FileType::Video},
    {".mov", FileType::Video},    {".m4v", FileType::Video},    {".wmv", FileType::Video},
    {".avi", FileType::Video},    {".mkv", FileType::Video},    {".webm", FileType::Video},
    {".glb", FileType::Model},    {".gltf", FileType::Model},   {".fbx", FileType::Model},
    {".obj", FileType::Model},    {".pur", FileType::PureRef},  {".wall", FileType::Board},
};

}  // namespace

// The comparison is exact: ".PNG" or "png" without its dot gives Unknown, so callers pass the
// lower-cased form that LoadExtension returns.
FileType FileTypeOf(const std::string& extension) {
    for (const FileTypeEntry& e : kFileTypes)
        if (extension == e.extension) return e.type;
    return FileType::Unknown;
}

// The separator goes in front of each entry except the first, which leaves no stray ';' at the
// end. The order is that of the table.
std::string LoadableFilesPattern() {
    std::string pattern;
    for (const FileTypeEntry& e : kFileTypes) {
        if (!pattern.empty()) pattern += ';';
        pattern += '*';
        pattern += e.extension;
    }
    return pattern;
}

}  // namespace pinwall
