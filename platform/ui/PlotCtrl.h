#pragma once
// A plot of traces over time: each trace has its name, colour and value axis
// (left or right); the bottom axis is time in seconds. Two vertical cursors
// (times) and two horizontal cursors (values on the left axis) have read-outs;
// the mouse drags (pans) and wheels (zooms) the axes; autoscale fits every
// trace; a grid and a legend can be shown; the picture is exported as PNG.
//
// Samples arrive in blocks: a block is appended to its trace's series, which
// is not copied as a whole, and one redraw is queued for all blocks that
// arrive before the event loop runs again. A trace may keep only its newest
// samples (SetTraceCapacity) for streaming.

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;

class CPlotCtrl : public CWnd {
 public:
  enum Axis { LeftAxis = 0, RightAxis = 1 };
  enum Cursor { CursorX1 = 0, CursorX2 = 1, CursorY1 = 2, CursorY2 = 3 };

  static QWidget* CreateWidget(QWidget* parent);
  BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);

  // ---- traces ----
  // Returns the new trace's index, or -1 when the control has no window.
  int AddTrace(const std::string& name, COLORREF color, Axis axis = LeftAxis);
  int GetTraceCount() const { return static_cast<int>(m_traces.size()); }
  void SetTraceVisible(int trace, BOOL bVisible);
  void ClearTrace(int trace);
  void ClearAll();
  // Samples after the newest one of the trace: times t (seconds, rising) and
  // values y, count each. Samples out of order, NaN times and a count of 0 are
  // refused (FALSE, nothing appended).
  BOOL AppendSamples(int trace, const double* t, const double* y, std::size_t count);
  // Keeps only the newest maxSamples of the trace (0 keeps all).
  void SetTraceCapacity(int trace, std::size_t maxSamples);
  std::size_t GetSampleCount(int trace) const;
  // The trace's value at time t, interpolated between its samples; FALSE
  // outside its samples.
  BOOL GetValueAt(int trace, double t, double& value) const;

  // ---- axes ----
  void SetAxisTitle(Axis axis, const std::string& title);
  void SetTimeTitle(const std::string& title);
  void SetAxisRange(Axis axis, double lower, double upper);
  void SetTimeRange(double lower, double upper);
  void GetAxisRange(Axis axis, double& lower, double& upper) const;
  void GetTimeRange(double& lower, double& upper) const;
  // Fits the time axis and both value axes to the visible traces.
  void AutoScale();
  // Mouse dragging pans, the wheel zooms (both on by default).
  void EnableZoomPan(BOOL bEnable);

  void ShowGrid(BOOL bShow);
  void ShowLegend(BOOL bShow);

  // ---- cursors ----
  void ShowCursor(Cursor cursor, BOOL bShow, double position);
  BOOL IsCursorShown(Cursor cursor) const;
  double GetCursorPosition(Cursor cursor) const;
  // One line per shown cursor pair and trace, e.g.
  //   "X1 = 1.5 s, X2 = 2.5 s, dX = 1 s"
  //   "Speed: 10 -> 12.5"
  //   "Y1 = 1, Y2 = 3, dY = 2"
  std::vector<std::string> GetCursorReadout() const;

  // ---- drawing ----
  // Queues one redraw (blocks appended since the last redraw come together).
  void Redraw();
  // Draws now; returns the time it took in milliseconds.
  double RedrawNow();
  BOOL ExportPng(const std::string& path, int width = 0, int height = 0);

  QCustomPlot* Plot() const;

 private:
  struct Trace {
    QCPGraph* graph = nullptr;
    std::size_t capacity = 0;
  };
  bool ValidTrace(int trace) const { return trace >= 0 && trace < static_cast<int>(m_traces.size()); }
  void PlaceCursor(Cursor cursor);

  std::vector<Trace> m_traces;
  QCPItemStraightLine* m_cursors[4] = {nullptr, nullptr, nullptr, nullptr};
  double m_cursorPos[4] = {0, 0, 0, 0};
  bool m_cursorShown[4] = {false, false, false, false};
};
