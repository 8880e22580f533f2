#include "app/core/job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace pinwall {
namespace {

std::unique_ptr<Job> MakeJob(const char* title, const char* detail) {
    auto j = std::make_unique<Job>();
    j->kind = JobKind::Save;
    j->title = title;
    j->detail = detail;
    return j;
}

TEST(Jobs, RunsOnItsThreadAndCompletesOnPoll) {
    JobState s;
    // Holds the worker between its two reports, so the poll at 10.1 is certain to find the job
    // unfinished.
    std::atomic<bool> release{false};
    bool completed = false;
    auto job = MakeJob("Saving", "a.wall");
    job->completion = [&](Job& j) { completed = j.ok; };
    StartJob(
        s, std::move(job),
        [&](Job& j) {
            j.progress = 0.6f;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            j.progress = 0.2f;  // a smaller report never moves the shown progress back
            j.ok = true;
        },
        10.0, false, nullptr);
    EXPECT_TRUE(JobRunning(s));
    EXPECT_EQ(JobWaitMessage(s), "Wait a moment: Saving a.wall");
    while (s.running->progress.load() < 0.5f) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(PollJob(s, 10.1));
    EXPECT_FLOAT_EQ(s.display.progress, 0.6f);
    release = true;
    while (!PollJob(s, 11.0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(JobRunning(s));
    EXPECT_FLOAT_EQ(s.display.progress, 1.0f);
    EXPECT_TRUE(s.display.showing);
    PollJob(s, 12.0);
    EXPECT_TRUE(s.display.showing);
    PollJob(s, 12.2);  // 1.1 s after the finish the badge goes
    EXPECT_FALSE(s.display.showing);
}

TEST(Jobs, SynchronousJobsAndMessages) {
    JobState s;
    auto job = MakeJob("Exporting", "3 files");
    StartJob(
        s, std::move(job), [](Job& j) { j.message = "3 files exported"; }, 0, true, nullptr);
    EXPECT_TRUE(PollJob(s, 0));
    // The worker sets a message but not ok, so the job counts as failed, and its message still
    // replaces the detail "3 files".
    EXPECT_FALSE(s.display.ok);
    EXPECT_EQ(s.display.detail, "3 files exported");
}

// A job that can stop early sees the main thread's request while it works and ends with what it
// did; its card is told that it can be stopped.
TEST(Jobs, ACancellableJobStopsWhenAsked) {
    JobState s;
    auto job = MakeJob("Indexing", "9 boards");
    job->kind = JobKind::Other;
    job->cancellable = true;
    std::atomic<int> steps{0};
    StartJob(
        s, std::move(job),
        [&](Job& j) {
            while (!j.cancel.load()) {
                ++steps;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            j.ok = true;
            j.message = "Stopped after " + std::to_string(steps.load());
        },
        0, false, nullptr);
    EXPECT_TRUE(s.display.cancellable);
    while (steps.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.running->cancel = true;
    while (!PollJob(s, 1.0)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(s.display.ok);
    EXPECT_EQ(s.display.detail.rfind("Stopped after ", 0), 0u);
    EXPECT_FALSE(JobRunning(s));
}

}  // namespace
}  // namespace pinwall
