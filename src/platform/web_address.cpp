#include "platform/web_address.h"

#include <curl/curl.h>

#include <memory>

#include "platform/percent_encoding.h"

namespace pinwall {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Encodes the bytes that cannot stand in an address as they are; "%" stays, so that an address
// that is encoded already keeps its meaning.
std::string EncodeLoose(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string Part(CURLU* u, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(u, part, &value, 0) != CURLUE_OK || !value) return {};
    std::string out = value;
    curl_free(value);
    return out;
}

// The parsed address when it is an http or https address with a host, cleaned of credentials
// and fragment.
Url ParseWeb(const std::string& text) {
    Url u(curl_url());
    if (!u) return nullptr;
    if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
    const std::string scheme = Part(u.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return nullptr;
    std::string host = Part(u.get(), CURLUPART_HOST);
    if (host.empty()) return nullptr;
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    curl_url_set(u.get(), CURLUPART_HOST, host.c_str(), 0);
    curl_url_set(u.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_FRAGMENT, nullptr, 0);
    return u;
}

std::string Whole(CURLU* u) { return Part(u, CURLUPART_URL); }

}  // namespace

bool IsWebAddress(std::string_view text) {
    text = Trim(text);
    if (!StartsWithNoCase(text, "http://") && !StartsWithNoCase(text, "https://")) return false;
    if (text.size() > 8192 || text.find('\n') != std::string_view::npos) return false;
    return !CleanWebAddress(text).empty();
}

std::string CleanWebAddress(std::string_view text) {
    text = Trim(text);
    if (!StartsWithNoCase(text, "http://") && !StartsWithNoCase(text, "https://")) return {};
    if (text.size() > 8192) return {};
    Url u = ParseWeb(EncodeLoose(text));
    return u ? Whole(u.get()) : std::string{};
}

std::string ResolveWebAddress(const std::string& base, std::string_view relative) {
    relative = Trim(relative);
    if (relative.empty() || relative.size() > 8192) return {};
    Url u = ParseWeb(CleanWebAddress(base));
    if (!u) return {};
    // The link is resolved against the page: the parser takes a relative address when it already
    // holds one, and an absolute one replaces it (a "javascript:" or "data:" link fails below).
    if (curl_url_set(u.get(), CURLUPART_URL, EncodeLoose(relative).c_str(), 0) != CURLUE_OK) return {};
    const std::string resolved = Whole(u.get());
    Url clean = ParseWeb(resolved);
    return clean ? Whole(clean.get()) : std::string{};
}

std::string WebAddressHost(const std::string& address) {
    Url u = ParseWeb(address);
    if (!u) return {};
    std::string host = Part(u.get(), CURLUPART_HOST);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return host;
}

std::string WebAddressScheme(const std::string& address) {
    Url u = ParseWeb(address);
    return u ? Part(u.get(), CURLUPART_SCHEME) : std::string{};
}

std::string ShownWebAddress(const std::string& address) {
    Url u = ParseWeb(address);
    std::string shown;
    if (!u) {
        shown = address;
    } else {
        shown = Part(u.get(), CURLUPART_HOST);
        const std::string port = Part(u.get(), CURLUPART_PORT);
        if (!port.empty()) shown.append(1, ':').append(port);
        const std::string path = Part(u.get(), CURLUPART_PATH);
        if (path != "/") shown.append(path);
    }
    if (shown.size() > 80) {
        shown.resize(77);
        shown.append("...");
    }
    return shown;
}

std::string WebAddressName(const std::string& address) {
    Url u = ParseWeb(address);
    if (!u) return "Picture";
    const std::string path = Part(u.get(), CURLUPART_PATH);
    const size_t slash = path.find_last_of('/');
    std::string name = PercentDecode(slash == std::string::npos ? path : path.substr(slash + 1));
    if (name.empty()) name = WebAddressHost(address);
    for (char& c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') c = '_';
    }
    if (name.size() > 120) {
        size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
        name.resize(cut);
    }
    return name.empty() ? "Picture" : name;
}

}  // namespace pinwall
