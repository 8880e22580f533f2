// One background task at a time: saving, exporting, optimising. The work runs on its own thread on
// value copies; the completion runs on the main thread when the frame collects the job.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pinwall {

enum class JobKind { Save, Export, Other };

struct Job {
    JobKind kind = JobKind::Other;
    std::string title;   // "Saving", "Exporting", ...
    std::string detail;  // what is worked on
    std::thread thread;
    std::atomic<float> progress{0};
    std::atomic<bool> done{false};
    // Set by the main thread to ask the work to stop early, for work that can (cancellable:
    // its card then says that Escape stops it).
    bool cancellable = false;
    std::atomic<bool> cancel{false};
    bool ok = false;      // written by the work; read after done
    std::string message;  // replaces the shown detail when not empty
    std::function<void(Job&)> completion;
};

// What the job card shows.
struct JobDisplay {
    JobKind kind = JobKind::Other;
    std::string title, detail;
    float progress = 0;  // never goes backwards
    bool ok = false;
    bool showing = false;
    bool cancellable = false;
    double startTime = -1, finishTime = -1, shownSince = -1;
};

struct JobState {
    std::unique_ptr<Job> running;
    JobDisplay display;
    bool quitAfterJob = false;
};

bool JobRunning(const JobState& s);
// "Wait a moment: Saving board.wall"
std::string JobWaitMessage(const JobState& s);

// Starts the work. With synchronous set (screenshot mode) it runs at once on this thread and is
// collected by the next PollJob. wake is called on the job thread when the work is done.
void StartJob(JobState& s, std::unique_ptr<Job> job, std::function<void(Job&)> work, double now, bool synchronous,
              std::function<void()> wake);

// Once per frame: shows progress, and when the job is done joins it, runs its completion and
// returns true.
bool PollJob(JobState& s, double now);

// Joins a running job's thread (at shutdown).
void JoinJob(JobState& s);

}  // namespace pinwall
