// KestroneCfg, the window program.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "KestroneVersion.h"
#include "NetConfigApp.h"

int main(int argc, char** argv)
{
    // Answered before the application object exists, so it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("KestroneCfg %s\n", kestrone::kVersion);
        return 0;
    }
    QApplication application(argc, argv);
    CNetConfigApp app;
    const bool running = app.InitInstance();
    const int status = running ? application.exec() : 0;
    app.ExitInstance();
    return status;
}
