// The built-in self-test: a list of named checks over editing commands, formats and recognisers.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pinwall {

struct SelfCheck {
    std::string name;
    std::function<bool()> run;
};

struct SelfTestResult {
    int passed = 0;
    int failed = 0;
};

// Every check the program carries, gathered from the modules that own them.
std::vector<SelfCheck> BuiltInSelfChecks();

// The checks each module contributes.
std::vector<SelfCheck> ShellSelfChecks();
std::vector<SelfCheck> BoardSelfChecks();
std::vector<SelfCheck> SubsystemSelfChecks();  // editing, shapes, pictures, library
std::vector<SelfCheck> FormatSelfChecks();
std::vector<SelfCheck> PlatformSelfChecks();

// Runs the checks, printing "PASS <name>" or "FAIL <name>" for each and a last line
// "N passed, N failed" to out.
SelfTestResult RunSelfTest(const std::vector<SelfCheck>& checks, std::FILE* out);

}  // namespace pinwall
