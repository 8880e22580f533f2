// Downloading a web address into memory, for pictures dragged or pasted from a browser.
//
// Only http and https are spoken, on every redirect too; redirects are followed one by one (at
// most five) and one that leaves https for http or for any other scheme is refused. TLS
// certificates are checked against the system's store. No cookies, stored passwords or user names
// in addresses are ever sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pinwall {

struct DownloadLimits {
    uint64_t maxBytes = uint64_t(256) << 20;  // more than this is refused, announced or arriving
    long connectSeconds = 10;                 // to reach the server
    long stallSeconds = 20;                   // without a single byte arriving
    int maxRedirects = 5;
};

struct Download {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string contentType;  // lower-cased media type without parameters ("image/png")
    std::string address;      // where the bytes came from after redirects
    long status = 0;          // HTTP status of the last response
    std::string error;        // the reason, for "Could not download <address>: <reason>"
};

// Called as bytes arrive with the bytes so far and the announced total (0 when unknown); false
// stops the download ("cancelled").
using DownloadProgress = std::function<bool(uint64_t received, uint64_t total)>;

// Downloads belong to the generation they were started in: CancelRunningDownloads ends the
// current one, and every download of it stops ("cancelled"). The loader cancels them when loading
// is cancelled; a job of several downloads passes the generation it started in to each.
uint64_t DownloadGeneration();
void CancelRunningDownloads();

// Fetches the address. A status other than 2xx fails with "<code> <reason phrase>".
Download DownloadAddress(const std::string& address, const DownloadLimits& limits = {},
                         const DownloadProgress& progress = {}, uint64_t generation = DownloadGeneration());

// The "User-Agent" sent: "Pinwall/" + version.
std::string DownloadUserAgent();

}  // namespace pinwall
