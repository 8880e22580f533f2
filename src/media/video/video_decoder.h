// The player behind a video on a board: one thread that decodes the file from memory, paces the
// frames by their timestamps against a steady clock, loops at the end and keeps only the newest
// frame for the main thread to upload.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/video/video_reader.h"

namespace pinwall {

struct VideoAsset;

// Called on a decoder thread whenever a new frame is ready or a video has failed, so that the
// main loop wakes up and draws. Set once by the windowed layer; none by default.
void SetVideoWakeHook(void (*hook)());

struct VideoDecoder {
    // The asset's file (shared, so that the asset itself is not kept alive by its own decoder).
    std::shared_ptr<const std::vector<uint8_t>> data;
    std::string extension;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;

    // Guarded by mutex.
    std::vector<uint8_t> frame;  // newest frame, B,G,R,X, rows top first
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    bool frameReady = false;  // a frame not yet taken by the main thread
    bool stop = false;
    bool resumed = false;    // playing resumed since the thread last looked
    double seekTarget = -1;  // seconds; -1 when no seek is pending

    // Read by the main thread without the lock.
    std::atomic<bool> paused{true};
    std::atomic<bool> failed{false};
    // Timestamp of the newest frame or of the last seek, seconds.
    std::atomic<double> position{0.0};
    std::atomic<double> frameDuration{kDefaultFrameDuration};
    // Set by the main thread: some item showing this video is in view. While nobody watches, a
    // playing video keeps its clock and frames but no longer wakes the main loop for each one;
    // frames asked for by a seek or a step still wake it.
    std::atomic<bool> watched{true};

    // Starts the decoding thread, paused; it decodes and hands over the first frame at once.
    VideoDecoder(std::shared_ptr<const std::vector<uint8_t>> data, std::string extension);
    // Stops and joins the thread.
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    void SetPaused(bool pause);
    // Shows the frame at the given time (clamped to 0 and the last frame), playing or paused.
    void Seek(double seconds);
    // Pauses and moves n frames (n = -1 or +1) from the current position (or from a seek still
    // pending), never before 0.
    void StepFrames(int n);
    // When a frame is ready: swaps it with swapInto, returns its size and true.
    bool TakeFrame(std::vector<uint8_t>& swapInto, int& width, int& height);

private:
    void Run();
    void Fail();
};

// Creates the asset's decoder (paused) unless it has one.
void StartDecoder(VideoAsset& asset);

}  // namespace pinwall
