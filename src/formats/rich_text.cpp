#include "formats/rich_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "formats/pureref_values.h"

namespace pinwall {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The replacement of a known entity name, or nothing.
const char* Entity(std::string_view name) {
    if (name == "amp") return "&";
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "quot") return "\"";
    if (name == "apos" || name == "#39") return "'";
    // Becomes an ordinary blank, so it is also stripped at the end of the text.
    if (name == "nbsp") return " ";
    return nullptr;
}

constexpr size_t kMaxEntityLength = 7;

}  // namespace

std::string RichTextToPlain(std::string_view html) {
    // Only tags are removed, not what stands between them, so style rules in the head would
    // otherwise end up in the text.
    if (size_t body = html.find("<body"); body != std::string_view::npos) html.remove_prefix(body);
    std::string out;
    // A line break not followed by any character yet: a block end right after it adds nothing,
    // so "<p><br /></p>" is one empty line and not two.
    bool breakPending = false;
    size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            const size_t close = html.find('>', i + 1);
            // A tag that is never closed ends the text; the rest is dropped.
            if (close == std::string_view::npos) break;
            std::string tag;
            for (char t : html.substr(i + 1, close - i - 1))
                tag.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(t))));
            if (StartsWith(tag, "br")) {
                out.push_back('\n');
                breakPending = true;
            } else if (StartsWith(tag, "/p") || StartsWith(tag, "/li") || StartsWith(tag, "/h")) {
                // Three paragraphs holding "a", a lone line break and "b" give "a", two line feeds
                // and "b": the middle one's end adds nothing. The "/h" prefix also matches the
                // closing html tag, whose line feed is stripped at the end.
                if (!breakPending) out.push_back('\n');
                breakPending = false;
            }
            i = close + 1;
            continue;
        }
        // breakPending stays as it is, so a source line break between a break tag and the block
        // end adds no extra line.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // An ampersand that starts no known entity falls through and is copied as it stands.
        if (c == '&') {
            const size_t semi = html.find(';', i + 1);
            if (semi != std::string_view::npos && semi - i - 1 <= kMaxEntityLength) {
                if (const char* text = Entity(html.substr(i + 1, semi - i - 1))) {
                    out += text;
                    breakPending = false;
                    // Moving past the semicolon keeps the replacement from being scanned again, so
                    // an escaped ampersand followed by "lt;" does not turn into a less-than sign.
                    i = semi + 1;
                    continue;
                }
            }
        }
        out.push_back(c);
        breakPending = false;
        ++i;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    size_t lead = 0;
    while (lead < out.size() && out[lead] == '\n') ++lead;
    return out.substr(lead);
}

double RichTextFontSize(std::string_view html) {
    // The same size that PlainToRichText writes into its body style.
    constexpr double kDefault = 22;
    const size_t at = html.find("font-size:");
    if (at == std::string_view::npos) return kDefault;
    size_t i = at + 10;
    while (i < html.size() && html[i] == ' ') ++i;
    const size_t start = i;
    while (i < html.size() && (std::isdigit(static_cast<unsigned char>(html[i])) || html[i] == '.')) ++i;
    if (i == start) return kDefault;
    double size = 0;
    // (from_chars reads the point whatever the locale says.)
    const std::from_chars_result read = std::from_chars(html.data() + start, html.data() + i, size);
    if (read.ec != std::errc()) return kDefault;
    while (i < html.size() && (html[i] == ' ' || html[i] == '.')) ++i;
    // 12pt becomes 16 pixels; a number with another unit, or none, is taken as pixels. The range
    // test comes after this, so 1600pt (about 2133) yields the default.
    if (html.substr(i, 2) == "pt") size *= 96.0 / 72.0;
    if (!(size > 0 && size < 2000)) return kDefault;
    return size;
}

std::optional<Rgba> RichTextInk(std::string_view html) {
    const size_t at = html.find("color:#");
    if (at == std::string_view::npos) return std::nullopt;
    // Six characters past the match stands the "#", and seven are taken, so the form with alpha
    // never reaches the parser. A text that ends sooner gives no colour.
    std::optional<Rgba> ink = ParseColourText(html.substr(at + 6, 7));
    if (ink) ink->a = 1;
    return ink;
}

std::string PlainToRichText(std::string_view text, const Rgba& ink, uint8_t align) {
    std::string html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "hr { height: 1px; border-width: 0; }\n"
        "li.unchecked::marker { content: \"\\2610\"; }\n"
        "li.checked::marker { content: \"\\2612\"; }\n"
        "</style></head><body style=\" font-family:'Open Sans'; font-size:22px; font-weight:400; "
        "font-style:normal;\">";
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", byte(ink.r), byte(ink.g), byte(ink.b));
    const char* alignment = align == 1 ? " align=\"center\"" : align == 2 ? " align=\"right\"" : "";
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        html += "\n<p";
        html += alignment;
        html +=
            " style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
            "-qt-block-indent:0; text-indent:0px;\">";
        if (line.empty()) {
            html += "<br />";
        } else {
            html += "<span style=\" color:";
            html += colour;
            html += ";\">";
            for (char c : line) {
                switch (c) {
                    case '&':
                        html += "&amp;";
                        break;
                    case '<':
                        html += "&lt;";
                        break;
                    case '>':
                        html += "&gt;";
                        break;
                    case '"':
                        html += "&quot;";
                        break;
                    default:
                        html.push_back(c);
                }
            }
            html += "</span>";
        }
        html += "</p>";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    html += "</body></html>";
    return html;
}

}  // namespace pinwall
