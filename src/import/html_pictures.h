// The pictures a web page shows, found by a small scanner of its tags: enough to take a page's
// main picture or all of them, not an HTML parser. Pages come from anywhere: the scanner reads
// every byte with bounds and caps what it keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

// The most pictures one page yields.
inline constexpr size_t kMaxPagePictures = 2000;

struct PagePictures {
    std::string base;                 // the page's <base href>, as written ("" when none)
    std::vector<std::string> shared;  // og:image (and twitter:image) addresses, in page order
    struct Image {
        std::string address;  // the largest srcset entry, else src (else data-src)
        uint64_t area = 0;    // declared width x height (0 when not declared)
    };
    std::vector<Image> images;  // the <img> tags, in page order
};

// Scans the page: comments, scripts and styles are skipped, attribute values are entity-decoded
// and trimmed; addresses stay as written (relative ones too).
PagePictures ScanPagePictures(std::string_view html);

// The addresses of the page's pictures resolved against the page's address (or its <base>):
// the shared picture first, then the <img> pictures by declared area, largest first (page order
// among equals), without repeats and only web addresses, at most `max`.
std::vector<std::string> PagePictureAddresses(std::string_view html, const std::string& pageAddress, size_t max);

// True when the bytes are an HTML page: the media type says so, or they start (after spaces and a
// byte-order mark) with "<!doctype html", "<html" or "<head" in any case.
bool LooksLikeHtml(const std::vector<uint8_t>& bytes, const std::string& contentType);

// The src of the first <img> of an HTML fragment (what browsers put in text/html drops and
// copies), resolved against `base` when it is relative; "" when there is none.
std::string FirstImageAddress(std::string_view html, const std::string& base);

}  // namespace pinwall
