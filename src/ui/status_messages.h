// One-line status messages: the usual answer of every command.
#pragma once

#include <string>
#include <vector>

namespace pinwall {

struct StatusMessage {
    std::string text;
    float age = 0;  // seconds
    bool error = false;
};

constexpr float kStatusLifetime = 2.8f;
constexpr size_t kMaxStatusMessages = 4;

// Appends a message; a fifth pushes the oldest out at once.
void PushStatus(std::vector<StatusMessage>& messages, std::string text, bool error);
// Ages every message by dt and drops those older than the lifetime.
void AgeStatus(std::vector<StatusMessage>& messages, float dt);
// Fades in over 1/8 s and out over the last third of a second.
float StatusAlpha(float age);
// Seconds until the messages look different by themselves: 0 while one fades in or out, the time
// until the first fade-out begins while they all stand still, negative when there is none.
// `sinceAged`: seconds passed since the messages were last aged.
double StatusSecondsToNextChange(const std::vector<StatusMessage>& messages, double sinceAged = 0);

}  // namespace pinwall
