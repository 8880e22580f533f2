// libFuzzer target: the page scanner reads any bytes without reading past them, and every address
// it hands on is a web address of bounded length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/html_pictures.h"
#include "platform/web_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const pinwall::PagePictures page = pinwall::ScanPagePictures(html);
    if (page.images.size() > pinwall::kMaxPagePictures) std::abort();
    for (const auto& image : page.images)
        if (image.address.size() > 8192) std::abort();
    for (const std::string& address : pinwall::PagePictureAddresses(html, "https://example.com/a/b.html", 50))
        if (!pinwall::IsWebAddress(address)) std::abort();
    const std::string first = pinwall::FirstImageAddress(html, "https://example.com/");
    if (!first.empty() && !pinwall::IsWebAddress(first)) std::abort();
    return 0;
}
