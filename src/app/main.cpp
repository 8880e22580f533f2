#include "app/app.h"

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
    return code;
}
