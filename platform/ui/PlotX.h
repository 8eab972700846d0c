#pragma once
// The plot as the oscilloscope and the move calculation drive it: one
// CPlotCtrl behind named operations, on a dark screen.
//
// - Axes: the X axis and the Y axis, each with a lower end and a span, a
//   title and its grid lines; the X axis tells the integer step to which it
//   rounds a span.
// - Channels: added by index, each with a colour (a default one from the
//   scope's eight trace colours by index), a title, points added one by one
//   (the times rising) and cleared; a channel may show markers only.
//   Clearing all data keeps the channels.
// - Batches: between BeginUpdate and EndUpdate nothing is drawn; the close
//   draws once.
// - Annotations: lines and texts placed in plot-area percent (0 to 100
//   across and up, whatever the axes show), removed by index (later ones
//   move down).
// - Four limits of two lines each in the same percent: limit 0 two vertical
//   time cursors, limits 1 and 2 two value cursors each, limit 3 the trigger
//   marker. The owner hears of a line the mouse drags through WM_NOTIFY with
//   NMPLOTLIMIT (PlotCtrl.h): PLN_LIMITGRABBED, PLN_LIMITMOVED with the new
//   position, PLN_LIMITCHANGED when it is let go.
//
// What the settings the callers make mean on this plot:
// - a limit's "shown" flag shows or hides both its lines; its "enabled" flag
//   lets the mouse drag them (the scope switches a cursor on or off with
//   both, and shows or hides the trigger marker alone);
// - an annotation's orientation marks a vertical line (90), which is drawn
//   on whole pixels without smoothing;
// - an axis's grid flag shows that axis's grid lines (off at start: the
//   scope draws its own graticule);
// - the legend flag lists the channels that have a title (on at start; it
//   shows only while some channel has one);
// - the mouse zoom-and-pan flag lets the wheel zoom and the mouse pan the
//   axes (on at start; dragging a limit line never pans).
//
// Every index that does not exist (channel, annotation, limit) does nothing
// and answers FALSE, or -1 where an index is returned; a point, annotation or
// limit position that is not finite is refused. Used on the user-interface
// thread only, like every window.

#include <string>

#include "platform/ui/PlotCtrl.h"

class CiPlotX {
public:
    static constexpr int kLimitCount = CPlotCtrl::kLimitCount;

    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID);
    // The window (placing, showing, destroying it).
    CPlotCtrl& Control() { return m_plot; }

    // ---- axes ----
    void SetXAxisMinimum(double minimum);
    void SetXAxisSpan(double span);
    void SetYAxisMinimum(double minimum);
    void SetYAxisSpan(double span);
    // Tick labels in the owner's terms: ticks every `step` axis units, each
    // labelled by `label` with its value (none: the axis's own numbers).
    void SetXAxisTicks(double step, CPlotCtrl::TickLabel label) { m_plot.SetTimeTicks(step, std::move(label)); }
    void SetYAxisTicks(double step, CPlotCtrl::TickLabel label)
    {
        m_plot.SetAxisTicks(CPlotCtrl::LeftAxis, step, std::move(label));
    }
    void SetXAxisTitle(const std::string& title);
    void SetYAxisTitle(const std::string& title);
    void SetXAxisGrid(BOOL bShow);
    void SetYAxisGrid(BOOL bShow);
    int GetXAxisSpanIncrement() const { return m_plot.GetTimeSpanIncrement(); }

    // ---- channels ----
    int AddChannel();
    void RemoveAllChannels();
    int GetChannelCount() const { return m_plot.GetTraceCount(); }
    BOOL SetChannelColor(int channel, COLORREF color);
    BOOL SetChannelTitle(int channel, const std::string& title);
    BOOL SetChannelMarkersOnly(int channel);
    // The point's index in the channel, -1 when refused (a time or value that
    // is not finite, a time before the channel's last).
    int AddPoint(int channel, double x, double y);
    BOOL ClearChannel(int channel);
    // Empties every channel; the channels stay.
    void ClearAllData();

    // ---- batches ----
    void BeginUpdate() { m_plot.BeginUpdate(); }
    BOOL EndUpdate() { return m_plot.EndUpdate(); }

    // ---- annotations ----
    int AddLineAnnotation(double x1, double y1, double x2, double y2, COLORREF color);
    int AddTextAnnotation(double x, double y, const std::string& text);
    BOOL RemoveAnnotation(int index) { return m_plot.RemoveAnnotation(index); }
    BOOL SetAnnotationOrientation(int index, int degrees) { return m_plot.SetAnnotationOrientation(index, degrees); }

    // ---- limits ----
    BOOL SetLimitShown(int limit, BOOL bShow) { return m_plot.ShowLimit(limit, bShow); }
    BOOL SetLimitEnabled(int limit, BOOL bEnable) { return m_plot.EnableLimit(limit, bEnable); }
    BOOL SetLimitLine1(int limit, double position) { return m_plot.SetLimitLine(limit, 1, position); }
    BOOL SetLimitLine2(int limit, double position) { return m_plot.SetLimitLine(limit, 2, position); }
    BOOL GetLimitLine1(int limit, double& position) const { return m_plot.GetLimitLine(limit, 1, position); }
    BOOL GetLimitLine2(int limit, double& position) const { return m_plot.GetLimitLine(limit, 2, position); }

    // ---- the move calculation's set-up ----
    void SetLegendShown(BOOL bShow);
    void SetMouseZoomPan(BOOL bEnable) { m_plot.EnableZoomPan(bEnable); }

private:
    void UpdateLegend();

    CPlotCtrl m_plot;
    bool m_legendShown = true;
};
