// Streams samples into the plot control as the scope does and measures each
// redraw: four traces, 10,000 samples per second on each, appended in blocks
// of one 16 ms frame (160 samples per trace), a 5 second window scrolling
// along. Prints the redraw times of the run as ratios to 16 ms (one frame):
// below 1 the plot keeps up with the stream.
//
// A second run has the oscilloscope's shape, through the plot face it uses:
// eight channels in the scope's trace colours over the graticule's
// annotations, the four limits shown; first captured buffers of 100 points a
// channel, each replacing the last in one batch, then Roll mode, each fetch
// adding 10 points a channel in one batch where the last ended (starting
// over at the right edge). It prints the time of each batch with its redraw
// as ratios to 16 ms.
//
//   QT_QPA_PLATFORM=offscreen bench_ui_plot [seconds]

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PlotCtrl.h"
#include "platform/ui/PlotX.h"

namespace {

constexpr DlgTemplate kHost{1, "Scope", 0, 0, 500, 280, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
constexpr double kRate = 10000.0;  // samples per second on each trace
constexpr double kFrameMs = 16.0;
constexpr double kWindow = 5.0;  // seconds shown
constexpr int kTraces = 4;

// The oscilloscope's shape.
constexpr DlgTemplate kScopeHost{159, "Scope", 0, 0, 466, 392, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
constexpr COLORREF kScopeColors[8] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0x00FF00, 0xFF0080, 0xC0C0C0, 0xFF0000, 0x0080FF};
constexpr int kScopeChannels = 8;
constexpr int kBufferRows = 100;
constexpr int kRollRows = 10;
constexpr COLORREF kGraticule = 0x008000;

void DrawGraticule(CiPlotX& plot)
{
    for (double x : {50.15, 50.0})
        plot.SetAnnotationOrientation(plot.AddLineAnnotation(x, 0, x, 100, kGraticule), 90);
    plot.AddLineAnnotation(0, 50.15, 100, 50.15, kGraticule);
    for (int x = 2; x <= 98; x += 2) {
        plot.AddLineAnnotation(x, 50.65, x, 49, kGraticule);
        plot.AddLineAnnotation(49.3, x, 51.1, x, kGraticule);
    }
}

double Milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void PrintRatios(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    const auto at = [&](double q) {
        return times[std::min(times.size() - 1, static_cast<std::size_t>(q * static_cast<double>(times.size())))];
    };
    std::printf("%s: %zu batches, batch with its redraw / 16 ms: mean %.3f  median %.3f  p95 %.3f  max %.3f\n", what,
                times.size(), mean / kFrameMs, at(0.5) / kFrameMs, at(0.95) / kFrameMs, times.back() / kFrameMs);
}

// Captured buffers, then Roll mode, for `seconds` each at one fetch a frame.
int RunScope(double seconds)
{
    CDialog host;
    if (!host.CreateIndirect(kScopeHost))
        return 1;
    host.GetWidget()->resize(620, 620);
    host.ShowWindow(SW_SHOW);
    CiPlotX plot;
    if (!plot.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 620, 620), &host, 3870))
        return 1;
    plot.SetXAxisMinimum(0);
    plot.SetXAxisSpan(100);
    plot.SetYAxisMinimum(-10);
    plot.SetYAxisSpan(20);
    DrawGraticule(plot);
    for (int c = 0; c < kScopeChannels; ++c)
        plot.SetChannelColor(plot.AddChannel(), kScopeColors[c]);
    const double lines[CiPlotX::kLimitCount][2] = {{30, 70}, {80, 60}, {25, 35}, {62, 62}};
    for (int limit = 0; limit < CiPlotX::kLimitCount; ++limit) {
        plot.SetLimitLine1(limit, lines[limit][0]);
        plot.SetLimitLine2(limit, lines[limit][1]);
        plot.SetLimitShown(limit, TRUE);
        plot.SetLimitEnabled(limit, TRUE);
    }
    QApplication::processEvents();

