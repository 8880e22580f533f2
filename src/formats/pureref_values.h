// The value encodings inside PureRef boards: big-endian Qt QVariant blobs (transform, size,
// painter path, the drawing item's stroke list), the Latin-1-in-UTF-8 text form they are stored
// in, and colours written as text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// An affine map of the plane in Qt's row-vector form: (x, y) goes to
// (m11·x + m21·y + dx, m12·x + m22·y + dy).
struct PurTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

struct PurPoint {
    double x = 0, y = 0;
};

inline PurPoint Map(const PurTransform& t, PurPoint p) {
    return {t.m11 * p.x + t.m21 * p.y + t.dx, t.m12 * p.x + t.m22 * p.y + t.dy};
}
inline double Determinant(const PurTransform& t) { return t.m11 * t.m22 - t.m21 * t.m12; }
// first applied, then second.
PurTransform Then(const PurTransform& first, const PurTransform& second);
// Every entry finite and the determinant at least 1e-12 in magnitude.
bool Invertible(const PurTransform& t);

// One element of a painter path: type 0 move-to, 1 line-to, 2 curve-to, 3 curve-to data.
struct PurPathElement {
    int32_t type = 0;
    double x = 0, y = 0;
};

// One stroke of a drawing item. colourModel 1 is RGB, 2 HSV; channels are 0..65535.
struct PurStroke {
    uint8_t colourModel = 1;
    uint16_t alpha = 65535, c1 = 0, c2 = 0, c3 = 0;
    double width = 1;
    std::vector<PurPathElement> path;
};

// The most elements one path may claim.
inline constexpr uint32_t kMaxPurPathElements = 10000000;

// Readers; nothing when the bytes are not a value of that kind or end early. Doubles that are
// infinite or NaN read as 0.
std::optional<PurTransform> DecodeTransform(std::span<const uint8_t> bytes);
std::optional<PurPoint> DecodeSize(std::span<const uint8_t> bytes);  // width, height
std::optional<std::vector<PurPathElement>> DecodePath(std::span<const uint8_t> bytes);
// Nothing when the bytes are not a stroke list; otherwise the strokes read before the data ended.
std::optional<std::vector<PurStroke>> DecodeStrokeList(std::span<const uint8_t> bytes);

// The bytes of a blob column stored as text: each two-byte UTF-8 sequence (lead 0xC0..0xDF)
// becomes the one Latin-1 byte it encodes; text holding any other non-ASCII sequence, or a lead
// byte at its very end, is taken byte for byte.
std::vector<uint8_t> BlobFromText(std::string_view text);
// The other way: every byte as a Latin-1 character, encoded in UTF-8.
std::string TextFromBlob(std::span<const uint8_t> bytes);

// Writers of the values as bytes (stored through TextFromBlob).
std::vector<uint8_t> EncodeTransform(const PurTransform& t);
std::vector<uint8_t> EncodeRectValue(double x, double y, double width, double height);
// A size of (-1, -1): no fixed size.
std::vector<uint8_t> EncodeNoSize();
// The sort order of the position-th (from 1) child of one parent.
std::vector<uint8_t> EncodeSortOrder(uint32_t position);
// The closed rectangle (x0, y0) - (x1, y1) as a painter path value.
std::vector<uint8_t> EncodeRectPath(double x0, double y0, double x1, double y1);
std::vector<uint8_t> EncodeStrokeList(const std::vector<PurStroke>& strokes);

// "#rrggbb" or "#aarrggbb", either case; nothing otherwise.
std::optional<Rgba> ParseColourText(std::string_view text);
// "#aarrggbb" in lower case.
std::string ColourText(const Rgba& c);

// The RGB colour of a stroke's colour record (white for an unknown colour model).
Rgba StrokeColour(const PurStroke& stroke);

}  // namespace pinwall
