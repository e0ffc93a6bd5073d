// KestroneCfg, the window program.
#include <QApplication>

#include "NetConfigApp.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    CNetConfigApp app;
    const bool running = app.InitInstance();
    const int status = running ? application.exec() : 0;
    app.ExitInstance();
    return status;
}
