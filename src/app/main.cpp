#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "import/loader.h"

int main(int argc, char** argv) {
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
