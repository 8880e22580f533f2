#include "media/model/fbx_check.h"

#include "media/model/model_data.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pinwall {

namespace {

// Goes from the highest byte down, so neither the machine's byte order nor alignment matters: 01
// 02 00 00 gives 513. The caller makes sure the bytes are there.
uint64_t Le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

// Object connections, child to parent, by object id.
struct Connections {
    // Maps file ids, which can be any 64-bit value, to dense positions in parents, so that Shallow
    // can use plain vectors.
    std::unordered_map<int64_t, size_t> index;
    std::vector<std::vector<size_t>> parents;

    size_t Of(int64_t id) {
        // The size passed here is the position of the slot added just below, so index and parents
        // must grow together. A known id keeps its position.
        auto [it, added] = index.emplace(id, parents.size());
        if (added) parents.emplace_back();
        return it->second;
    }
    void Add(int64_t child, int64_t parent) {
        const size_t c = Of(child);
        const size_t p = Of(parent);
        // Both lookups come first, since Of may reallocate parents and a reference taken earlier
        // would dangle.
        parents[c].push_back(p);
    }

    // The longest chain of parents stays within the limit and never comes back to itself.
    bool Shallow() const {
        // A depth-first walk with its own stack, so a long chain cannot exhaust the call stack.
        // Depth counts objects: in a chain C to B to A, A has 1, B 2 and C 3. A finished object
        // keeps its depth and is not walked again.
        const size_t count = parents.size();
        std::vector<size_t> depth(count, 0);  // 0: not yet known
        std::vector<bool> open(count, false);
        std::vector<std::pair<size_t, size_t>> stack;  // object, next parent to look at
        for (size_t start = 0; start < count; ++start) {
            if (depth[start]) continue;
            stack.emplace_back(start, 0);
            open[start] = true;
            while (!stack.empty()) {
                // These references point into stack, so they must not be used after the
                // emplace_back below, which may move its elements.
                auto& [object, next] = stack.back();
                if (next < parents[object].size()) {
                    const size_t parent = parents[object][next++];
                    // An open object is on the path being walked, so meeting it again closes a
                    // loop. This also catches an object connected to itself.
                    if (open[parent]) return false;  // a cycle
                    if (!depth[parent]) {
                        open[parent] = true;
                        stack.emplace_back(parent, 0);
                    }
                    continue;
                }
                // By now each parent is finished and its depth known. An object without parents
                // gets depth 1.
                size_t deepest = 0;
                for (size_t parent : parents[object]) deepest = std::max(deepest, depth[parent]);
                depth[object] = deepest + 1;
                if (depth[object] > kMaxFbxConnectionDepth) return false;
                open[object] = false;
                stack.pop_back();
            }
        }
        return true;
    }
};

// The polygons met so far, and the corners of the one being read.
struct PolygonWork {
    // The budget spans the whole file, while open counts the corners of the current polygon only.
    PolygonBudget budget;
    uint64_t open = 0;

