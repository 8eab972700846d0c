// A sample plot as the oscilloscope shows one: the graticule, four channels
// in the scope's trace colours, the time and value cursors and the trigger
// marker. With "--screenshot <file.png>" it saves a picture and ends;
// otherwise it runs until closed, and the cursor lines can be dragged.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PlotX.h"

namespace {

constexpr DlgTemplate kHost{159, "Scope", 0, 0, 330, 320, WS_POPUP | WS_CAPTION | WS_SYSMENU, "MS Shell Dlg", 8, {}};
constexpr COLORREF kGraticule = 0x008000;
// A COLORREF keeps red in its low byte, so the channels come out white, yellow (0x00FFFF), red
// (0x0000FF) and green.
constexpr COLORREF kTraceColors[] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0x00FF00};

void DrawGraticule(CiPlotX& plot)
{
    for (double x : {50.15, 50.0})
        plot.SetAnnotationOrientation(plot.AddLineAnnotation(x, 0, x, 100, kGraticule), 90);
    plot.AddLineAnnotation(0, 50.15, 100, 50.15, kGraticule);
    // Ticks stand at 2, 4 and so on up to 98, 49 along each centre line; the borders at 0 and 100
    // get none.
    for (int x = 2; x <= 98; x += 2) {
        plot.AddLineAnnotation(x, 50.65, x, 49, kGraticule);
        plot.AddLineAnnotation(49.3, x, 51.1, x, kGraticule);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const char* shot = nullptr;
    // Stopping one short of argc keeps argv[i + 1] a real argument. A trailing "--screenshot"
    // without a file name is ignored and the window stays open.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0)
            shot = argv[i + 1];
    }
    // Declared before the plot, so that the plot, its child, is destroyed first.
    CDialog host;
    if (!host.CreateIndirect(kHost)) {
        std::fprintf(stderr, "no host window\n");
        return 1;
    }
    // The plot is created with the client rectangle read next, so the resize has to come first.
    host.GetWidget()->resize(640, 600);
    CRect client;
    host.GetClientRect(&client);
    CiPlotX plot;
    if (!plot.Create(WS_CHILD | WS_VISIBLE, client, &host, 3870))
        return 1;
    plot.SetXAxisMinimum(0);
    plot.SetXAxisSpan(100);
    plot.SetYAxisMinimum(-10);
    plot.SetYAxisSpan(20);
    DrawGraticule(plot);
    plot.BeginUpdate();
    for (int c = 0; c < 4; ++c) {
        const int channel = plot.AddChannel();
        plot.SetChannelColor(channel, kTraceColors[c]);
        // The amplitude falls from 7.0 on channel 0 to 7.0 - 4.5 = 2.5 on channel 3, so the traces
        // stay inside the axis from -10 to 10.
        for (int j = 0; j < 100; ++j)
            plot.AddPoint(channel, j, (7.0 - 1.5 * c) * std::sin(j * (0.08 + 0.03 * c) + c));
    }
    plot.EndUpdate();
    const double lines[CiPlotX::kLimitCount][2] = {{30, 70}, {80, 60}, {25, 35}, {62, 62}};
    for (int limit = 0; limit < CiPlotX::kLimitCount; ++limit) {
        plot.SetLimitLine1(limit, lines[limit][0]);
        plot.SetLimitLine2(limit, lines[limit][1]);
        plot.SetLimitShown(limit, TRUE);
        plot.SetLimitEnabled(limit, TRUE);
    }
    host.ShowWindow(SW_SHOW);
    if (!shot)
        return QApplication::exec();
    int rc = 0;
    // The timer can fire only once exec() runs below. The references it captures stay valid
    // because main waits there until quit().
    QTimer::singleShot(200, [&] {
        if (!plot.Control().ExportPng(shot, 640, 600)) {
            std::fprintf(stderr, "could not write %s\n", shot);
            rc = 1;
        }
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
