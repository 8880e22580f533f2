#include "media/picture/gif_decode.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "media/picture/gif_scan.h"

namespace pinwall {

namespace {

int32_t PlayableDelay(int32_t fromFile) { return fromFile < 20 ? kDefaultGifDelayMs : fromFile; }

bool OverBudget(const GifStructure& gif) {
    const uint64_t frames = gif.delays.size();
    const uint64_t frameBytes = 4ull * static_cast<uint64_t>(gif.width) * static_cast<uint64_t>(gif.height);
    const uint64_t budget = std::min<uint64_t>(kGifFramesBudgetBytes, kGifDecodeLimit);
    return frames > kMaxGifFrames || frameBytes * frames > budget;
}

}  // namespace

bool GifTooLargeToPlay(const uint8_t* data, size_t size) {
    if (!data || size < 1 || size > static_cast<size_t>(INT_MAX)) return false;
    const std::optional<GifStructure> gif = ScanGif(data, size);
    return gif && gif->delays.size() >= 2 && OverBudget(*gif);
}

std::optional<GifAnimation> DecodeGif(const uint8_t* data, size_t size) {
    if (!data || size < 1 || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
    const std::optional<GifStructure> gif = ScanGif(data, size);
    if (!gif || gif->width <= 0 || gif->height <= 0 || gif->delays.size() < 2) return std::nullopt;
    if (OverBudget(*gif)) return std::nullopt;
    const uint64_t frameBytes = 4ull * static_cast<uint64_t>(gif->width) * static_cast<uint64_t>(gif->height);

    int* stbDelays = nullptr;
    int width = 0, height = 0, count = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_gif_from_memory(data, static_cast<int>(size), &stbDelays, &width, &height, &count, &channels, 4);
    std::optional<GifAnimation> result;
    if (pixels && count >= 2 && width == gif->width && height == gif->height) {
        GifAnimation animation;
        const size_t stride = static_cast<size_t>(frameBytes);
        animation.frames.resize(static_cast<size_t>(count));
        animation.delays.resize(static_cast<size_t>(count));
        // The decoder returns all frames in one block. They are taken from the last one back and
        // the block shrunk behind each, so that the frames are never held twice; the first frame
        // keeps what is left of the block.
        for (int i = count; i-- > 0;) {
            const size_t index = static_cast<size_t>(i);
            RgbaImage& frame = animation.frames[index];
            frame.width = width;
            frame.height = height;
            if (i == 0) {
                frame.pixels = PixelBuffer::Adopt(pixels, stride);
                pixels = nullptr;
            } else {
                const stbi_uc* start = pixels + stride * index;
                frame.pixels.assign(start, start + stride);
                if (auto* shrunk = static_cast<stbi_uc*>(realloc(pixels, stride * index))) pixels = shrunk;
            }
            // The decoder repeats the previous frame's delay for a frame without a control
            // block; the scan tells the two apart.
            const int32_t fromFile = index < gif->delays.size() ? gif->delays[index] : (stbDelays ? stbDelays[i] : -1);
            animation.delays[index] = PlayableDelay(fromFile);
        }
        result = std::move(animation);
    }
    stbi_image_free(pixels);
    stbi_image_free(stbDelays);
    return result;
}

}  // namespace pinwall
