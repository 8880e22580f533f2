// Feature extraction samples the picture into a 32 x 32 grid of mean colours; every part of the
// block is derived from that grid and from a colour histogram of the samples.
#include "media/picture/picture_features.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pinwall {
namespace {

// The loops below rely on 32: eight bands of 4 rows for the shape bits, 4 x 4 blocks of 8 x 8
// cells for layout and edges, and a gradient pass over 1..30.
constexpr int kGrid = 32;

double Clamp01(double v) {
    if (!(v > 0)) return 0;  // NaN too
    return v < 1 ? v : 1;
}

double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The cube root becomes infinitely steep at 0, so very dark values take a straight line instead.
double LabF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

// CIE L*a*b* (D65) of a non-linear sRGB colour with channels 0..1.
void ToLab(double r, double g, double b, double& L, double& A, double& B) {
    r = SrgbToLinear(r);
    g = SrgbToLinear(g);
    b = SrgbToLinear(b);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / 1.0;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
    L = 116 * fy - 16;
    A = 500 * (fx - fy);
    B = 200 * (fy - fz);
}

// Splits a channel into four levels: 0.6 gives floor(2.4) = 2, and a full 1.0 would give 4, so it
// is held to 3. There is no lower bound, so v must not be negative.
int Quantise(double v) { return std::min(3, int(std::floor(4 * v))); }

void PutU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(in[i]) << (8 * i);
    return v;
}

// Moves the caller's pointer past what it wrote, so that consecutive calls lay the arrays back to
// back.
void PutFloats(uint8_t*& out, std::span<const float> values) {
    for (float f : values) {
        PutU32(out, std::bit_cast<uint32_t>(f));
        out += 4;
    }
}

// Stops at the first value that is not finite, with the earlier ones already stored, so the caller
// must throw away the target on false.
bool GetFloats(const uint8_t*& in, std::span<float> values) {
    for (float& f : values) {
        f = std::bit_cast<float>(GetU32(in));
        in += 4;
        if (!std::isfinite(f)) return false;
    }
    return true;
}

}  // namespace

PictureFeatures ExtractFeatures(int width, int height, std::span<const uint8_t> rgba) {
    return ExtractFeatures(width, height, rgba, 4);
}

