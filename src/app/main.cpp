#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/core/command_line.h"
#include "import/loader.h"

int main(int argc, char** argv) {
    // The usage and the version are printed before anything looks for a display.
    {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
        const pinwall::CommandLineResult parsed = pinwall::ParseCommandLine(args);
        if (parsed.ok && (parsed.options.usage || parsed.options.version)) {
            const std::string text = parsed.options.usage ? pinwall::UsageText() : pinwall::VersionText();
            std::fwrite(text.data(), 1, text.size(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    int code = 0;
    {
        pinwall::App app;
        if (app.Init(argc, argv)) {
            app.Run();
            code = app.loop.exitCode;
        } else {
            code = app.loop.exitCode != 0 ? app.loop.exitCode : 1;
        }
        app.Shutdown();
    }
    // A load cancelled in the middle of a model parse may still be running on its own thread:
    // everything is saved by now, and the process ends without tearing down what it may use.
    if (pinwall::AbandonedLoadsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
