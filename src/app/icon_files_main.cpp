// Writes the application icon as PNG files for the desktop's icon theme, at build time:
//   pinwall_icon_files FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/pinwall.png for each size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/picture/png_encode.h"
#include "platform/files.h"
#include "ui/app_icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pinwall_icon_files FOLDER SIZE...\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "pinwall_icon_files: bad size %s\n", argv[i]);
            return 2;
        }
        const std::string dir = folder + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        const std::vector<uint8_t> png = pinwall::EncodePng(pinwall::MakeAppIcon(size));
        if (png.empty() || !pinwall::WriteFileAtomic(dir + "/pinwall.png", png)) {
            std::fprintf(stderr, "pinwall_icon_files: could not write %s/pinwall.png\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
