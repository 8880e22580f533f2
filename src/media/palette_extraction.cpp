#include "media/palette_extraction.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace pinwall {
namespace {

struct LabD {
    double L = 0, a = 0, b = 0;
};

double Linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The straight segment replaces the cube root near zero, where its slope would grow without bound.
double LabF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

LabD ToLab(double r, double g, double b) {
    const double R = Linear(r), G = Linear(g), B = Linear(b);
    // Dividing by the white point makes white come out neutral: for r = g = b = 1, Y is 1, fy is 1
    // and L is 116 - 16 = 100.
    const double X = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
    const double Y = (0.2126 * R + 0.7152 * G + 0.0722 * B) / 1.0;
    const double Z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
    const double fx = LabF(X), fy = LabF(Y), fz = LabF(Z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Squared distance, so thresholds compared with it must be squared too.
double Distance2(const LabD& p, const LabD& q) {
    const double dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return dL * dL + da * da + db * db;
}

struct Sample {
    double r, g, b;  // sRGB, 0..1
    LabD lab;
};

// A uniform number in [0, 1) with 53 random bits, from two consecutive outputs.
double Uniform(std::mt19937& engine) {
    // The second output supplies the high 32 bits and the first the low 21. Swapping them would
    // change which seeds are picked, and so possibly the palette.
    const uint64_t x1 = engine();
    const uint64_t x2 = engine();
    return static_cast<double>(x2 * (uint64_t{1} << 21) + (x1 >> 11)) / 9007199254740992.0;  // 2^53
}

// Needs at least one sample. May return fewer than m centres.
std::vector<LabD> SeedCentres(const std::vector<Sample>& samples, size_t m) {
    std::vector<LabD> centres;
    std::mt19937 engine(1234567u);
    centres.push_back(samples[samples.size() / 2].lab);
    // Squared distance from each sample to its nearest centre so far; the start value exceeds any
    // real one, so the first pass replaces it.
    std::vector<double> d(samples.size(), 1e30);
    while (centres.size() < m) {
        const LabD& newest = centres.back();
        double sum = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            d[i] = std::min(d[i], Distance2(samples[i].lab, newest));
            sum += d[i];
        }
        // Every sample already coincides with a centre, so the picture has no further distinct
        // colour to seed.
        if (!(sum > 0)) break;
        // Picks a sample with probability proportional to its squared distance. With d = {1, 0, 3}
        // and a draw of 0.5, t starts at 2, goes to 1, 1, then -2, and index 2 is picked.
        double t = Uniform(engine) * sum;
        // Fallback in case rounding leaves t just above zero after the last subtraction.
        size_t pick = samples.size() - 1;
        for (size_t i = 0; i < samples.size(); ++i) {
            t -= d[i];
            if (t <= 0) {
                pick = i;
                break;
            }
        }
        centres.push_back(samples[pick].lab);
    }
    return centres;
}

size_t Nearest(const LabD& p, const std::vector<LabD>& centres) {
    size_t best = 0;
    double bestD = Distance2(p, centres[0]);
    for (size_t c = 1; c < centres.size(); ++c) {
        const double dc = Distance2(p, centres[c]);
        if (dc < bestD) {  // on a tie the lower index keeps it
            bestD = dc;
            best = c;
        }
    }
    return best;
}

}  // namespace

Lab SrgbToLab(float r, float g, float b) {
    const LabD lab = ToLab(r, g, b);
    return {static_cast<float>(lab.L), static_cast<float>(lab.a), static_cast<float>(lab.b)};
}

std::vector<Rgba> ExtractMainColours(std::span<const uint8_t> rgba, int width, int height, int k) {
    if (width <= 0 || height <= 0 || k <= 0) return {};
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    if (static_cast<uint64_t>(rgba.size()) / 4 < w * h) return {};

    // Sampling: every step-th pixel of every step-th row that is at least half opaque.
    const uint64_t step =
        std::max<uint64_t>(1, static_cast<uint64_t>(std::floor(std::sqrt(static_cast<double>(w * h) / 6000.0))));
    std::vector<Sample> samples;
    for (uint64_t y = 0; y < h; y += step) {
        for (uint64_t x = 0; x < w; x += step) {
            const uint8_t* px = rgba.data() + (y * w + x) * 4;
            if (px[3] < 128) continue;
            Sample s{px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, {}};
            s.lab = ToLab(s.r, s.g, s.b);
            samples.push_back(s);
        }
    }
    if (samples.empty()) return {};

    // k-means++ seeding, then 16 refining rounds.
    const size_t m = std::min(samples.size(), static_cast<size_t>(k) + 2);
    std::vector<LabD> centres = SeedCentres(samples, m);
    std::vector<size_t> owner(samples.size(), 0);
    for (int round = 0; round < 16; ++round) {
        for (size_t i = 0; i < samples.size(); ++i) owner[i] = Nearest(samples[i].lab, centres);
        std::vector<LabD> sums(centres.size());
        std::vector<size_t> counts(centres.size(), 0);
        for (size_t i = 0; i < samples.size(); ++i) {
            LabD& s = sums[owner[i]];
            s.L += samples[i].lab.L;
            s.a += samples[i].lab.a;
            s.b += samples[i].lab.b;
            ++counts[owner[i]];
        }
        for (size_t c = 0; c < centres.size(); ++c) {
            if (counts[c] == 0) continue;
            const double n = static_cast<double>(counts[c]);
            centres[c] = {sums[c].L / n, sums[c].a / n, sums[c].b / n};
        }
    }

    struct Cluster {
        size_t count = 0;
        double r = 0, g = 0, b = 0;
        LabD centre;
    };
    std::vector<Cluster> clusters(centres.size());
    for (size_t c = 0; c < centres.size(); ++c) clusters[c].centre = centres[c];
    for (size_t i = 0; i < samples.size(); ++i) {
        Cluster& cl = clusters[owner[i]];
        ++cl.count;
        cl.r += samples[i].r;
        cl.g += samples[i].g;
        cl.b += samples[i].b;
    }
    // Stable, so clusters of equal size keep their seeding order and the palette never changes
    // between runs on the same picture.
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& p, const Cluster& q) { return p.count > q.count; });

    const double minimum = 0.008 * static_cast<double>(samples.size());
    std::vector<const Cluster*> chosen;
    for (const Cluster& cl : clusters) {
        if (chosen.size() >= static_cast<size_t>(k)) break;
        if (cl.count == 0 || static_cast<double>(cl.count) < minimum) continue;
        const bool close = std::any_of(chosen.begin(), chosen.end(), [&](const Cluster* other) {
            return Distance2(cl.centre, other->centre) < 64.0;
        });
        if (close) continue;
        chosen.push_back(&cl);
    }

    std::vector<Rgba> result;
    result.reserve(chosen.size());
    for (const Cluster* cl : chosen) {
        const double n = static_cast<double>(cl->count);
        result.push_back(
            {static_cast<float>(cl->r / n), static_cast<float>(cl->g / n), static_cast<float>(cl->b / n), 1});
    }
    return result;
}

}  // namespace pinwall
