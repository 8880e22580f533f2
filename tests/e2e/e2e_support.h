// Shared pieces of the end-to-end tests: the program under test, run in temporary user folders.
#pragma once

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace pinwall::test {

inline const char* PinwallExe() { return PINWALL_EXE; }

// Every run gets its own configuration, data, state (recovery copies), runtime and temporary folders.
struct E2eRun : ::testing::Test {
    TempDir home;
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"XDG_CONFIG_HOME", home / "config"},
                {"XDG_DATA_HOME", home / "data"},
                {"XDG_STATE_HOME", home / "state"},
                {"XDG_RUNTIME_DIR", home.path},
                {"TMPDIR", home.path}};
    }
    ProgramResult Pinwall(const std::vector<std::string>& args, double timeout = 120) const {
        return RunProgram(PinwallExe(), args, Env(), timeout);
    }
};

inline int ChannelDistance(const uint8_t* px, int r, int g, int b) {
    return std::abs(px[0] - r) + std::abs(px[1] - g) + std::abs(px[2] - b);
}

}  // namespace pinwall::test