    // False once the polygons ask for too much.
    bool Add(int64_t index) {
        // Counted before the sign is looked at, because the closing index is a corner too: 0, 1,
        // -3 makes three. The budget is asked only when a polygon ends.
        ++open;
        return index >= 0 || End();
    }
    // An array's last polygon ends with the array even without its negative index.
    bool End() {
        const uint64_t count = open;
        // Reset before the budget answers, so the next polygon starts from zero.
        open = 0;
        return budget.Add(count);
    }
};

bool AddLittleEndianInts(const uint8_t* p, size_t count, PolygonWork& polygons) {
    for (size_t i = 0; i < count; ++i)
        if (!polygons.Add(static_cast<int32_t>(static_cast<uint32_t>(Le(p + 4 * i, 4))))) return false;
    return true;
}

// A binary PolygonVertexIndex record's first property: an array of 32-bit integers, raw or
// deflated. An array that does not read is left for the importer to report.
bool ReadBinaryPolygons(const uint8_t* p, const uint8_t* end, PolygonWork& polygons) {
    // The 13 bytes are the type letter and three 4-byte numbers: count, encoding and stored size.
    if (end - p < 13 || p[0] != 'i') return true;
    const uint64_t count = Le(p + 1, 4);
    const uint64_t encoding = Le(p + 5, 4);
    const uint64_t stored = Le(p + 9, 4);
    p += 13;
    if (stored > static_cast<uint64_t>(end - p)) return true;
    if (encoding == 0) {
        // The smaller of the claimed and the stored count is read, so a count of 10 with 12 stored
        // bytes reads three integers and stays inside the record.
        if (!AddLittleEndianInts(p, std::min(count, stored / 4), polygons)) return false;
        return polygons.End();
    }
    if (encoding != 1) return true;
    // Inflated a block at a time, never past the count the record gives.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return true;
    z.next_in = const_cast<uint8_t*>(p);
    z.avail_in = static_cast<uInt>(stored);
    uint8_t block[1 << 16];
    // The count comes from 4 bytes, so four times it cannot overflow 64 bits.
    uint64_t left = count * 4;
    bool within = true;
    while (within && left > 0) {
        z.next_out = block;
        // Both the block size and left start as multiples of 4, so a full block ends between two
        // integers and none is split across blocks.
        z.avail_out = static_cast<uInt>(std::min<uint64_t>(sizeof block, left));
        const uInt asked = z.avail_out;
        const int status = inflate(&z, Z_NO_FLUSH);
        const uInt got = asked - z.avail_out;
        left -= got;
        within = AddLittleEndianInts(block, got / 4, polygons);
        // Stops at the stream's end, on an error, or when nothing more comes out. Integers decoded
        // up to then have already been counted.
        if (status != Z_OK || got == 0) break;
    }
    // The loop leaves through a flag rather than a return so that zlib's state is released on each
    // path.
    inflateEnd(&z);
    return within && polygons.End();
}

// A binary connection record's properties: a string ("OO" or "OP") and two 64-bit ids.
void ReadBinaryConnection(const uint8_t* p, const uint8_t* end, Connections& connections) {
    if (end - p < 5 || p[0] != 'S') return;
    const uint64_t length = Le(p + 1, 4);
    // The 18 bytes after the string are two ids, each a type letter and 8 bytes.
    if (length != 2 || end - p < 5 + 2 + 18) return;
    const std::string_view kind(reinterpret_cast<const char*>(p + 5), 2);
    if (kind != "OO" && kind != "OP") return;
    p += 7;
    if (p[0] != 'L' || p[9] != 'L') return;
    // The first id is the child and the second the parent, the order Connections::Add expects.
    connections.Add(static_cast<int64_t>(Le(p + 1, 8)), static_cast<int64_t>(Le(p + 10, 8)));
}

bool BinaryFits(const uint8_t* data, size_t size, Connections& connections, PolygonWork& polygons) {
    // The version number takes bytes 23 to 26, and the first record follows at 27.
    if (size < 27) return false;
    // From version 7500 on, a record starts with three 8-byte numbers instead of 4-byte ones. With
    // the name length byte that makes 25 bytes instead of 13.
    const bool wide = Le(data + 23, 4) >= 7500;
    const size_t header = wide ? 25 : 13;
    const int field = wide ? 8 : 4;
    // A record whose children are being read: where it ends, and whether it is the top-level list
    // of connections.
    struct Open {
        uint64_t end;
        bool connections;
    };
    std::vector<Open> open;
    uint64_t at = 27;
    // The subtraction cannot wrap: at starts within size and moves only to positions checked
    // against it.
    while (size - at >= header) {
        // A record can end without an empty closing record, and several can end at the same place,
        // so they are popped one per turn before anything is read.
        if (!open.empty() && at >= open.back().end) {
            open.pop_back();
            continue;
        }
        const uint64_t end = Le(data + at, field);
        const uint64_t propertyBytes = Le(data + at + 2 * field, field);
        const uint64_t nameLength = data[at + 3 * field];
        if (end == 0) {  // the empty record that closes a list
            if (open.empty()) break;
            at += header;
            continue;
        }
        // A record that does not fit ends the walk: the importer reads no further either and
        // reports the damage in its own words.
        const uint64_t limit = open.empty() ? size : open.back().end;
        const uint64_t name = at + header;
        if (end < name || end > limit) break;
        // Each length is compared with what is left rather than added up first, since a huge value
        // could wrap the sum and pass.
        if (nameLength > end - name || propertyBytes > end - name - nameLength) break;
        const std::string_view recordName(reinterpret_cast<const char*>(data + name), nameLength);
        const uint64_t properties = name + nameLength;
        const uint64_t body = properties + propertyBytes;
        if (!open.empty() && open.back().connections && recordName == "C")
            ReadBinaryConnection(data + properties, data + body, connections);
        if (recordName == "PolygonVertexIndex" && !ReadBinaryPolygons(data + properties, data + body, polygons))
            return false;
        // Bytes between the properties and the record's end are its children, so the walk goes in;
        // otherwise it steps over the record.
        if (body < end) {
            // open.empty() is evaluated before the push, so only a Connections record at the top
            // level is marked.
            open.push_back({end, open.empty() && recordName == "Connections"});
            if (open.size() > kMaxFbxRecordDepth) return false;
            at = body;
        } else {
            at = end;
        }
    }
    return true;
}

// The indices after a text "PolygonVertexIndex:" key, written "*N { a: 0,1,-3 }" or as a bare list
// that may go on over several lines; at returns just after them.
bool ReadTextPolygons(std::string_view text, size_t& at, size_t& depth, PolygonWork& polygons) {
    const auto skip = [&](std::string_view set) {
        while (at < text.size() && set.find(text[at]) != std::string_view::npos) ++at;
    };
    skip(" \t");
    if (at < text.size() && text[at] == '*') {
        ++at;
        skip("0123456789");
        skip(" \t\r\n");
        // This brace counts in the caller's depth, because TextFits will meet its closing brace
        // and count down.
        if (at < text.size() && text[at] == '{') ++at, ++depth;
        skip(" \t\r\n");
        if (text.substr(at, 2) == "a:") at += 2;
    }
    while (true) {
        skip(" \t\r\n,");
        const bool negative = at < text.size() && text[at] == '-';
        const size_t first = at + (negative ? 1 : 0);
        size_t digitsEnd = first;
        int64_t v = 0;
        while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') {
            // The value stops growing once it reaches 2^40, so a long run of digits cannot
            // overflow. PolygonWork::Add looks only at the sign.
            if (v < (int64_t(1) << 40)) v = v * 10 + (text[digitsEnd] - '0');
            ++digitsEnd;
        }
        // No digit here ends the list. A lone minus is left unread, as at has not moved past it.
        if (digitsEnd == first) break;
        at = digitsEnd;
        if (!polygons.Add(negative ? -v : v)) return false;
    }
    return polygons.End();
}

