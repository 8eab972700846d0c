// The frame layer's example program. With "--screenshot <file.png>" it shows
// the frame, saves a picture of it and ends; otherwise it runs until closed.

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "ExampleFrame.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const char* shot = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0)
            shot = argv[i + 1];
    }
    frame_example::ExampleApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the example frame could not be created\n");
        return 1;
    }
    if (!shot)
        return app.Run();
    int rc = 0;
    QTimer::singleShot(200, [&] {
        app.OnIdle(0);
        QWidget* w = app.Frame()->GetMainWindow();
        if (!w->grab().save(QString::fromLocal8Bit(shot))) {
            std::fprintf(stderr, "could not write %s\n", shot);
            rc = 1;
        }
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
