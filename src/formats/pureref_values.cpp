#include "formats/pureref_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "formats/big_endian.h"

namespace pinwall {
namespace {

constexpr uint32_t kTransformType = 80;
constexpr uint32_t kSizeType = 22;
constexpr uint32_t kRectType = 20;
constexpr uint32_t kUserType = 1024;
constexpr std::string_view kPathTypeName = "QPainterPath";
constexpr std::string_view kStrokeListTypeName = "QList<GraphicsDrawItem::Stroke>";
// A 4-byte type and two 8-byte doubles.
constexpr size_t kPathElementBytes = 20;

// Reads a user-type header and checks its name (stored with its zero byte).
bool UserType(BigReader& r, std::string_view name) {
    if (r.U32() != kUserType) return false;
    r.U8();
    const uint32_t length = r.U32();
    // The stored length counts the closing zero byte, so "QPainterPath" with 12 characters needs
    // 13. Checking it before Take keeps the comparison and the index below inside the bytes taken.
    if (!r.ok || length != name.size() + 1) return false;
    std::span<const uint8_t> stored = r.Take(length);
    if (!r.ok) return false;
    return std::memcmp(stored.data(), name.data(), name.size()) == 0 && stored[name.size()] == 0;
}

bool ReadPathBody(BigReader& r, std::vector<PurPathElement>& out) {
    const uint32_t count = r.U32();
    // The count comes from the file, so it is checked against the bytes left before resize
    // allocates. With 100 bytes left a count of 6 fails, as 100 / 20 is 5; dividing rather than
    // multiplying also rules out overflow.
    if (!r.ok || count > kMaxPurPathElements || r.Left() / kPathElementBytes < count) return false;
    out.resize(count);
    for (PurPathElement& e : out) {
        e.type = r.I32();
        e.x = r.Double();
        e.y = r.Double();
    }
    r.Skip(8);  // start index and fill rule
    return r.ok;
}

// Counterpart of ReadPathBody: the two zeros at the end fill the 8 bytes that the reader skips.
void WritePathBody(BigWriter& w, const std::vector<PurPathElement>& path) {
    w.U32(static_cast<uint32_t>(path.size()));
    for (const PurPathElement& e : path) {
        w.I32(e.type);
        w.Double(e.x);
        w.Double(e.y);
    }
    w.U32(0);
    w.U32(0);
}

void WriteUserType(BigWriter& w, std::string_view name) {
    w.U32(kUserType);
    w.U8(0);
    w.U32(static_cast<uint32_t>(name.size() + 1));
    w.Bytes(name.data(), name.size());
    w.U8(0);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The matrix product a·b for row vectors, so a's shift also passes through b's linear part. A
// shift by (1, 0) followed by a scale of 2 gives dx = 1·2 = 2; in the opposite order dx stays 1.
PurTransform Then(const PurTransform& a, const PurTransform& b) {
    PurTransform r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
    r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
    return r;
}

bool Invertible(const PurTransform& t) {
    for (double v : {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy})
        if (!std::isfinite(v)) return false;
    // Finite entries can still overflow here: m11 = m22 = 1e200 makes the product infinite, hence
    // the second finite test.
    const double det = Determinant(t);
    return std::isfinite(det) && std::fabs(det) >= 1e-12;
}

std::optional<PurTransform> DecodeTransform(std::span<const uint8_t> bytes) {
    BigReader r(bytes);
    if (r.U32() != kTransformType) return std::nullopt;
    r.U8();
    double m[9];
    for (double& v : m) v = r.Double();
    if (!r.ok) return std::nullopt;
    // The nine doubles are a 3×3 matrix, row by row. Its third column (m[2], m[5], m[8]) has no
    // place in an affine map and is dropped; EncodeTransform writes 0, 0, 1 there.
    return PurTransform{m[0], m[1], m[3], m[4], m[6], m[7]};
}

// The numbers are not range-checked: what EncodeNoSize writes comes back as (-1, -1), so a caller
// has to test for that before using them as lengths.
std::optional<PurPoint> DecodeSize(std::span<const uint8_t> bytes) {
    BigReader r(bytes);
    if (r.U32() != kSizeType) return std::nullopt;
    r.U8();
    PurPoint p;
    p.x = r.Double();
    p.y = r.Double();
    if (!r.ok) return std::nullopt;
    return p;
}

std::optional<std::vector<PurPathElement>> DecodePath(std::span<const uint8_t> bytes) {
    BigReader r(bytes);
    if (!UserType(r, kPathTypeName)) return std::nullopt;
    std::vector<PurPathElement> path;
    if (!ReadPathBody(r, path)) return std::nullopt;
    return path;
}

std::optional<std::vector<PurStroke>> DecodeStrokeList(std::span<const uint8_t> bytes) {
    BigReader r(bytes);
    if (!UserType(r, kStrokeListTypeName)) return std::nullopt;
    const uint32_t count = r.U32();
    if (!r.ok) return std::nullopt;
    std::vector<PurStroke> strokes;
    // A stroke takes at least 1 + 11 + 8 + 12 bytes.
    strokes.reserve(std::min<size_t>(count, r.Left() / 32));
    for (uint32_t i = 0; i < count; ++i) {
        PurStroke s;
        r.U8();
        s.colourModel = r.U8();
        s.alpha = r.U16();
        s.c1 = r.U16();
        s.c2 = r.U16();
        s.c3 = r.U16();
        r.U16();
        s.width = r.Double();
        // The stroke cut short is dropped and the complete ones are kept. Stopping here also
        // bounds the loop when count claims more strokes than the data holds.
        if (!r.ok || !ReadPathBody(r, s.path)) break;
        strokes.push_back(std::move(s));
    }
    return strokes;
}

std::vector<uint8_t> BlobFromText(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        const bool pair =
            c >= 0xC0 && c <= 0xDF && i + 1 < text.size() && (static_cast<uint8_t>(text[i + 1]) & 0xC0) == 0x80;
        if (!pair) return std::vector<uint8_t>(text.begin(), text.end());
        out.push_back(static_cast<uint8_t>(((c & 0x1F) << 6) | (static_cast<uint8_t>(text[i + 1]) & 0x3F)));
        ++i;
    }
    return out;
}

std::string TextFromBlob(std::span<const uint8_t> bytes) {
    std::string out;
    // Bytes from 0x80 up take two characters. The extra quarter is only a guess at their number;
    // the string grows if there are more.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::vector<uint8_t> EncodeTransform(const PurTransform& t) {
    BigWriter w;
    w.U32(kTransformType);
    w.U8(0);
    for (double v : {t.m11, t.m12, 0.0, t.m21, t.m22, 0.0, t.dx, t.dy, 1.0}) w.Double(v);
    return std::move(w.out);
}

std::vector<uint8_t> EncodeRectValue(double x, double y, double width, double height) {
    BigWriter w;
    w.U32(kRectType);
    w.U8(0);
    for (double v : {x, y, width, height}) w.Double(v);
    return std::move(w.out);
}

std::vector<uint8_t> EncodeNoSize() {
    BigWriter w;
    w.U32(kSizeType);
    w.U8(0);
    w.Double(-1);
    w.Double(-1);
    return std::move(w.out);
}

// Only the third of the seven closing words depends on position, so the values of siblings differ
// there and nowhere else.
std::vector<uint8_t> EncodeSortOrder(uint32_t position) {
    BigWriter w;
    WriteUserType(w, "BigRational");
    w.U32(0);
    w.U8(1);
    for (uint32_t v : {0u, 1u, position, 1u, 0u, 1u, 1u}) w.U32(v);
    return std::move(w.out);
}

std::vector<uint8_t> EncodeRectPath(double x0, double y0, double x1, double y1) {
    BigWriter w;
    WriteUserType(w, kPathTypeName);
    // One move-to and four line-tos; the last returns to the first corner, so the outline is
    // closed by its own elements.
    WritePathBody(w, {{0, x0, y0}, {1, x1, y0}, {1, x1, y1}, {1, x0, y1}, {1, x0, y0}});
    return std::move(w.out);
}

std::vector<uint8_t> EncodeStrokeList(const std::vector<PurStroke>& strokes) {
    BigWriter w;
    WriteUserType(w, kStrokeListTypeName);
    w.U32(static_cast<uint32_t>(strokes.size()));
    for (const PurStroke& s : strokes) {
        w.U8(100);
        w.U8(s.colourModel);
        w.U16(s.alpha);
        w.U16(s.c1);
        w.U16(s.c2);
        w.U16(s.c3);
        w.U16(0);
        w.Double(s.width);
        WritePathBody(w, s.path);
    }
    return std::move(w.out);
}

std::optional<Rgba> ParseColourText(std::string_view text) {
    // The length test leaves exactly 3 or 4 digit pairs, which keeps the indices below inside both
    // text and v.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    int v[4];
    const size_t pairs = (text.size() - 1) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    if (pairs == 3) return Rgba{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, 1.0f};
    // With four pairs alpha comes first: "#80ff0000" gives v = 128, 255, 0, 0, which is red with
    // alpha 128/255.
    return Rgba{v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f, v[0] / 255.0f};
}

std::string ColourText(const Rgba& c) {
    // Clamping keeps each channel to two hex digits, and lround rounds to nearest: 0.5 becomes
    // 127.5, then 128, written as 80.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char s[16];
    std::snprintf(s, sizeof s, "#%02x%02x%02x%02x", byte(c.a), byte(c.r), byte(c.g), byte(c.b));
    return s;
}

Rgba StrokeColour(const PurStroke& s) {
    const float alpha = s.alpha / 65535.0f;
    if (s.colourModel == 1) return {s.c1 / 65535.0f, s.c2 / 65535.0f, s.c3 / 65535.0f, alpha};
    if (s.colourModel != 2) return {1, 1, 1, alpha};
    const double hue = s.c1 == 65535 ? 0.0 : s.c1 / 6000.0;  // sixths of a turn
    const double sat = s.c2 / 65535.0, val = s.c3 / 65535.0;
    const int sector = static_cast<int>(std::floor(hue)) % 6;
    const double f = hue - std::floor(hue);
    const double p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    double r = val, g = t, b = p;
    switch (sector) {
        case 1:
            r = q, g = val, b = p;
            break;
        case 2:
            r = p, g = val, b = t;
            break;
        case 3:
            r = p, g = q, b = val;
            break;
        case 4:
            r = t, g = p, b = val;
            break;
        case 5:
            r = val, g = p, b = q;
            break;
        default:
            break;
    }
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), alpha};
}

}  // namespace pinwall
