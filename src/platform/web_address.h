// Web addresses that reach the board (dropped, pasted, named on the command line): which texts
// are such addresses, how they are cleaned before use and what is shown of them.
#pragma once

#include <string>
#include <string_view>

namespace pinwall {

// True for an "http://" or "https://" address (the scheme in any case) with a host.
bool IsWebAddress(std::string_view text);

// The address ready to be fetched: surrounding spaces trimmed, the scheme and host lower-cased by
// the URL parser, any user name and password removed, the fragment dropped, and bytes that may
// not stand in an address (spaces, controls, bytes above 0x7F, quotes, angle brackets)
// percent-encoded. Empty when the text is not a web address.
std::string CleanWebAddress(std::string_view text);

// The address `relative` names when it stands in the page at `base` (a link of a page): an
// absolute address, one starting with "//", "/", "?" or a relative path. Empty unless the result
// is a web address.
std::string ResolveWebAddress(const std::string& base, std::string_view relative);

// The lower-cased host of a web address ("" when it has none).
std::string WebAddressHost(const std::string& address);

// The scheme of a web address, lower-cased: "http" or "https" ("" for anything else).
std::string WebAddressScheme(const std::string& address);

// What messages show of an address: host and path without the scheme and the query
// ("example.com/a.jpg"), at most 80 characters.
std::string ShownWebAddress(const std::string& address);

// The name of an item made from the address: its last path segment, percent-decoded, with "/",
// "\" and control characters replaced by "_" and at most 120 bytes; the host when the path has no
// last segment.
std::string WebAddressName(const std::string& address);

}  // namespace pinwall
