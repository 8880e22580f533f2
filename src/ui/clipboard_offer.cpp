#include "ui/clipboard_offer.h"

#include "media/picture/png_encode.h"

namespace pinwall {

// The pointer goes into the targets vector, so it holds only while the offer lives and its list is
// unchanged.
const OfferedTarget* ClipboardOffer::Find(std::string_view name) const {
    for (const auto& target : targets)
        if (target.name == name) return &target;
    return nullptr;
}

std::shared_ptr<const std::vector<uint8_t>> OfferedTarget::Ready() const {
    if (!late) return bytes;
    if (!late->done.load()) return nullptr;
    // Shares the late bytes' lifetime.
    return std::shared_ptr<const std::vector<uint8_t>>(late, &late->bytes);
}

ClipboardOffer MakeClipboardOffer(const ClipboardContent& content) {
    ClipboardOffer offer;
    auto add = [&](std::string name, std::string type, std::shared_ptr<const std::vector<uint8_t>> bytes) {
        offer.targets.push_back({std::move(name), std::move(type), std::move(bytes)});
    };
    if (!content.items.empty())
        add("Pinwall.Items", "Pinwall.Items", std::make_shared<const std::vector<uint8_t>>(content.items));
    std::vector<uint8_t> png = content.png;
    if (png.empty() && content.width > 0 && content.height > 0 &&
        content.pixels.size() == static_cast<uint64_t>(content.width) * static_cast<uint64_t>(content.height) * 4)
        png = EncodePng(content.pixels.data(), content.width, content.height);
    if (!png.empty())
        add("image/png", "image/png", std::make_shared<const std::vector<uint8_t>>(std::move(png)));
    else if (content.latePng)
        offer.targets.push_back({"image/png", "image/png", nullptr, content.latePng});
    if (!content.text.empty()) {
        auto utf8 = std::make_shared<const std::vector<uint8_t>>(content.text.begin(), content.text.end());
        add("UTF8_STRING", "UTF8_STRING", utf8);
        add("text/plain;charset=utf-8", "text/plain;charset=utf-8", utf8);
        add("TEXT", "UTF8_STRING", utf8);
        const std::string latin1 = Utf8ToLatin1(content.text);
        add("STRING", "STRING", std::make_shared<const std::vector<uint8_t>>(latin1.begin(), latin1.end()));
    }
    return offer;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            // For example 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte, the low
            // six into the next.
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is shortened, so the read of the second byte
        // below stays in range.
        if (i + length > utf8.size()) length = utf8.size() - i;
        uint32_t code = c;
        if (length == 2) code = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        // 0xC3 0xA9 gives 0xE9 and is kept. Longer sequences, stray continuation bytes and a
        // cut-off lead byte each become one "?".
        if (c >= 0x80 && (length != 2 || code > 0xFF))
            out.push_back('?');
        else
            out.push_back(static_cast<char>(code));
        i += length;
    }
    return out;
}

}  // namespace pinwall