    const int fetches = static_cast<int>(seconds * 1000.0 / kFrameMs);
    std::vector<double> buffers;
    std::vector<double> roll;
    QElapsedTimer timer;
    for (int f = 0; f < fetches; ++f) {
        timer.start();
        plot.BeginUpdate();
        for (int c = 0; c < kScopeChannels; ++c) {
            plot.ClearChannel(c);
            for (int j = 0; j < kBufferRows; ++j)
                plot.AddPoint(c, j, 9.0 * std::sin(0.1 * j + 0.3 * c + 0.05 * f));
        }
        plot.EndUpdate();
        plot.Control().RedrawNow();
        buffers.push_back(Milliseconds(timer));
    }
    plot.ClearAllData();
    double rollPosition = 0;
    for (int f = 0; f < fetches; ++f) {
        timer.start();
        plot.BeginUpdate();
        if (rollPosition + kRollRows > 100) {
            plot.ClearAllData();
            rollPosition = 0;
        }
        for (int c = 0; c < kScopeChannels; ++c) {
            for (int j = 0; j < kRollRows; ++j) {
                const double x = rollPosition + j;
                plot.AddPoint(c, x, 9.0 * std::sin(0.1 * (x + f) + 0.3 * c));
            }
        }
        rollPosition += kRollRows;
        plot.EndUpdate();
        plot.Control().RedrawNow();
        roll.push_back(Milliseconds(timer));
    }
    PrintRatios("scope buffers (8 channels x 100 points)", buffers);
    PrintRatios("scope Roll mode (8 channels x 10 points a fetch)", roll);
    plot.Control().DestroyWindow();
    host.DestroyWindow();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::clamp(std::atof(argv[1]), 1.0, 600.0) : 10.0;

    CDialog host;
    if (!host.CreateIndirect(kHost)) {
        std::fprintf(stderr, "no host window\n");
        return 1;
    }
    host.GetWidget()->resize(1000, 500);
    host.ShowWindow(SW_SHOW);
    CPlotCtrl plot;
    if (!plot.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 500), &host, 100))
        return 1;
    const COLORREF colours[kTraces] = {RGB(200, 0, 0), RGB(0, 120, 0), RGB(0, 0, 200), RGB(160, 0, 160)};
    for (int i = 0; i < kTraces; ++i) {
        plot.AddTrace("Trace " + std::to_string(i + 1), colours[i], i < 2 ? CPlotCtrl::LeftAxis : CPlotCtrl::RightAxis);
        plot.SetTraceCapacity(i, static_cast<std::size_t>(kRate * kWindow));
    }
    plot.SetAxisRange(CPlotCtrl::LeftAxis, -1.5, 1.5);
    plot.SetAxisRange(CPlotCtrl::RightAxis, -1.5, 1.5);
    plot.ShowGrid(TRUE);
    plot.ShowLegend(TRUE);
    QApplication::processEvents();

    const int perBlock = static_cast<int>(std::lround(kRate * kFrameMs / 1000.0));
    const int blocks = static_cast<int>(seconds * 1000.0 / kFrameMs);
    std::vector<double> t(static_cast<std::size_t>(perBlock));
    std::vector<double> y(static_cast<std::size_t>(perBlock));
    std::vector<double> redraw;
    redraw.reserve(static_cast<std::size_t>(blocks));
    long long sample = 0;
    for (int b = 0; b < blocks; ++b) {
        for (int tr = 0; tr < kTraces; ++tr) {
            for (int i = 0; i < perBlock; ++i) {
                const double time = static_cast<double>(sample + i) / kRate;
                t[static_cast<std::size_t>(i)] = time;
                y[static_cast<std::size_t>(i)] = std::sin(time * (3.0 + tr)) + 0.05 * std::sin(time * 997.0);
            }
            plot.AppendSamples(tr, t.data(), y.data(), t.size());
        }
        sample += perBlock;
        const double now = static_cast<double>(sample) / kRate;
        plot.SetTimeRange(std::max(0.0, now - kWindow), std::max(kWindow, now));
        redraw.push_back(plot.RedrawNow());
    }

    // The first window fills up; the ratios are those of the full window.
    const std::size_t warm = std::min(redraw.size() / 2, static_cast<std::size_t>(kWindow * 1000.0 / kFrameMs));
    std::vector<double> full(redraw.begin() + static_cast<std::ptrdiff_t>(warm), redraw.end());
    std::sort(full.begin(), full.end());
    const double mean = std::accumulate(full.begin(), full.end(), 0.0) / static_cast<double>(full.size());
    const auto at = [&](double q) {
        return full[std::min(full.size() - 1, static_cast<std::size_t>(q * full.size()))];
    };
    std::printf("plot stream: %d traces x %.0f samples/s, blocks of %d samples per trace, %.0f s window, %zu redraws\n",
                kTraces, kRate, perBlock, kWindow, full.size());
    std::printf("redraw time per block / 16 ms: mean %.3f  median %.3f  p95 %.3f  max %.3f\n", mean / kFrameMs,
                at(0.5) / kFrameMs, at(0.95) / kFrameMs, full.back() / kFrameMs);
    plot.DestroyWindow();
    host.DestroyWindow();
    return RunScope(seconds / 2);
}
