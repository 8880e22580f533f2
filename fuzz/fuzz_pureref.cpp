// libFuzzer target: PureRef boards of any shape (headers, wrapped databases, embedded pictures)
// and the value blobs inside them must import without crashing, and a board that opens must not
// carry a non-finite place or size. The first input byte picks what the rest is read as.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "formats/pureref_import.h"
#include "formats/pureref_values.h"
#include "formats/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            pinwall::BoardLoad load;
            std::string error, warning;
            pinwall::PureRefReadOptions options;
            options.deadlineMs = 2000;
            const bool ok = pinwall::ImportPureRef(rest, load, error, warning, options);
            if (ok != error.empty()) std::abort();
            for (const pinwall::Item& item : load.items)
                if (!std::isfinite(item.x) || !std::isfinite(item.y) || !std::isfinite(item.w) ||
                    !std::isfinite(item.h) || !std::isfinite(item.rotation) || !std::isfinite(item.fontSize))
                    std::abort();
            break;
        }
        case 1:
            pinwall::DecodeTransform(rest);
            pinwall::DecodeSize(rest);
            pinwall::DecodePath(rest);
            break;
        case 2:
            pinwall::DecodeStrokeList(
                pinwall::BlobFromText(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size())));
            break;
        default: {
            const std::string_view html(reinterpret_cast<const char*>(rest.data()), rest.size());
            const std::string text = pinwall::RichTextToPlain(html);
            pinwall::RichTextFontSize(html);
            pinwall::RichTextInk(html);
            // Text written as rich text reads back as the same text.
            if (pinwall::RichTextToPlain(pinwall::PlainToRichText(text, {1, 1, 1, 1}, 0)) != text) std::abort();
            break;
        }
    }
    return 0;
}
