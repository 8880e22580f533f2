#include "app/core/job.h"

#include <algorithm>

namespace pinwall {

bool JobRunning(const JobState& s) { return s.running != nullptr; }

std::string JobWaitMessage(const JobState& s) {
    if (!s.running) return {};
    return "Wait a moment: " + s.running->title + " " + s.running->detail;
}

void StartJob(JobState& s, std::unique_ptr<Job> job, std::function<void(Job&)> work, double now, bool synchronous,
              std::function<void()> wake) {
    s.display = JobDisplay{};
    s.display.kind = job->kind;
    s.display.title = job->title;
    s.display.detail = job->detail;
    s.display.cancellable = job->cancellable;
    s.display.showing = true;
    s.display.startTime = now;
    s.running = std::move(job);
    Job* j = s.running.get();
    if (synchronous) {
        work(*j);
        j->done.store(true);
        return;
    }
    j->thread = std::thread([j, work = std::move(work), wake = std::move(wake)] {
        work(*j);
        j->done.store(true);
        if (wake) wake();
    });
}

bool PollJob(JobState& s, double now) {
    // finishTime stays -1 while working, so the card hides only 1.1 seconds after the end.
    if (s.display.showing && s.display.finishTime >= 0 && now - s.display.finishTime >= 1.1) s.display.showing = false;
    if (!s.running) return false;
    s.display.progress = std::max(s.display.progress, s.running->progress.load());
    if (!s.running->done.load()) return false;
    // Emptying the slot first lets the completion start another job.
    std::unique_ptr<Job> job = std::move(s.running);
    if (job->thread.joinable()) job->thread.join();
    s.display.progress = 1;
    s.display.ok = job->ok;
    s.display.finishTime = now;
    if (!job->message.empty()) s.display.detail = job->message;
    if (job->completion) job->completion(*job);
    return true;
}

void JoinJob(JobState& s) {
    if (s.running && s.running->thread.joinable()) s.running->thread.join();
    s.running.reset();
}

}  // namespace pinwall
