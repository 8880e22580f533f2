#include "media/video/video_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "media/video/video_asset.h"

namespace pinwall {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<void (*)()> g_wakeHook{nullptr};

void WakeMainLoop() {
    if (void (*hook)() = g_wakeHook.load()) hook();
}

Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

double SecondsSince(Clock::time_point origin) { return std::chrono::duration<double>(Clock::now() - origin).count(); }

}  // namespace

void SetVideoWakeHook(void (*hook)()) { g_wakeHook.store(hook); }

VideoDecoder::VideoDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string ext)
    : data(std::move(bytes)), extension(std::move(ext)) {
    thread = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

void VideoDecoder::SetPaused(bool pause) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (paused.load() && !pause) resumed = true;
        paused.store(pause);
    }
    wake.notify_all();
}

void VideoDecoder::Seek(double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        seekTarget = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    }
    wake.notify_all();
}

void VideoDecoder::StepFrames(int n) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        paused.store(true);
        const double from = seekTarget >= 0 ? seekTarget : position.load();
        seekTarget = std::max(0.0, from + n * frameDuration.load());
    }
    wake.notify_all();
}

bool VideoDecoder::TakeFrame(std::vector<uint8_t>& swapInto, int& width, int& height) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!frameReady) return false;
    frame.swap(swapInto);
    width = frameWidth;
    height = frameHeight;
    frameReady = false;
    return true;
}

void VideoDecoder::Fail() {
    failed.store(true);
    WakeMainLoop();
}

void VideoDecoder::Run() {
    std::string error;
    std::unique_ptr<VideoReader> reader = OpenVideoReader(data, extension, error);
    if (!reader) return Fail();
    VideoReader& r = *reader;
    const double step = r.frameDuration;
    frameDuration.store(step);

    Clock::time_point origin = Clock::now();  // wall time of timestamp 0
    bool needFrame = true;                    // show the next frame at once (start, seek)
    bool seeking = false;                     // dropping frames before target
    double target = 0;
    bool pending = false;   // r.frame holds a decoded frame not yet shown
    bool fromStart = true;  // the reader was last positioned at the start
    bool decoded = false;   // a frame came out since the reader was last positioned
    std::vector<uint8_t> buffer;

    for (;;) {
        double seekTo = -1;
        bool resumedNow = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Idle (paused with its frame shown): blocks until SetPaused, Seek, StepFrames or stop.
            wake.wait(lock, [&] { return stop || seekTarget >= 0 || needFrame || !paused.load(); });
            if (stop) return;
            std::swap(seekTo, seekTarget);
            std::swap(resumedNow, resumed);
            // Under the lock, so that a step taken meanwhile counts from the new place.
            if (seekTo >= 0) position.store(seekTo);
        }
        // Playing again continues from the frame on screen rather than catching up the pause.
        if (resumedNow) origin = Clock::now() - Seconds(position.load());

        if (seekTo >= 0) {
            if (!SeekVideoReader(r, seekTo)) return Fail();
            target = seekTo;
            seeking = true;
            origin = Clock::now() - Seconds(seekTo);
            needFrame = true;
            pending = false;
            fromStart = seekTo <= 0;
            decoded = false;
        }

        if (!pending) {
            const VideoRead got = ReadVideoFrame(r);
            if (got == VideoRead::Error) return Fail();
            if (got == VideoRead::End) {
                if (seeking && RestoreHeldFrame(r)) {
                    // The target lies past the last frame: the seek ends on the last frame.
                    seeking = false;
                } else {
                    // Nothing decodable from the start to the end: the video cannot play.
                    if (!decoded && fromStart) return Fail();
                    if (!SeekVideoReader(r, 0)) return Fail();
                    seeking = false;
                    fromStart = true;
                    decoded = false;
                    position.store(0.0);
                    // The last frame stays one frame duration before the loop starts again.
                    origin = Clock::now() + Seconds(step);
                    continue;
                }
            } else {
                decoded = true;
                if (seeking && r.frameTime < target - step / 2) {
                    HoldVideoFrame(r);
                    continue;
                }
                seeking = false;
            }
            pending = true;
        }

        const double u = r.frameTime;
        if (!needFrame) {
            // Paused: the frame waits for playing to resume.
            if (paused.load()) continue;
            const double early = u - SecondsSince(origin);
            if (early > 1 || early < -0.5) {
                origin = Clock::now() - Seconds(u);  // resynchronise and show it now
            } else if (early > 0) {
                std::unique_lock<std::mutex> lock(mutex);
                const bool woken = wake.wait_until(lock, origin + Seconds(u),
                                                   [&] { return stop || seekTarget >= 0 || paused.load() || resumed; });
                // Stop, a seek (which drops this frame) or a pause: back to the top.
                if (woken) continue;
            }
        }

        int width = 0, height = 0;
        if (!ConvertVideoFrame(r, buffer, width, height)) return Fail();
        bool shown = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A pause that came while the frame was converted holds it back too: a paused video
            // shows no further frame.
            if (needFrame || !paused.load()) {
                frame.swap(buffer);
                frameWidth = width;
                frameHeight = height;
                frameReady = true;
                position.store(u);
                shown = true;
            }
        }
        if (!shown) continue;
        pending = false;
        const bool asked = needFrame;
        if (needFrame) {
            if (!paused.load()) origin = Clock::now() - Seconds(u);
            needFrame = false;
        }
        if (asked || watched.load()) WakeMainLoop();
    }
}

void StartDecoder(VideoAsset& asset) {
    if (asset.decoder) return;
    asset.decoder = std::make_unique<VideoDecoder>(asset.data, asset.extension);
}

}  // namespace pinwall
