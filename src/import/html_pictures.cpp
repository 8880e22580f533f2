#include "import/html_pictures.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "platform/web_address.h"

namespace pinwall {

namespace {

constexpr size_t kMaxValue = 8192;        // longer attribute values are cut
constexpr size_t kMaxAttributes = 64;     // per tag
constexpr size_t kMaxScanned = 32 << 20;  // bytes of a page looked at

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool StartsNoCase(std::string_view text, size_t at, std::string_view word) {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != word[i]) return false;
    return true;
}

size_t FindNoCase(std::string_view text, size_t from, std::string_view word) {
    for (size_t i = from; i + word.size() <= text.size(); ++i)
        if (StartsNoCase(text, i, word)) return i;
    return std::string_view::npos;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The entities addresses carry: &amp; &quot; &apos; &lt; &gt; and numeric ones.
std::string DecodeEntities(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size();) {
        if (v[i] != '&') {
            out += v[i++];
            continue;
        }
        const size_t semi = v.find(';', i);
        if (semi == std::string_view::npos || semi - i > 10) {
            out += v[i++];
            continue;
        }
        const std::string_view name = v.substr(i + 1, semi - i - 1);
        bool done = true;
        if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty())
                AppendUtf8(out, cp);
            else
                done = false;
        } else {
            done = false;
        }
        if (done) {
            i = semi + 1;
        } else {
            out += v[i++];
        }
    }
    return out;
}

std::string Trimmed(std::string s) {
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a])) ++a;
    while (b > a && IsSpace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

struct Attribute {
    std::string name;  // lower-cased
    std::string value;
};

// Reads the attributes from `at` (just after the tag name) to the tag's ">"; returns the position
// after it, or npos when the text ends inside the tag (a cut page: the tag is not taken).
size_t ReadAttributes(std::string_view t, size_t at, std::vector<Attribute>& out) {
    size_t i = at;
    while (i < t.size()) {
        while (i < t.size() && (IsSpace(t[i]) || t[i] == '/')) ++i;
        if (i >= t.size()) return std::string_view::npos;
        if (t[i] == '>') return i + 1;
        Attribute a;
        while (i < t.size() && !IsSpace(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/') {
            if (a.name.size() < 64) a.name += Lower(t[i]);
            ++i;
        }
        if (a.name.empty()) {  // a stray "=" and the like
            ++i;
            continue;
        }
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i < t.size() && t[i] == '=') {
            ++i;
            while (i < t.size() && IsSpace(t[i])) ++i;
            size_t start = i, end = i;
            if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
                const char quote = t[i];
                start = i + 1;
                end = t.find(quote, start);
                if (end == std::string_view::npos) end = t.size();
                i = end < t.size() ? end + 1 : end;
            } else {
                while (i < t.size() && !IsSpace(t[i]) && t[i] != '>') ++i;
                end = i;
            }
            a.value = Trimmed(DecodeEntities(t.substr(start, std::min(end - start, kMaxValue))));
        }
        if (out.size() < kMaxAttributes) out.push_back(std::move(a));
    }
    return std::string_view::npos;
}

const std::string* Find(const std::vector<Attribute>& attrs, std::string_view name) {
    for (const Attribute& a : attrs)
        if (a.name == name) return &a.value;
    return nullptr;
}

uint64_t Number(const std::string* text) {
    if (!text) return 0;
    uint64_t n = 0;
    std::from_chars(text->data(), text->data() + text->size(), n);
    return std::min<uint64_t>(n, 1000000);
}

