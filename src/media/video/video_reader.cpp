#include "media/video/video_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace pinwall {

namespace {

constexpr int kIoBufferSize = 64 * 1024;
// The scaler's vector code writes whole blocks of pixels, so a row is written up to a block past
// its width (16 pixels with today's code, 56 bytes past a 2-pixel row). It is given rows of whole
// 64-pixel blocks and room behind the last one, and the frame is then copied out row by row.
constexpr size_t kScalerRowPixels = 64;
constexpr size_t kScalerPadding = 256;
constexpr uint64_t kMaxVideoBytes = 4294967295ull;
// The containers a board may hold. Other demuxers (playlists, concatenation, image sequences)
// are never tried on file contents.
constexpr const char* kContainerWhitelist = "mov,mp4,m4a,3gp,3g2,mj2,asf,avi,matroska,webm";

int ReadBytes(void* opaque, uint8_t* buffer, int size) {
    auto& r = *static_cast<VideoReader*>(opaque);
    const int64_t total = static_cast<int64_t>(r.data->size());
    const int64_t left = total - r.readOffset;
    if (left <= 0 || size <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(buffer, r.data->data() + r.readOffset, static_cast<size_t>(n));
    r.readOffset += n;
    return n;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
    auto& r = *static_cast<VideoReader*>(opaque);
    const int64_t total = static_cast<int64_t>(r.data->size());
    int64_t to = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return total;
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = r.readOffset + offset;
            break;
        case SEEK_END:
            to = total + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (to < 0 || to > total) return AVERROR(EINVAL);
    r.readOffset = to;
    return to;
}

// The file name the prober sees, which hints the container: "video" + the extension, and
// "video.mp4" for any extension not listed (those are taken as MP4 first).
std::string ProbeName(const std::string& extension) {
    static const char* const kKnown[] = {".mp4", ".m4v", ".mov", ".wmv", ".avi", ".mkv", ".webm"};
    for (const char* known : kKnown)
        if (extension == known) return "video" + extension;
    return "video.mp4";
}

void SilenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

double FrameDurationOf(AVFormatContext* format, AVStream* stream) {
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num <= 0 || rate.den <= 0) return kDefaultFrameDuration;
    return std::clamp(static_cast<double>(rate.den) / rate.num, kMinFrameDuration, kMaxFrameDuration);
}

double DurationOf(AVFormatContext* format, AVStream* stream) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    // Matroska, WebM and ASF give none per stream.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    return 0;
}

// The timestamp of a decoded frame in seconds from the stream start; a frame without one follows
// the previous frame by one frame duration.
double TimeOf(const VideoReader& r, const AVFrame* f, double previous) {
    const int64_t ticks = f->best_effort_timestamp;
    if (ticks == AV_NOPTS_VALUE) return previous < 0 ? 0 : previous + r.frameDuration;
    return std::max(0.0, static_cast<double>(ticks - r.startTicks) * r.timeBase);
}

bool IsYuv(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
}

}  // namespace

std::string UnsupportedVideoMessage(const std::string& extension) {
    return "Unsupported video format (" + extension + ")";
}

VideoReader::~VideoReader() {
    sws_freeContext(scaler);
    av_free(converted);
    av_frame_free(&frame);
    av_frame_free(&held);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    // The byte stream is ours (custom I/O): closing the input leaves it alone.
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
}

