// Reading a video file held in memory with FFmpeg: one demuxer and one decoder over the shared
// bytes, the first video stream only, frames handed out as B,G,R,X bytes with rows top first.
// A reader belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace pinwall {

inline constexpr const char* kVideoEmptyMessage = "Video is empty or too large";
inline constexpr const char* kVideoOutOfMemoryMessage = "Out of memory";
inline constexpr const char* kVideoUnreadableMessage = "Cannot read the video";
inline constexpr const char* kVideoNoDecoderMessage = "No decoder for this video";
inline constexpr const char* kVideoNoSizeMessage = "Cannot read the video size";
// "Unsupported video format (" + extension + ")".
std::string UnsupportedVideoMessage(const std::string& extension);

inline constexpr double kMinFrameDuration = 1.0 / 240;
inline constexpr double kMaxFrameDuration = 1.0;
inline constexpr double kDefaultFrameDuration = 1.0 / 30;

struct VideoReader {
    // The file; the reader's byte stream reads from it.
    std::shared_ptr<const std::vector<uint8_t>> data;
    int64_t readOffset = 0;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    // The newest decoded frame, and one frame kept back by HoldVideoFrame.
    AVFrame* frame = nullptr;
    AVFrame* held = nullptr;
    SwsContext* scaler = nullptr;
    int scalerColour = -1;  // the colour matrix and range the scaler was last set up for
    // What the scaler writes into (see ConvertVideoFrame), from av_malloc.
    uint8_t* converted = nullptr;
    size_t convertedSize = 0;
    int stream = -1;
    double timeBase = 0;     // seconds per stream tick
    int64_t startTicks = 0;  // the stream's start time in ticks
    bool draining = false;   // the demuxer ended; the decoder is giving out its last frames
    double frameTime = 0;    // timestamp of frame, seconds from the stream start
    double heldTime = -1;    // timestamp of held, -1 when nothing is held

    // Frame size as the stream declares it.
    int32_t width = 0;
    int32_t height = 0;
    // How the frames are to be shown: turned clockwise by this many degrees (0, 90, 180 or 270,
    // from the stream's display matrix; ConvertVideoFrame turns them), and stretched by the
    // pixel aspect (sample aspect ratio, 1 when the file gives none or a senseless one).
    int rotation = 0;
    double pixelAspect = 1;
    // The size the video is shown at: the frame size with the pixel aspect applied (the side it
    // stretches grows) and turned by the rotation. A new video card takes it.
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    // From the frame rate, limited to kMinFrameDuration..kMaxFrameDuration; kDefaultFrameDuration
    // when the stream gives no rate.
    double frameDuration = kDefaultFrameDuration;
    // The stream's duration, else the container's, else 0 (seconds).
    double duration = 0;

    VideoReader() = default;
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;
    ~VideoReader();
};

// Opens the first video stream of the file. The extension (lower case, with its dot) hints the
// container to the prober; the content decides. On failure returns null and sets error to one of
// the messages above.
std::unique_ptr<VideoReader> OpenVideoReader(std::shared_ptr<const std::vector<uint8_t>> data,
                                             const std::string& extension, std::string& error);

// The clockwise turn (0, 90, 180 or 270 degrees) that shows frames upright under a display matrix
// (nine 16.16 and 2.30 fixed-point values, as FFmpeg stores them); 0 for null or a matrix that is
// no quarter turn.
int DisplayMatrixRotation(const int32_t* matrix);

enum class VideoRead { Frame, End, Error };

// Decodes the next frame into reader.frame and sets reader.frameTime. End comes once the decoder
// has given out every frame; it repeats until the next seek. Damaged packets are skipped.
VideoRead ReadVideoFrame(VideoReader& reader);

// Moves reader.frame into reader.held (dropping what was held before).
void HoldVideoFrame(VideoReader& reader);
// Moves the held frame back into reader.frame; false when nothing is held.
bool RestoreHeldFrame(VideoReader& reader);

// Positions the reader at the key frame at or before the given time (seconds from the stream
// start) and empties the decoder; frames before the time still come out and are the caller's to
// drop. Forgets the held frame.
bool SeekVideoReader(VideoReader& reader, double seconds);

// Converts reader.frame to B,G,R,X bytes, rows top first, into out (resized to 4 · width · height,
// rows packed), turned by reader.rotation (a quarter turn swaps width and height). The scaler
// writes into reader.converted only; out is filled by plain copies.
bool ConvertVideoFrame(VideoReader& reader, std::vector<uint8_t>& out, int& width, int& height);

}  // namespace pinwall