PictureFeatures ExtractFeatures(int width, int height, std::span<const uint8_t> pixels, int bytesPerPixel) {
    PictureFeatures out;
    if (width <= 0 || height <= 0 || (bytesPerPixel != 1 && bytesPerPixel != 4)) return out;
    const uint64_t W = uint64_t(width), H = uint64_t(height);
    // Both sides are below 2^31, so W * H cannot wrap in 64 bits.
    if (uint64_t(pixels.size()) / uint64_t(bytesPerPixel) < W * H) return out;

    // The same stride goes both ways, hence the square root. 3000 x 2000 gives sqrt(66.7), so a
    // step of 8 and 375 x 250 = 93750 samples. Pictures too small for a step of 2 are read pixel
    // by pixel: 500 x 500 takes all 250000.
    int64_t step = int64_t(std::floor(std::sqrt(double(W) * double(H) / 90000.0)));
    if (step < 2) step = 1;

    double cell[kGrid][kGrid][4] = {};  // r, g, b sums and the sample count
    double globalSum[3] = {};
    double histogram[64] = {};
    double histogramTotal = 0;
    uint64_t samples = 0;
    for (uint64_t y = 0; y < H; y += uint64_t(step)) {
        // Scales the position to a grid row, so each cell covers about the same share of the
        // picture whatever its size.
        const int cy = int(std::min<uint64_t>(kGrid - 1, kGrid * y / H));
        for (uint64_t x = 0; x < W; x += uint64_t(step)) {
            const int cx = int(std::min<uint64_t>(kGrid - 1, kGrid * x / W));
            const uint8_t* p = pixels.data() + (y * W + x) * uint64_t(bytesPerPixel);
            const double a = bytesPerPixel == 4 ? p[3] / 255.0 : 1.0;
            double c[3];
            // Blends with 0.5 by alpha: a fully transparent pixel counts as middle grey whatever
            // colour it stores. A grey picture reads its one byte for all three channels.
            for (int k = 0; k < 3; ++k) c[k] = (p[bytesPerPixel == 4 ? k : 0] / 255.0) * a + (1 - a) * 0.5;
            double* sums = cell[cy][cx];
            for (int k = 0; k < 3; ++k) {
                sums[k] += c[k];
                globalSum[k] += c[k];
            }
            sums[3] += 1;
            // Nearly transparent pixels still count in the grid, but here they would only add the
            // grey they are laid over. The others weigh in by their alpha.
            if (a > 0.1) {
                // Red is the highest base-4 digit and blue the lowest: (1, 0.5, 0) has levels 3,
                // 2, 0 and goes to bin 3 * 16 + 2 * 4 + 0 = 56.
                histogram[(Quantise(c[0]) * 4 + Quantise(c[1])) * 4 + Quantise(c[2])] += a;
                histogramTotal += a;
            }
            ++samples;
        }
    }
    if (samples == 0) return out;

    double mean[3];
    for (int k = 0; k < 3; ++k) mean[k] = globalSum[k] / double(samples);
    double colour[kGrid][kGrid][3];
    double luma[kGrid][kGrid];
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            const double n = cell[y][x][3];
            // A picture under 32 pixels wide or high leaves cells without a sample: at width 10, x
            // = 0 and 1 fall in columns 0 and 3. The empty columns between take the mean of the
            // whole picture, not black, which would make false edges.
            for (int k = 0; k < 3; ++k) colour[y][x][k] = n > 0 ? cell[y][x][k] / n : mean[k];
            luma[y][x] = 0.299 * colour[y][x][0] + 0.587 * colour[y][x][1] + 0.114 * colour[y][x][2];
        }
    }

    // Shape bits: 8 bands of 4 rows by 9 column groups; a bit per rising step between groups.
    for (int i = 0; i < 8; ++i) {
        double m[9];
        for (int j = 0; j < 9; ++j) {
            // Nine groups do not divide 32 evenly, so they are 3 or 4 columns wide: the first is
            // 0..2, the second 3..6, the last 28..31. They meet without gap or overlap, and the
            // sum is divided by the group's own cell count.
            const int u = kGrid * j / 9;
            const int v = std::max((kGrid * j + kGrid) / 9, u + 1);
            double sum = 0;
            for (int y = 4 * i; y < 4 * i + 4; ++y)
                for (int x = u; x < v; ++x) sum += luma[y][x];
            m[j] = sum / double(4 * (v - u));
        }
        // Means of equal colours over groups of different sizes can differ in the last bits;
        // a rise must be more than that rounding, so a flat picture has no bits.
        for (int j = 0; j < 8; ++j)
            if (m[j + 1] > m[j] + 1e-9) out.shapeBits |= uint64_t(1) << (8 * i + j);
    }

    // Dividing by the total weight makes pictures of different sizes comparable. When no sample
    // passed the alpha test the total is 0 and all bins stay 0.
    for (int b = 0; b < 64; ++b) out.colours[b] = histogramTotal > 0 ? float(histogram[b] / histogramTotal) : 0.0f;

    for (int by = 0; by < 4; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
            double c[3] = {};
            for (int y = 8 * by; y < 8 * by + 8; ++y)
                for (int x = 8 * bx; x < 8 * bx + 8; ++x)
                    for (int k = 0; k < 3; ++k) c[k] += colour[y][x][k];
            // The 64 cells are averaged as sRGB values, and only that mean is converted to Lab.
            for (double& v : c) v *= 1.0 / 64;
            double L, A, B;
            ToLab(c[0], c[1], c[2], L, A, B);
            const int at = 3 * (4 * by + bx);
            out.layout[at] = float(L / 100);
            out.layout[at + 1] = float(A / 128);
            out.layout[at + 2] = float(B / 128);
        }
    }

    double edges[128] = {};
    // The outermost cells are left out because each gradient needs a neighbour on both sides.
    for (int y = 1; y <= 30; ++y) {
        for (int x = 1; x <= 30; ++x) {
            const double gx = luma[y][x + 1] - luma[y][x - 1];
            const double gy = luma[y + 1][x] - luma[y - 1][x];
            const double magnitude = std::sqrt(gx * gx + gy * gy);
            // Flat spots have no meaningful direction, and rounding noise would otherwise pick
            // one.
            if (magnitude < 0.0001) continue;
            double angle = std::atan2(gy, gx);
            // Adding pi turns a downward gradient into its opposite, so -pi/2 lands with pi/2 in
            // bin 4. An angle of exactly pi would give 8 and is held to 7.
            if (angle < 0) angle += std::numbers::pi;
            const int bin = std::min(7, int(std::floor(8 * angle / std::numbers::pi)));
            edges[(4 * (y / 8) + x / 8) * 8 + bin] += magnitude;
        }
    }
    // With unit length, the dot product in Similarity is the cosine between two edge blocks. A
    // picture without edges keeps zeros instead of dividing by 0.
    double norm = 0;
    for (double e : edges) norm += e * e;
    norm = std::sqrt(norm);
    for (int i = 0; i < 128; ++i) out.edges[i] = norm > 0 ? float(edges[i] / norm) : 0.0f;

    out.valid = true;
    return out;
}