std::unique_ptr<VideoReader> OpenVideoReader(std::shared_ptr<const std::vector<uint8_t>> data,
                                             const std::string& extension, std::string& error) {
    error.clear();
    SilenceLibraryLog();
    if (!data || data->empty() || data->size() > kMaxVideoBytes) {
        error = kVideoEmptyMessage;
        return nullptr;
    }
    auto r = std::make_unique<VideoReader>();
    r->data = std::move(data);

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) {
        error = kVideoOutOfMemoryMessage;
        return nullptr;
    }
    r->io = avio_alloc_context(buffer, kIoBufferSize, 0, r.get(), ReadBytes, nullptr, SeekBytes);
    if (!r->io) {
        av_free(buffer);
        error = kVideoUnreadableMessage;
        return nullptr;
    }
    r->format = avformat_alloc_context();
    if (!r->format) {
        error = kVideoOutOfMemoryMessage;
        return nullptr;
    }
    r->format->pb = r->io;
    r->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kContainerWhitelist, 0);
    const int opened = avformat_open_input(&r->format, ProbeName(extension).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(r->format, nullptr) < 0) {
        error = UnsupportedVideoMessage(extension);
        return nullptr;
    }

    // The first video stream (cover pictures are not the video); every other stream is skipped.
    for (unsigned i = 0; i < r->format->nb_streams; ++i) {
        AVStream* s = r->format->streams[i];
        if (r->stream < 0 && s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            r->stream = static_cast<int>(i);
        else
            s->discard = AVDISCARD_ALL;
    }
    if (r->stream < 0) {
        error = kVideoNoDecoderMessage;
        return nullptr;
    }
    AVStream* stream = r->format->streams[r->stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = kVideoNoDecoderMessage;
        return nullptr;
    }
    r->codec = avcodec_alloc_context3(decoder);
    r->packet = av_packet_alloc();
    r->frame = av_frame_alloc();
    r->held = av_frame_alloc();
    if (!r->codec || !r->packet || !r->frame || !r->held) {
        error = kVideoOutOfMemoryMessage;
        return nullptr;
    }
    if (avcodec_parameters_to_context(r->codec, stream->codecpar) < 0) {
        error = kVideoNoDecoderMessage;
        return nullptr;
    }
    r->codec->pkt_timebase = stream->time_base;
    r->codec->thread_count = 2;
    if (avcodec_open2(r->codec, decoder, nullptr) < 0) {
        error = kVideoNoDecoderMessage;
        return nullptr;
    }
    r->width = stream->codecpar->width;
    r->height = stream->codecpar->height;
    if (r->width <= 0 || r->height <= 0) {
        error = kVideoNoSizeMessage;
        return nullptr;
    }
    size_t matrixSize = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
    if (matrix && matrixSize >= 9 * sizeof(int32_t)) {
        int32_t values[9];
        std::memcpy(values, matrix, sizeof values);
        r->rotation = DisplayMatrixRotation(values);
    }
    const AVRational sar = av_guess_sample_aspect_ratio(r->format, stream, nullptr);
    if (sar.num > 0 && sar.den > 0) {
        const double aspect = av_q2d(sar);
        // A pixel more than ten times wider than high (or the reverse) is a damaged field.
        if (aspect >= 0.1 && aspect <= 10) r->pixelAspect = aspect;
    }
    double shownWidth = r->width, shownHeight = r->height;
    if (r->pixelAspect > 1)
        shownWidth *= r->pixelAspect;
    else
        shownHeight /= r->pixelAspect;
    r->displayWidth = static_cast<int32_t>(std::clamp(std::lround(shownWidth), 1L, long(INT32_MAX)));
    r->displayHeight = static_cast<int32_t>(std::clamp(std::lround(shownHeight), 1L, long(INT32_MAX)));
    if (r->rotation == 90 || r->rotation == 270) std::swap(r->displayWidth, r->displayHeight);
    r->timeBase = av_q2d(stream->time_base);
    r->startTicks = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    r->frameDuration = FrameDurationOf(r->format, stream);
    r->duration = DurationOf(r->format, stream);
    r->frameTime = -1;
    return r;
}

VideoRead ReadVideoFrame(VideoReader& r) {
    int damaged = 0;  // damaged frames in a row without a new packet
    for (;;) {
        const int received = avcodec_receive_frame(r.codec, r.frame);
        if (received == 0) {
            r.frameTime = TimeOf(r, r.frame, r.frameTime);
            return VideoRead::Frame;
        }
        if (received == AVERROR_EOF) return VideoRead::End;
        if (received == AVERROR_INVALIDDATA) {
            // A damaged frame: the next one may do, but a decoder that only reports damage is stuck.
            if (++damaged > 64) return VideoRead::Error;
            continue;
        }
        if (received != AVERROR(EAGAIN)) return VideoRead::Error;
        // A drained decoder never asks for more; the end has come.
        if (r.draining) return VideoRead::End;

        const int read = av_read_frame(r.format, r.packet);
        if (read < 0) {
            // The end of the bytes, or a file cut short: give out the frames still in the decoder.
            r.draining = true;
            if (avcodec_send_packet(r.codec, nullptr) < 0) return VideoRead::End;
            continue;
        }
        damaged = 0;
        if (r.packet->stream_index != r.stream) {
            av_packet_unref(r.packet);
            continue;
        }
        const int sent = avcodec_send_packet(r.codec, r.packet);
        av_packet_unref(r.packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) return VideoRead::Error;
    }
}

void HoldVideoFrame(VideoReader& r) {
    av_frame_unref(r.held);
    av_frame_move_ref(r.held, r.frame);
    r.heldTime = r.frameTime;
}

bool RestoreHeldFrame(VideoReader& r) {
    if (r.heldTime < 0) return false;
    av_frame_unref(r.frame);
    av_frame_move_ref(r.frame, r.held);
    r.frameTime = r.heldTime;
    r.heldTime = -1;
    return true;
}

