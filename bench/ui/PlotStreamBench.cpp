// Streams samples into the plot control as the scope does and measures each
// redraw: four traces, 10,000 samples per second on each, appended in blocks
// of one 16 ms frame (160 samples per trace), a 5 second window scrolling
// along. Prints the redraw times of the run as ratios to 16 ms (one frame):
// below 1 the plot keeps up with the stream.
//
//   QT_QPA_PLATFORM=offscreen bench_ui_plot [seconds]

#include <QApplication>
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

namespace {

constexpr DlgTemplate kHost{1, "Scope", 0, 0, 500, 280, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
constexpr double kRate = 10000.0;  // samples per second on each trace
constexpr double kFrameMs = 16.0;
constexpr double kWindow = 5.0;  // seconds shown
constexpr int kTraces = 4;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
  if (!plot.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 500), &host, 100)) return 1;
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
  const auto at = [&](double q) { return full[std::min(full.size() - 1, static_cast<std::size_t>(q * full.size()))]; };
  std::printf("plot stream: %d traces x %.0f samples/s, blocks of %d samples per trace, %.0f s window, %zu redraws\n",
              kTraces, kRate, perBlock, kWindow, full.size());
  std::printf("redraw time per block / 16 ms: mean %.3f  median %.3f  p95 %.3f  max %.3f\n", mean / kFrameMs,
              at(0.5) / kFrameMs, at(0.95) / kFrameMs, full.back() / kFrameMs);
  plot.DestroyWindow();
  host.DestroyWindow();
  return 0;
}
