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

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QCPAbstractItem;
class QMouseEvent;

// What the plot tells its parent about a limit line the mouse drags: the
// limit (0 to 3), the line (1 or 2) and both lines' positions in percent.
struct NMPLOTLIMIT {
    NMHDR hdr;
    int iLimit = -1;
    int iLine = 0;
    double line1 = 0;
    double line2 = 0;
};
constexpr UINT PLN_LIMITGRABBED = UINT(0u - 1957u);
constexpr UINT PLN_LIMITMOVED = UINT(0u - 1906u);
constexpr UINT PLN_LIMITCHANGED = UINT(0u - 1992u);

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
    // Ticks every `step` axis units, each labelled by `label` with the tick's
    // value; without a label function (or a step not above 0) the axis goes
    // back to its own ticks and numbers.
    using TickLabel = std::function<std::string(double)>;
    void SetAxisTicks(Axis axis, double step, TickLabel label);
    void SetTimeTicks(double step, TickLabel label);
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

    // ---- trace looks ----
    // FALSE for a trace that does not exist.
    BOOL SetTraceName(int trace, const std::string& name);
    std::string GetTraceName(int trace) const;
    BOOL SetTraceColor(int trace, COLORREF color);
    COLORREF GetTraceColor(int trace) const;
    // A dot per sample and no connecting line.
    BOOL SetTraceMarkersOnly(int trace, BOOL bMarkersOnly);
    BOOL IsTraceMarkersOnly(int trace) const;
    void RemoveAllTraces();

    // The integer step to which the time axis rounds a span: its tick step for
    // the range it shows, rounded up, at least 1.
    int GetTimeSpanIncrement() const;
    // The grid lines of one axis (ShowGrid sets the time and left ones).
    void ShowTimeGrid(BOOL bShow);
    void ShowAxisGrid(Axis axis, BOOL bShow);

    // ---- batches ----
    void BeginUpdate();
    // FALSE without an open batch.
    BOOL EndUpdate();
    BOOL IsUpdating() const { return m_batchDepth > 0; }

    // ---- annotations, in plot-area percent ----
    // The new annotation's index, -1 for a coordinate that is not finite or
    // without a window. Removing one moves the later ones down by one.
    int AddLineAnnotation(double x1, double y1, double x2, double y2, COLORREF color);
    int AddTextAnnotation(double x, double y, const std::string& text, COLORREF color);
    BOOL RemoveAnnotation(int index);
    int GetAnnotationCount() const { return static_cast<int>(m_annotations.size()); }
    // Degrees from the horizontal; a line marked 90 (vertical) is drawn on
    // whole pixels, without smoothing, so that it stays one crisp column.
    BOOL SetAnnotationOrientation(int index, int degrees);

    // ---- limits, in plot-area percent ----
    static constexpr int kLimitCount = 4;
    // Limits start hidden and disabled, line 1 at 25 and line 2 at 75.
    BOOL ShowLimit(int limit, BOOL bShow);
    BOOL IsLimitShown(int limit) const;
    // An enabled limit's lines follow the mouse (while the limit is shown).
    BOOL EnableLimit(int limit, BOOL bEnable);
    BOOL IsLimitEnabled(int limit) const;
    // Line 1 or 2; a position that is not finite is refused.
    BOOL SetLimitLine(int limit, int line, double position);
    BOOL GetLimitLine(int limit, int line, double& position) const;

private:
    struct Trace {
        QCPGraph* graph = nullptr;
        std::size_t capacity = 0;
        bool markersOnly = false;
    };
    struct Limit {
        QCPItemStraightLine* lines[2] = {nullptr, nullptr};
        double position[2] = {25, 75};
        bool shown = false;
        bool enabled = false;
    };
    bool ValidTrace(int trace) const { return trace >= 0 && trace < static_cast<int>(m_traces.size()); }
    static bool ValidLimit(int limit) { return limit >= 0 && limit < kLimitCount; }
    void PlaceCursor(Cursor cursor);
    void MakeLimits();
    void PlaceLimitLine(int limit, int line);
    // A limit line's position at a widget point, in percent (not clamped).
    double PercentAt(int limit, const QPointF& point) const;
    void OnMousePress(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    void OnMouseRelease(QMouseEvent* event);
    void NotifyLimit(UINT code, int limit, int line);

    std::vector<QCPAbstractItem*> m_annotations;
    Limit m_limits[kLimitCount];
    int m_dragLimit = -1;
    int m_dragLine = 0;
    bool m_dragRestoresPan = false;
    int m_batchDepth = 0;
    bool m_redrawPending = false;

    std::vector<Trace> m_traces;
    QCPItemStraightLine* m_cursors[4] = {nullptr, nullptr, nullptr, nullptr};
    double m_cursorPos[4] = {0, 0, 0, 0};
    bool m_cursorShown[4] = {false, false, false, false};
};