// Adds four part scores, each held to 0..1, with weights that sum to 1. Two identical flat opaque
// pictures reach only about 0.65, since without edges the edge part is 0.
float Similarity(const PictureFeatures& p, const PictureFeatures& q) {
    if (!p.valid || !q.valid) return 0;
    // Unrelated hashes differ in about half their bits, so 32 differing bits already score 0; 8
    // differing bits score 0.75.
    const double shape = Clamp01(1 - 2.0 * std::popcount(p.shapeBits ^ q.shapeBits) / 64);
    double colours = 0;
    // The overlap of the two histograms: each bin adds the share both pictures have.
    for (int i = 0; i < 64; ++i) colours += std::min<double>(p.colours[i], q.colours[i]);
    // Computed blocks sum to at most 1; the clamp keeps blocks from files within range.
    colours = Clamp01(colours);
    double distance = 0;
    for (int c = 0; c < 16; ++c) {
        double squares = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = double(p.layout[3 * c + k]) - double(q.layout[3 * c + k]);
            squares += d * d;
        }
        distance += std::sqrt(squares);
    }
    // A mean cell distance of 0.45 or more scores 0; 0.09 scores 0.8.
    const double layout = Clamp01(1 - (distance / 16) / 0.45);
    double dot = 0;
    for (int i = 0; i < 128; ++i) dot += double(p.edges[i]) * double(q.edges[i]);
    // Edge values computed here are not negative, so even unlike pictures have some overlap. A
    // cosine up to 0.45 therefore counts as nothing, and 0.725 scores 0.5.
    const double edges = Clamp01((dot - 0.45) / 0.55);
    return float(Clamp01(0.35 * edges + 0.2 * shape + 0.2 * colours + 0.25 * layout));
}

// The floats start at offset 16 and take 4 * (64 + 48 + 128) = 960 bytes, which fills the 976.
// DecodeFeatures must read the arrays in the same order.
std::array<uint8_t, kFeatureBlockBytes> EncodeFeatures(const PictureFeatures& features) {
    std::array<uint8_t, kFeatureBlockBytes> bytes{};
    bytes[0] = features.valid ? 1 : 0;
    for (int i = 0; i < 8; ++i) bytes[8 + i] = uint8_t(features.shapeBits >> (8 * i));
    uint8_t* out = bytes.data() + 16;
    PutFloats(out, features.colours);
    PutFloats(out, features.layout);
    PutFloats(out, features.edges);
    return bytes;
}

bool DecodeFeatures(std::span<const uint8_t> bytes, PictureFeatures& out) {
    if (bytes.size() != kFeatureBlockBytes || bytes[0] > 1) return false;
    // Filled apart from out, because a bad float may turn up after other fields are already read.
    PictureFeatures f;
    f.valid = bytes[0] == 1;
    for (int i = 0; i < 8; ++i) f.shapeBits |= uint64_t(bytes[8 + i]) << (8 * i);
    const uint8_t* in = bytes.data() + 16;
    if (!GetFloats(in, f.colours) || !GetFloats(in, f.layout) || !GetFloats(in, f.edges)) return false;
    out = f;
    return true;
}

std::vector<uint8_t> SerializeFeatureFile(std::span<const PictureFeatures> blocks) {
    // The count field holds at most 2^32 - 1 blocks; any further blocks are left out.
    const size_t count = size_t(std::min<uint64_t>(blocks.size(), UINT32_MAX));
    std::vector<uint8_t> bytes(4);
    PutU32(bytes.data(), uint32_t(count));
    bytes.reserve(4 + count * kFeatureBlockBytes);
    for (const PictureFeatures& block : blocks.first(count)) {
        const auto encoded = EncodeFeatures(block);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

// Clears out even when it then fails. Since bad blocks are skipped, a block's index in out can be
// lower than its index in the file.
bool ParseFeatureFile(std::span<const uint8_t> bytes, std::vector<PictureFeatures>& out) {
    out.clear();
    if (bytes.size() < 4) return false;
    const uint64_t count = GetU32(bytes.data());
    // 64-bit: a count near 2^32 times the block size does not wrap.
    if (uint64_t(bytes.size()) - 4 < count * kFeatureBlockBytes) return false;
    // The size check above bounds this: the count cannot ask for more blocks than the file has
    // bytes for.
    out.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        PictureFeatures block;
        if (DecodeFeatures(bytes.subspan(size_t(4 + i * kFeatureBlockBytes), kFeatureBlockBytes), block))
            out.push_back(block);
    }
    return true;
}

}  // namespace pinwall
