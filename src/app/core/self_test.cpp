#include "app/core/self_test.h"

namespace pinwall {

std::vector<SelfCheck> BuiltInSelfChecks() {
    std::vector<SelfCheck> all;
    for (auto list : {ShellSelfChecks, BoardSelfChecks, SubsystemSelfChecks, FormatSelfChecks, PlatformSelfChecks})
        for (SelfCheck& c : list()) all.push_back(std::move(c));
    return all;
}

SelfTestResult RunSelfTest(const std::vector<SelfCheck>& checks, std::FILE* out) {
    SelfTestResult result;
    for (const SelfCheck& check : checks) {
        bool ok = false;
        try {
            ok = check.run();
        } catch (...) {
            ok = false;  // a check that throws has failed; the run goes on
        }
        std::fprintf(out, "%s %s\n", ok ? "PASS" : "FAIL", check.name.c_str());
        ++(ok ? result.passed : result.failed);
    }
    std::fprintf(out, "%d passed, %d failed\n", result.passed, result.failed);
    std::fflush(out);
    return result;
}

}  // namespace pinwall