bool TextFits(const uint8_t* data, size_t size, Connections& connections, PolygonWork& polygons) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Braces and keys inside quotes are text, not structure.
        if (inString) {
            if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == ';') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '{') {
            if (++depth > kMaxFbxRecordDepth) return false;
        } else if (c == '}') {
            // A stray closing brace is ignored, so depth cannot wrap below zero.
            if (depth > 0) --depth;
        } else if (c == 'P' && text.substr(i, 19) == "PolygonVertexIndex:" &&
                   (i == 0 || text[i - 1] == '\n' || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            // The key must start the file or follow a newline, space or tab, so the tail of a
            // longer name is not taken for it.
            size_t at = i + 19;
            if (!ReadTextPolygons(text, at, depth, polygons)) return false;
            // The loop's own step then lands on the first unread character, such as the closing
            // brace.
            i = at - 1;
        } else if (c == 'C' && text.substr(i, 2) == "C:" &&
                   (i == 0 || text[i - 1] == '\n' || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            // C: "OO",child,parent
            size_t at = i + 2;
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
            const std::string_view kind = text.substr(at, 4);
            // Nothing has been consumed yet, so the scan goes on just after the C and handles the
            // quotes itself.
            if (kind != "\"OO\"" && kind != "\"OP\"") continue;
            at += 4;
            int64_t ids[2] = {0, 0};
            bool read = true;
            for (int64_t& id : ids) {
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ',')) ++at;
                const bool negative = at < text.size() && text[at] == '-';
                if (negative) ++at;
                int digits = 0;
                uint64_t v = 0;
                // At most 19 digits are taken, which fits in 64 unsigned bits.
                while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 19)
                    v = v * 10 + (text[at++] - '0'), ++digits;
                if (digits == 0) read = false;
                id = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
            }
            // A line lacking either id adds no connection.
            if (read) connections.Add(ids[0], ids[1]);
            i = at - 1;
        }
    }
    return true;
}

}  // namespace

bool CheckFbx(const uint8_t* data, size_t size) {
    // Null data passes only as an empty file.
    if (!data) return size == 0;
    static const char kBinary[] = "Kaydara FBX Binary";
    Connections connections;
    PolygonWork polygons;
    // The size less one leaves out the literal's closing null, so just the visible characters are
    // compared.
    const bool binary = size >= sizeof kBinary - 1 && std::memcmp(data, kBinary, sizeof kBinary - 1) == 0;
    if (!(binary ? BinaryFits(data, size, connections, polygons) : TextFits(data, size, connections, polygons)))
        return false;
    return connections.Shallow();
}

uint32_t FbxFileVersion(const uint8_t* data, size_t size) {
    static const char kBinary[] = "Kaydara FBX Binary";
    if (!data) return 0;
    if (size >= 27 && std::memcmp(data, kBinary, sizeof kBinary - 1) == 0)
        return uint32_t{data[23]} | uint32_t{data[24]} << 8 | uint32_t{data[25]} << 16 | uint32_t{data[26]} << 24;
    const std::string_view text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64 * 1024));
    const size_t at = text.find("FBXVersion:");
    if (at == std::string_view::npos) return 0;
    uint32_t version = 0;
    size_t i = at + 11;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 6; ++i, ++digits)
        version = version * 10 + static_cast<uint32_t>(text[i] - '0');
    return version;
}

bool FbxNamesNurbs(const uint8_t* data, size_t size) {
    if (!data) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Object classes are stored as strings in both forms; "Nurbs" alone is FBX 6's surface class.
    for (std::string_view name : {"NurbsSurface", "NurbsCurve", "\"Nurbs\""})
        if (bytes.find(name) != std::string_view::npos) return true;
    const std::string_view binaryNurbs("\x05\0\0\0Nurbs", 9);  // a binary string property of 5 bytes
    return bytes.find(binaryNurbs) != std::string_view::npos;
}

}  // namespace pinwall