// The largest candidate of a srcset ("a.jpg 480w, b.jpg 960w" or "a.jpg 1x, b.jpg 2x"), with its
// width when a "w" descriptor gives one.
std::string LargestOfSrcset(const std::string& set, uint64_t& width) {
    std::string best;
    double bestScore = -1;
    width = 0;
    size_t i = 0;
    while (i < set.size()) {
        while (i < set.size() && (IsSpace(set[i]) || set[i] == ',')) ++i;
        const size_t start = i;
        while (i < set.size() && !IsSpace(set[i])) ++i;
        std::string address = set.substr(start, i - start);
        // A candidate's address may end in the comma that separates it from the next one.
        bool ended = false;
        if (!address.empty() && address.back() == ',') {
            address.pop_back();
            ended = true;
        }
        std::string descriptor;
        if (!ended) {
            const size_t comma = set.find(',', i);
            descriptor = Trimmed(set.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
            i = comma == std::string::npos ? set.size() : comma + 1;
        }
        if (address.empty()) continue;
        double score = 1;  // "1x" when nothing is said
        uint64_t w = 0;
        if (!descriptor.empty()) {
            const char unit = Lower(descriptor.back());
            double value = 0;
            const auto [end, ec] = std::from_chars(descriptor.data(), descriptor.data() + descriptor.size() - 1, value);
            if (ec == std::errc() && end == descriptor.data() + descriptor.size() - 1 && value > 0 && value < 1e7) {
                if (unit == 'w') {
                    score = value;
                    w = static_cast<uint64_t>(value);
                } else if (unit == 'x') {
                    score = value;
                }
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = std::move(address);
            width = w;
        }
    }
    return best;
}

}  // namespace

PagePictures ScanPagePictures(std::string_view html) {
    PagePictures page;
    html = html.substr(0, std::min(html.size(), kMaxScanned));
    size_t i = 0;
    std::vector<Attribute> attrs;
    while (i < html.size()) {
        const size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) break;
        i = lt + 1;
        if (StartsNoCase(html, i, "!--")) {
            const size_t end = html.find("-->", i + 3);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        if (i < html.size() && (html[i] == '!' || html[i] == '?' || html[i] == '/')) {
            const size_t end = html.find('>', i);
            i = end == std::string_view::npos ? html.size() : end + 1;
            continue;
        }
        std::string name;
        while (i < html.size() && ((html[i] >= 'a' && html[i] <= 'z') || (html[i] >= 'A' && html[i] <= 'Z') ||
                                   (html[i] >= '0' && html[i] <= '9'))) {
            if (name.size() < 16) name += Lower(html[i]);
            ++i;
        }
        if (name.empty()) continue;
        attrs.clear();
        i = ReadAttributes(html, i, attrs);
        if (i == std::string_view::npos) break;
        if (name == "script" || name == "style" || name == "textarea" || name == "title") {
            // Their text is not markup: a "<img" inside a script is no picture.
            const size_t end = FindNoCase(html, i, "</" + name);
            i = end == std::string_view::npos ? html.size() : end;
            continue;
        }
        if (name == "base") {
            if (const std::string* href = Find(attrs, "href"); href && page.base.empty()) page.base = *href;
        } else if (name == "meta") {
            const std::string* key = Find(attrs, "property");
            if (!key) key = Find(attrs, "name");
            const std::string* content = Find(attrs, "content");
            if (key && content && !content->empty() && page.shared.size() < 16) {
                std::string k;
                for (char c : *key) k += Lower(c);
                if (k == "og:image" || k == "og:image:url" || k == "og:image:secure_url" || k == "twitter:image")
                    page.shared.push_back(*content);
            }
        } else if (name == "img" && page.images.size() < kMaxPagePictures) {
            PagePictures::Image image;
            uint64_t setWidth = 0;
            if (const std::string* set = Find(attrs, "srcset")) image.address = LargestOfSrcset(*set, setWidth);
            if (image.address.empty())
                if (const std::string* src = Find(attrs, "src")) image.address = *src;
            if (image.address.empty())
                if (const std::string* src = Find(attrs, "data-src")) image.address = *src;
            const uint64_t w = Number(Find(attrs, "width")), h = Number(Find(attrs, "height"));
            image.area = w * h;
            if (image.area == 0 && setWidth > 0) image.area = setWidth * setWidth;
            if (!image.address.empty()) page.images.push_back(std::move(image));
        }
    }
    return page;
}

std::vector<std::string> PagePictureAddresses(std::string_view html, const std::string& pageAddress, size_t max) {
    const PagePictures page = ScanPagePictures(html);
    std::string base = pageAddress;
    if (!page.base.empty()) {
        const std::string resolved = ResolveWebAddress(pageAddress, page.base);
        if (!resolved.empty()) base = resolved;
    }
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    const auto add = [&](const std::string& address) {
        if (out.size() >= max) return;
        std::string resolved = ResolveWebAddress(base, address);
        if (resolved.empty() || !seen.insert(resolved).second) return;
        out.push_back(std::move(resolved));
    };
    for (const std::string& a : page.shared) add(a);
    std::vector<const PagePictures::Image*> images;
    for (const PagePictures::Image& image : page.images) images.push_back(&image);
    std::stable_sort(images.begin(), images.end(), [](auto* a, auto* b) { return a->area > b->area; });
    for (const PagePictures::Image* image : images) add(image->address);
    return out;
}

bool LooksLikeHtml(const std::vector<uint8_t>& bytes, const std::string& contentType) {
    if (contentType == "text/html" || contentType == "application/xhtml+xml") return true;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 1024));
    size_t i = 0;
    if (StartsNoCase(text, 0, "\xEF\xBB\xBF")) i = 3;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return StartsNoCase(text, i, "<!doctype html") || StartsNoCase(text, i, "<html") || StartsNoCase(text, i, "<head");
}

std::string FirstImageAddress(std::string_view html, const std::string& base) {
    const PagePictures page = ScanPagePictures(html);
    for (const PagePictures::Image& image : page.images) {
        if (IsWebAddress(image.address)) return CleanWebAddress(image.address);
        if (!base.empty()) {
            std::string resolved = ResolveWebAddress(base, image.address);
            if (!resolved.empty()) return resolved;
        }
    }
    return {};
}

}  // namespace pinwall
