/*
 * Splits a PureRef file into header and database image, and joins the two again. The image is
 * stored rotated: as many of its first bytes as the header is long stand at the end of the file,
 * while the rest keeps its own offsets behind the header. UnwrapPureRef leaves layout at Invalid
 * until its checks pass, so callers look at layout before anything else.
 */
#include "formats/pureref_wrapping.h"

#include <cstring>

#include "formats/big_endian.h"
#include "formats/md5.h"

namespace pinwall {
namespace {

constexpr uint32_t kMaxVersionBytes = 64;
constexpr size_t kMinDatabaseBytes = 100;
constexpr char kSqliteMagic[] = "SQLite format 3";

// Writes the length in bytes, not characters, then two bytes per character: "2.1" has length 6.
void QtString(BigWriter& w, std::string_view ascii) {
    w.U32(static_cast<uint32_t>(ascii.size() * 2));
    for (char c : ascii) w.U16(static_cast<uint8_t>(c));
}

}  // namespace

PurUnwrapped UnwrapPureRef(std::span<const uint8_t> file) {
    PurUnwrapped out;
    BigReader r(file);
    const uint32_t length = r.U32();
    // Characters take two bytes, so an odd length is refused; refusing zero makes version[0] below
    // exist.
    if (!r.ok || length > kMaxVersionBytes || length % 2 != 0 || length == 0) {
        out.error = kNotPureRefMessage;
        return out;
    }
    std::span<const uint8_t> chars = r.Take(length);
    if (!r.ok) {
        out.error = kNotPureRefMessage;
        return out;
    }
    for (size_t i = 1; i < chars.size(); i += 2) out.version.push_back(static_cast<char>(chars[i]));
    if (out.version[0] < '0' || out.version[0] > '9') {
        out.error = kNotPureRefMessage;
        return out;
    }
    if (out.version[0] == '0' || out.version[0] == '1') {
        out.layout = PurLayout::Old;
        return out;
    }
    r.Skip(4);
    const uint64_t offset = r.U64();
    const uint64_t n = file.size();
    if (!r.ok || offset == 0 || offset >= n) {
        out.error = "Unrecognised PureRef " + out.version + " file";
        return out;
    }
    const uint64_t head = n - offset;
    // With offset below head the second insert would get a reversed range. Head may be shorter
    // than the magic, so only the part present is compared here; the joined image is compared in
    // full below.
    if (offset < head || offset < kMinDatabaseBytes ||
        std::memcmp(file.data() + offset, kSqliteMagic, std::min<uint64_t>(head, sizeof kSqliteMagic - 1)) != 0) {
        out.error = kUnrecognisedPureRefMessage;
        return out;
    }
    // The joined size is head + (offset - head), which is offset, at least 100 bytes by the check
    // above.
    out.database.reserve(offset);
    out.database.insert(out.database.end(), file.begin() + offset, file.end());
    out.database.insert(out.database.end(), file.begin() + head, file.begin() + offset);
    if (std::memcmp(out.database.data(), kSqliteMagic, sizeof kSqliteMagic - 1) != 0) {
        out.database.clear();
        out.error = kUnrecognisedPureRefMessage;
        return out;
    }
    out.layout = PurLayout::Wrapped;
    return out;
}

std::vector<uint8_t> WrapPureRef(std::span<const uint8_t> database, std::span<const uint8_t> thumbnail) {
    BigWriter w;
    QtString(w, "2.1");
    w.U32(0);
    // The moved bytes start at the database's own size: a 200-byte header and the remaining 800 of
    // 1000 bytes end at 1000.
    w.U64(database.size());
    QtString(w, "2.0.3");
    QtString(w, Md5Hex(database));
    w.U32(static_cast<uint32_t>(thumbnail.size()));
    w.Bytes(thumbnail.data(), thumbnail.size());
    const size_t header = w.out.size();
    // Keeps the subtraction below from wrapping. The thumbnail counts towards the header, so a
    // large one can cause this.
    if (header >= database.size()) return {};
    w.out.reserve(header + database.size());
    w.Bytes(database.data() + header, database.size() - header);
    w.Bytes(database.data(), header);
    return std::move(w.out);
}

}  // namespace pinwall
