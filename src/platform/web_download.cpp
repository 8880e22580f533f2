#include "platform/web_download.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/web_address.h"

#ifndef PINWALL_VERSION
#define PINWALL_VERSION "dev"
#endif

namespace pinwall {

namespace {

std::atomic<uint64_t> gCancelEpoch{0};

struct Transfer {
    std::vector<uint8_t>* bytes = nullptr;
    uint64_t maxBytes = 0;
    bool tooLarge = false;
    bool cancelled = false;
    uint64_t epoch = 0;
    const DownloadProgress* progress = nullptr;
    std::string statusLine;   // of the last response
    std::string contentType;  // of the last response
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->bytes->size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->bytes->insert(t->bytes->end(), data, data + n);
    return n;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string TrimmedLine(const char* data, size_t n) {
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string line = TrimmedLine(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->statusLine = line;  // a new response begins (after a 100 Continue, say)
        t->contentType.clear();
    } else if (line.size() > 13 && Lower(line.substr(0, 13)) == "content-type:") {
        std::string type = line.substr(13);
        const size_t semi = type.find(';');
        if (semi != std::string::npos) type.resize(semi);
        while (!type.empty() && type.front() == ' ') type.erase(type.begin());
        while (!type.empty() && type.back() == ' ') type.pop_back();
        t->contentType = Lower(type).substr(0, 200);
    }
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (gCancelEpoch.load() != t->epoch) {
        t->cancelled = true;
        return 1;
    }
    if (total > 0 && static_cast<uint64_t>(total) > t->maxBytes) {
        t->tooLarge = true;
        return 1;
    }
    if (t->progress && *t->progress &&
        !(*t->progress)(static_cast<uint64_t>(now > 0 ? now : 0), static_cast<uint64_t>(total > 0 ? total : 0))) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

// "404 Not Found" from "HTTP/1.1 404 Not Found"; "HTTP 404" when the line has no reason (HTTP/2).
std::string StatusText(const std::string& statusLine, long status) {
    const size_t first = statusLine.find(' ');
    if (first != std::string::npos) {
        const std::string rest = statusLine.substr(first + 1);
        if (rest.size() > 4 && rest[3] == ' ') return rest.substr(0, 100);
    }
    return "HTTP " + std::to_string(status);
}

std::string SizeText(uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "larger than %.0f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

std::string CurlReason(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "unknown host";
        case CURLE_COULDNT_CONNECT:
            return "could not connect";
        case CURLE_PARTIAL_FILE:
            return "the connection closed before the end";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "the server's certificate is not trusted";
        case CURLE_SSL_CONNECT_ERROR:
            return "secure connection failed";
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "only http and https addresses are followed";
        case CURLE_GOT_NOTHING:
            return "the server sent nothing";
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return "the connection broke";
        default:
            return curl_easy_strerror(code);
    }
}

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

std::string DownloadUserAgent() { return std::string("Pinwall/") + PINWALL_VERSION; }

void CancelRunningDownloads() { gCancelEpoch += 1; }

uint64_t DownloadGeneration() { return gCancelEpoch.load(); }

Download DownloadAddress(const std::string& address, const DownloadLimits& limits, const DownloadProgress& progress,
                         uint64_t generation) {
    Download d;
    std::string current = CleanWebAddress(address);
    if (current.empty()) {
        d.error = "only http and https addresses are followed";
        return d;
    }
    InitOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        d.error = "out of memory";
        return d;
    }
    CURL* c = easy.get();
    Transfer t;
    t.bytes = &d.bytes;
    t.maxBytes = limits.maxBytes;
    t.epoch = generation;
    t.progress = &progress;
    const std::string agent = DownloadUserAgent();

    for (int hop = 0;; ++hop) {
        if (gCancelEpoch.load() != generation) {
            d.error = "cancelled";
            return d;
        }
        d.bytes.clear();
        t.statusLine.clear();
        t.contentType.clear();
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, current.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // each redirect is checked below
        curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // whatever compression libcurl decodes
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        const CURLcode code = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        d.status = status;
        if (t.cancelled) {
            d.error = "cancelled";
            d.bytes.clear();
            return d;
        }
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            d.error = SizeText(limits.maxBytes);
            d.bytes.clear();
            return d;
        }
        if (code != CURLE_OK) {
            d.error = CurlReason(code);
            d.bytes.clear();
            return d;
        }
        if (status >= 300 && status < 400) {
            char* next = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
            if (!next) {
                d.error = StatusText(t.statusLine, status);
                d.bytes.clear();
                return d;
            }
            if (hop + 1 > limits.maxRedirects) {
                d.error = "too many redirects";
                d.bytes.clear();
                return d;
            }
            const std::string target = CleanWebAddress(next);
            // Only http and https, and never from a secure address to a plain one.
            if (target.empty() || (WebAddressScheme(current) == "https" && WebAddressScheme(target) != "https")) {
                d.error = "redirected to an address that is not followed";
                d.bytes.clear();
                return d;
            }
            current = target;
            continue;
        }
        if (status < 200 || status >= 300) {
            d.error = StatusText(t.statusLine, status);
            d.bytes.clear();
            return d;
        }
        d.ok = true;
        d.address = current;
        d.contentType = t.contentType;
        return d;
    }
}

}  // namespace pinwall
