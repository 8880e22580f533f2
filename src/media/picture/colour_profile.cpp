#include "media/picture/colour_profile.h"

#include <lcms2.h>

#include <climits>
#include <cmath>

namespace pinwall {

namespace {

// A profile and the context it was opened in, released together. Each conversion has its own
// context, so conversions on different threads share nothing.
struct Profile {
    cmsContext context = cmsCreateContext(nullptr, nullptr);
    cmsHPROFILE profile = nullptr;
    explicit Profile(std::span<const uint8_t> icc) {
        if (context && !icc.empty() && icc.size() <= UINT32_MAX && icc.size() >= 128)
            profile = cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    }
    ~Profile() {
        if (profile) cmsCloseProfile(profile);
        if (context) cmsDeleteContext(context);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
};

// The sRGB curve at x in 0..1.
double SrgbCurve(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

bool IsSrgb(cmsHPROFILE profile) {
    if (cmsGetColorSpace(profile) != cmsSigRgbData) return false;
    // sRGB's primaries adapted to D50, as profiles store them.
    static const cmsCIEXYZ kPrimaries[3] = {
        {0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
    static const cmsTagSignature kColumns[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    static const cmsTagSignature kCurves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    // A profile that carries lookup tables decides its colours by them, not by a matrix.
    if (cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigBToA0Tag)) return false;
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColumns[c]));
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurves[c]));
        if (!xyz || !curve) return false;
        if (!Near(xyz->X, kPrimaries[c].X, 0.003) || !Near(xyz->Y, kPrimaries[c].Y, 0.003) ||
            !Near(xyz->Z, kPrimaries[c].Z, 0.003))
            return false;
        for (int i = 1; i <= 16; ++i) {
            const double x = i / 16.0;
            // Within half a level of an 8-bit pixel.
            if (!Near(cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(x)), SrgbCurve(x), 0.5 / 255.0))
                return false;
        }
    }
    return true;
}

}  // namespace

bool IccProfileIsSrgb(std::span<const uint8_t> icc) {
    Profile p(icc);
    return p.profile && IsSrgb(p.profile);
}

ColourConversion ConvertToSrgb(RgbaImage& image, std::span<const uint8_t> icc) {
    if (icc.empty() || image.Empty()) return ColourConversion::Skipped;
    Profile source(icc);
    if (!source.profile || cmsGetColorSpace(source.profile) != cmsSigRgbData) return ColourConversion::Skipped;
    if (IsSrgb(source.profile)) return ColourConversion::AlreadySrgb;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.pixels.size() < 4 * count || count > UINT32_MAX) return ColourConversion::Skipped;
    cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(source.context);
    if (!srgb) return ColourConversion::Skipped;
    cmsHTRANSFORM transform = cmsCreateTransformTHR(source.context, source.profile, TYPE_RGBA_8, srgb, TYPE_RGBA_8,
                                                    INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
    cmsCloseProfile(srgb);
    if (!transform) return ColourConversion::Skipped;
    cmsDoTransform(transform, image.pixels.data(), image.pixels.data(), static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(transform);
    return ColourConversion::Converted;
}

}  // namespace pinwall