bool SeekVideoReader(VideoReader& r, double seconds) {
    if (!(r.timeBase > 0)) return false;
    av_frame_unref(r.held);
    r.heldTime = -1;
    const double ticks = std::max(0.0, seconds) / r.timeBase;
    const int64_t target = r.startTicks + static_cast<int64_t>(std::min(ticks, 4.0e18));
    // A container that cannot seek to the time is read from the start instead; the caller drops
    // the frames before the time either way.
    if (av_seek_frame(r.format, r.stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        (target == r.startTicks || av_seek_frame(r.format, r.stream, r.startTicks, AVSEEK_FLAG_BACKWARD) < 0))
        return false;
    avcodec_flush_buffers(r.codec);
    r.draining = false;
    r.frameTime = -1;
    return true;
}

bool ConvertVideoFrame(VideoReader& r, std::vector<uint8_t>& out, int& width, int& height) {
    const AVFrame* f = r.frame;
    if (f->width <= 0 || f->height <= 0 || f->format < 0) return false;
    SwsContext* scaler =
        sws_getCachedContext(r.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                             AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // A context that could not be made for new parameters has freed the old one.
    if (scaler != r.scaler) r.scalerColour = -1;
    r.scaler = scaler;
    if (!scaler) return false;
    if (IsYuv(f->format)) {
        // The frame's own matrix and range; unknown ones read as the default.
        const int space = f->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : f->colorspace;
        const int fullRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        if (r.scalerColour != space * 2 + fullRange) {
            sws_setColorspaceDetails(scaler, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT),
                                     1, 0, 1 << 16, 1 << 16);
            r.scalerColour = space * 2 + fullRange;
        }
    }
    const size_t rowBytes = static_cast<size_t>(f->width) * 4;
    const size_t stride =
        (static_cast<size_t>(f->width) + kScalerRowPixels - 1) / kScalerRowPixels * kScalerRowPixels * 4;
    if (stride > static_cast<size_t>(INT_MAX)) return false;
    const size_t need = stride * static_cast<size_t>(f->height) + kScalerPadding;
    if (need > r.convertedSize) {
        av_freep(&r.converted);
        r.convertedSize = 0;
        r.converted = static_cast<uint8_t*>(av_malloc(need));
        if (!r.converted) return false;
        r.convertedSize = need;
    }
    uint8_t* planes[4] = {r.converted, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(r.scaler, f->data, f->linesize, 0, f->height, planes, strides) != f->height) return false;
    out.resize(rowBytes * static_cast<size_t>(f->height));
    const size_t w = static_cast<size_t>(f->width), h = static_cast<size_t>(f->height);
    switch (r.rotation) {
        case 180:
            for (size_t y = 0; y < h; ++y) {
                const auto* in = reinterpret_cast<const uint32_t*>(r.converted + stride * y);
                uint8_t* row = out.data() + rowBytes * (h - 1 - y);
                for (size_t x = 0; x < w; ++x) std::memcpy(row + 4 * (w - 1 - x), in + x, 4);
            }
            width = f->width;
            height = f->height;
            return true;
        case 90:
        case 270: {
            // Output pixel (x, y) of the h-wide picture; tiles keep reads and writes in the cache.
            constexpr size_t kTile = 32;
            const bool clockwise = r.rotation == 90;
            for (size_t ty = 0; ty < w; ty += kTile)
                for (size_t tx = 0; tx < h; tx += kTile)
                    for (size_t y = ty; y < std::min(ty + kTile, w); ++y)
                        for (size_t x = tx; x < std::min(tx + kTile, h); ++x) {
                            const size_t sx = clockwise ? y : w - 1 - y;
                            const size_t sy = clockwise ? h - 1 - x : x;
                            std::memcpy(out.data() + 4 * (y * h + x), r.converted + stride * sy + 4 * sx, 4);
                        }
            width = f->height;
            height = f->width;
            return true;
        }
        default:
            break;
    }
    for (int y = 0; y < f->height; ++y)
        std::memcpy(out.data() + rowBytes * static_cast<size_t>(y), r.converted + stride * static_cast<size_t>(y),
                    rowBytes);
    width = f->width;
    height = f->height;
    return true;
}

int DisplayMatrixRotation(const int32_t* matrix) {
    if (!matrix) return 0;
    // FFmpeg gives the anticlockwise angle the matrix turns by; showing the frame upright turns it
    // back, clockwise.
    const double angle = av_display_rotation_get(matrix);
    if (!std::isfinite(angle)) return 0;
    const long quarter = std::lround(-angle / 90.0);
    if (std::fabs(-angle - 90.0 * double(quarter)) > 1.0) return 0;  // not a quarter turn
    return static_cast<int>(((quarter % 4) + 4) % 4) * 90;
}

}  // namespace pinwall
