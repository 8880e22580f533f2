#include "ui/status_messages.h"

#include <algorithm>

namespace pinwall {

void PushStatus(std::vector<StatusMessage>& messages, std::string text, bool error) {
    messages.push_back({std::move(text), 0.0f, error});
    while (messages.size() > kMaxStatusMessages) messages.erase(messages.begin());
}

void AgeStatus(std::vector<StatusMessage>& messages, float dt) {
    for (StatusMessage& m : messages) m.age += dt;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [](const StatusMessage& m) { return m.age > kStatusLifetime; }),
                   messages.end());
}

// The smallest ramp wins: age 0.05 gives 0.4 while appearing, age 2.6 about 0.6 while leaving.
float StatusAlpha(float age) { return std::clamp(std::min({1.0f, 8 * age, 3 * (kStatusLifetime - age)}), 0.0f, 1.0f); }

double StatusSecondsToNextChange(const std::vector<StatusMessage>& messages, double sinceAged) {
    constexpr double kFadeIn = 1.0 / 8, kFadeOutFrom = kStatusLifetime - 1.0 / 3;
    double next = -1;
    for (const StatusMessage& m : messages) {
        const double age = m.age + sinceAged;
        if (age < kFadeIn || age >= kFadeOutFrom) return 0;
        const double until = kFadeOutFrom - age;
        if (next < 0 || until < next) next = until;
    }
    return next;
}

}  // namespace pinwall
