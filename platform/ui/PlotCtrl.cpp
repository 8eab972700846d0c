/*
 * Wraps a QCustomPlot as a control that shows growing time series on two value axes, with cursors,
 * annotations and limit lines the mouse can drag. Create builds the widget and connects its mouse
 * signals; methods that need the plot fetch it through Plot(). Samples go through AppendSamples
 * into a graph's own data. Changes to the picture ask for a repaint through Redraw, which queues
 * it or, between BeginUpdate and EndUpdate, only notes that one is due. Dragging a limit line runs
 * from press over move to release and notifies the parent on the way.
 */
#include "platform/ui/PlotCtrl.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <qcustomplot.h>

#include "platform/ui/Cp1252.h"
#include "platform/ui/NumberText.h"

namespace {

// Limit line pens: time cursors, the two value cursors, the trigger marker.
const QColor kLimitColors[CPlotCtrl::kLimitCount] = {QColor(0, 200, 255), QColor(255, 220, 0), QColor(255, 0, 255),
                                                     QColor(255, 128, 0)};
// How near (pixels) the mouse must come to a limit line to grab it.
constexpr double kGrabDistance = 5.0;

bool Finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

COLORREF ToColorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The tick step QCustomPlot's ticker picks for a range.
class StepTicker : public QCPAxisTicker {
public:
    // getTickStep is protected in QCPAxisTicker; this opens it so that GetTimeSpanIncrement can
    // ask for a step without drawing.
    double StepFor(const QCPRange& range) { return getTickStep(range); }
};

// Ticks at whole multiples of a fixed step, labelled by the owner.
class LabelTicker : public QCPAxisTicker {
public:
    LabelTicker(double step, CPlotCtrl::TickLabel label) : m_step(step), m_label(std::move(label)) {}

protected:
    // The range is ignored, so zooming out does not widen the step but adds ticks.
    double getTickStep(const QCPRange&) override { return m_step; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        // A tick that lands a rounding error off zero reads as zero.
        if (std::abs(tick) < m_step * 1e-9)
            tick = 0.0;
        return Cp1252ToQString(m_label(tick));
    }

private:
    double m_step;
    CPlotCtrl::TickLabel m_label;
};

// An empty label function, or a step that is not positive and finite, puts the standard automatic
// ticker back; that is how a fixed step is undone.
void SetTicks(QCPAxis* axis, double step, CPlotCtrl::TickLabel label)
{
    if (!axis)
        return;
    if (label && step > 0.0 && std::isfinite(step))
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new LabelTicker(step, std::move(label))));
    else
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
}

// More samples than this in one block are refused: a block is a few
// milliseconds of a stream, never a whole recording.
constexpr std::size_t kMaxBlock = 10'000'000;

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Six significant digits: 12.3456789 reads 12.3457.
std::string Number(double v)
{
    return FormatDouble(v, 6);
}

}  // namespace

QWidget* CPlotCtrl::CreateWidget(QWidget* parent)
{
    auto* plot = new QCustomPlot(parent);
    plot->xAxis->setLabel(QStringLiteral("Time (s)"));
    plot->yAxis2->setVisible(true);
    plot->yAxis2->setTickLabels(true);
    plot->legend->setVisible(false);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // QCustomPlot drags and zooms only the bottom and left axes by default; the right axis is
    // listed so that its traces follow the mouse too.
    plot->axisRect()->setRangeDragAxes({plot->xAxis, plot->yAxis, plot->yAxis2});
    plot->axisRect()->setRangeZoomAxes({plot->xAxis, plot->yAxis, plot->yAxis2});
    return plot;
}

BOOL CPlotCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!pParent || !pParent->GetWidget())
        return FALSE;
    if (!CreateControlWindow(CreateWidget(pParent->GetWidget()), style, rect, nID))
        return FALSE;
    QCustomPlot* plot = Plot();
    if (!plot)
        return FALSE;
    MakeLimits();
    // The plot is the context object of these connections, so Qt drops them when it is deleted.
    // The lambdas hold this, so the control must not be destroyed before its plot.
    QObject::connect(plot, &QCustomPlot::mousePress, plot, [this](QMouseEvent* e) { OnMousePress(e); });
    QObject::connect(plot, &QCustomPlot::mouseMove, plot, [this](QMouseEvent* e) { OnMouseMove(e); });
    QObject::connect(plot, &QCustomPlot::mouseRelease, plot, [this](QMouseEvent* e) { OnMouseRelease(e); });
    return TRUE;
}

// Null when there is no widget or it is of another class, so the result needs a test before use.
QCustomPlot* CPlotCtrl::Plot() const
{
    return qobject_cast<QCustomPlot*>(GetWidget());
}

// Returns the trace number that the other methods take, which is the position in m_traces, or -1
// without a plot. A new trace has capacity 0, meaning no limit on its samples.
int CPlotCtrl::AddTrace(const std::string& name, COLORREF color, Axis axis)
{
    QCustomPlot* plot = Plot();
    if (!plot)
        return -1;
    QCPGraph* g = plot->addGraph(plot->xAxis, axis == RightAxis ? plot->yAxis2 : plot->yAxis);
    g->setName(Cp1252ToQString(name));
    g->setPen(QPen(ToQColor(color), 1.0));
    // Lets QCustomPlot draw a dense series with far fewer points than it holds, which keeps
    // repaints of long series quick.
    g->setAdaptiveSampling(true);
    m_traces.push_back(Trace{g, 0});
    return static_cast<int>(m_traces.size()) - 1;
}

void CPlotCtrl::SetTraceVisible(int trace, BOOL bVisible)
{
    if (!ValidTrace(trace))
        return;
    m_traces[static_cast<std::size_t>(trace)].graph->setVisible(bVisible != FALSE);
    Redraw();
}

void CPlotCtrl::ClearTrace(int trace)
{
    if (!ValidTrace(trace))
        return;
    m_traces[static_cast<std::size_t>(trace)].graph->data()->clear();
    Redraw();
}

void CPlotCtrl::ClearAll()
{
    for (int i = 0; i < GetTraceCount(); ++i)
        ClearTrace(i);
}

// Takes a block whole or not at all, since the times are checked before the series is touched.
// They must be finite and must not run backwards, within the block or against the last stored
// sample; equal times are allowed. After a last time of 5.0, the times 5.0 and 5.1 are taken,
// while 4.9 and 5.1 are refused.
BOOL CPlotCtrl::AppendSamples(int trace, const double* t, const double* y, std::size_t count)
{
    if (!ValidTrace(trace) || !t || !y || count == 0 || count > kMaxBlock)
        return FALSE;
    Trace& tr = m_traces[static_cast<std::size_t>(trace)];
    auto data = tr.graph->data();
    // Minus infinity lets an empty series start at any finite time, a negative one too.
    double last = data->isEmpty() ? -std::numeric_limits<double>::infinity() : (data->constEnd() - 1)->key;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(t[i]) || t[i] < last)
            return FALSE;
        last = t[i];
    }
    // Only the block is copied; the series grows at its end.
    QVector<QCPGraphData> block(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        block[static_cast<qsizetype>(i)] = QCPGraphData(t[i], y[i]);
    // The true tells QCustomPlot that the block is already sorted by time, which the loop above
    // has checked, so it need not sort.
    data->add(block, true);
    if (tr.capacity > 0 && static_cast<std::size_t>(data->size()) > tr.capacity) {
        // The oldest sample to keep: with 1000 stored and a capacity of 800 it is the one at index
        // 200. The cut goes by time, so earlier samples with exactly the same time stay as well.
        const auto first = data->constEnd() - static_cast<qsizetype>(tr.capacity);
        data->removeBefore(first->key);
    }
    Redraw();
    return TRUE;
}

void CPlotCtrl::SetTraceCapacity(int trace, std::size_t maxSamples)
{
    if (!ValidTrace(trace))
        return;
    Trace& tr = m_traces[static_cast<std::size_t>(trace)];
    // 0 lifts the limit; a limit below the present count trims the oldest samples at once.
    tr.capacity = maxSamples;
    auto data = tr.graph->data();
    if (maxSamples > 0 && static_cast<std::size_t>(data->size()) > maxSamples) {
        data->removeBefore((data->constEnd() - static_cast<qsizetype>(maxSamples))->key);
    }
}

std::size_t CPlotCtrl::GetSampleCount(int trace) const
{
    return ValidTrace(trace) ? static_cast<std::size_t>(m_traces[static_cast<std::size_t>(trace)].graph->data()->size())
                             : 0;
}

// Interpolates in a straight line between the two samples around t. A time outside the recorded
// span gives FALSE instead of an extrapolated value, and value is then left alone.
BOOL CPlotCtrl::GetValueAt(int trace, double t, double& value) const
{
    if (!ValidTrace(trace) || !std::isfinite(t))
        return FALSE;
    auto data = m_traces[static_cast<std::size_t>(trace)].graph->data();
    if (data->isEmpty())
        return FALSE;
    const auto begin = data->constBegin();
    const auto end = data->constEnd();
    if (t < begin->key || t > (end - 1)->key)
        return FALSE;
    // Finds the first sample not earlier than t; the check above ensures that there is one.
    auto it = std::lower_bound(begin, end, t, [](const QCPGraphData& d, double k) { return d.key < k; });
    // Past this test the time before is less than t and the time at it is greater, so the division
    // below cannot be by 0, even where times repeat.
    if (it->key == t || it == begin) {
        value = it->value;
        return TRUE;
    }
    const auto before = it - 1;
    // Samples (1.0, 10) and (2.0, 20) with t 1.25 give f 0.25 and the value 12.5.
    const double f = (t - before->key) / (it->key - before->key);
    value = before->value + f * (it->value - before->value);
    return TRUE;
}

// ---- axes ----

void CPlotCtrl::SetAxisTicks(Axis axis, double step, TickLabel label)
{
    if (QCustomPlot* p = Plot())
        SetTicks(axis == RightAxis ? p->yAxis2 : p->yAxis, step, std::move(label));
    Redraw();
}

void CPlotCtrl::SetTimeTicks(double step, TickLabel label)
{
    if (QCustomPlot* p = Plot())
        SetTicks(p->xAxis, step, std::move(label));
    Redraw();
}

void CPlotCtrl::SetAxisTitle(Axis axis, const std::string& title)
{
    if (QCustomPlot* p = Plot())
        (axis == RightAxis ? p->yAxis2 : p->yAxis)->setLabel(Cp1252ToQString(title));
}

void CPlotCtrl::SetTimeTitle(const std::string& title)
{
    if (QCustomPlot* p = Plot())
        p->xAxis->setLabel(Cp1252ToQString(title));
}

void CPlotCtrl::SetAxisRange(Axis axis, double lower, double upper)
{
    if (QCustomPlot* p = Plot())
        (axis == RightAxis ? p->yAxis2 : p->yAxis)->setRange(lower, upper);
    Redraw();
}

void CPlotCtrl::SetTimeRange(double lower, double upper)
{
    if (QCustomPlot* p = Plot())
        p->xAxis->setRange(lower, upper);
    Redraw();
}

void CPlotCtrl::GetAxisRange(Axis axis, double& lower, double& upper) const
{
    // Without a plot both ends read 0, so the caller never sees unset values.
    lower = upper = 0;
    if (QCustomPlot* p = Plot()) {
        const QCPRange r = (axis == RightAxis ? p->yAxis2 : p->yAxis)->range();
        lower = r.lower;
        upper = r.upper;
    }
}

void CPlotCtrl::GetTimeRange(double& lower, double& upper) const
{
    lower = upper = 0;
    if (QCustomPlot* p = Plot()) {
        lower = p->xAxis->range().lower;
        upper = p->xAxis->range().upper;
    }
}

void CPlotCtrl::AutoScale()
{
    QCustomPlot* p = Plot();
    if (!p)
        return;
    // The true restricts this to visible graphs, so a hidden trace does not stretch the axes.
    p->rescaleAxes(true);
    Redraw();
}

void CPlotCtrl::EnableZoomPan(BOOL bEnable)
{
    if (QCustomPlot* p = Plot())
        p->setInteractions(bEnable ? (QCP::iRangeDrag | QCP::iRangeZoom) : QCP::Interactions());
}

void CPlotCtrl::ShowGrid(BOOL bShow)
{
    QCustomPlot* p = Plot();
    if (!p)
        return;
    // Covers the time axis and the left axis; the grid of the right axis is switched through
    // ShowAxisGrid.
    p->xAxis->grid()->setVisible(bShow != FALSE);
    p->yAxis->grid()->setVisible(bShow != FALSE);
    Redraw();
}

void CPlotCtrl::ShowLegend(BOOL bShow)
{
    if (QCustomPlot* p = Plot())
        p->legend->setVisible(bShow != FALSE);
    Redraw();
}

// ---- cursors ----

void CPlotCtrl::ShowCursor(Cursor cursor, BOOL bShow, double position)
{
    QCustomPlot* p = Plot();
    if (!p || cursor < CursorX1 || cursor > CursorY2 || !std::isfinite(position))
        return;
    // A reference to the slot, so that the line made below is remembered in m_cursors. It is made
    // on first use, belongs to the plot, and is only hidden or moved afterwards.
    QCPItemStraightLine*& line = m_cursors[cursor];
    if (!line) {
        line = new QCPItemStraightLine(p);
        const bool first = cursor == CursorX1 || cursor == CursorY1;
        line->setPen(QPen(first ? QColor(200, 0, 0) : QColor(0, 0, 200), 1.0, Qt::DashLine));
        line->setSelectable(false);
    }
    m_cursorShown[cursor] = bShow != FALSE;
    m_cursorPos[cursor] = position;
    line->setVisible(m_cursorShown[cursor]);
    PlaceCursor(cursor);
    Redraw();
}

void CPlotCtrl::PlaceCursor(Cursor cursor)
{
    QCPItemStraightLine* line = m_cursors[cursor];
    if (!line)
        return;
    const double v = m_cursorPos[cursor];
    // The line runs endlessly through its two points, so any two with the same time make it
    // vertical; 0 and 1 merely keep them apart. The coordinates are in axis units, so a cursor
    // keeps its value while the axes are moved.
    if (cursor == CursorX1 || cursor == CursorX2) {
        line->point1->setCoords(v, 0);
        line->point2->setCoords(v, 1);
    } else {
        line->point1->setCoords(0, v);
        line->point2->setCoords(1, v);
    }
}

BOOL CPlotCtrl::IsCursorShown(Cursor cursor) const
{
    return cursor >= CursorX1 && cursor <= CursorY2 && m_cursorShown[cursor];
}

double CPlotCtrl::GetCursorPosition(Cursor cursor) const
{
    return cursor >= CursorX1 && cursor <= CursorY2 ? m_cursorPos[cursor] : 0.0;
}

// With X1 at 1 and X2 at 3 the first line reads "X1 = 1 s, X2 = 3 s, dX = 2 s", and each visible
// trace adds one such as "name: 10 -> 20". A "-" replaces the value where the cursor lies outside
// the trace's samples. The value cursors share one last line.
std::vector<std::string> CPlotCtrl::GetCursorReadout() const
{
    std::vector<std::string> lines;
    const bool x1 = m_cursorShown[CursorX1];
    const bool x2 = m_cursorShown[CursorX2];
    if (x1 || x2) {
        std::string head;
        if (x1)
            head = "X1 = " + Number(m_cursorPos[CursorX1]) + " s";
        if (x2)
            head += (head.empty() ? "" : ", ") + std::string("X2 = ") + Number(m_cursorPos[CursorX2]) + " s";
        if (x1 && x2)
            head += ", dX = " + Number(m_cursorPos[CursorX2] - m_cursorPos[CursorX1]) + " s";
        lines.push_back(head);
        for (int i = 0; i < GetTraceCount(); ++i) {
            const QCPGraph* g = m_traces[static_cast<std::size_t>(i)].graph;
            if (!g->visible())
                continue;
            std::string line = QStringToCp1252(g->name()) + ":";
            for (Cursor c : {CursorX1, CursorX2}) {
                if (!m_cursorShown[c])
                    continue;
                double v = 0;
                const std::string text = GetValueAt(i, m_cursorPos[c], v) ? Number(v) : std::string("-");
                // The arrow needs a value before it, so with X2 alone the value follows a plain
                // space.
                line += (c == CursorX2 && x1) ? " -> " + text : " " + text;
            }
            lines.push_back(line);
        }
    }
    const bool y1 = m_cursorShown[CursorY1];
    const bool y2 = m_cursorShown[CursorY2];
    if (y1 || y2) {
        std::string line;
        if (y1)
            line = "Y1 = " + Number(m_cursorPos[CursorY1]);
        if (y2)
            line += (line.empty() ? "" : ", ") + std::string("Y2 = ") + Number(m_cursorPos[CursorY2]);
        if (y1 && y2)
            line += ", dY = " + Number(m_cursorPos[CursorY2] - m_cursorPos[CursorY1]);
        lines.push_back(line);
    }
    return lines;
}

// ---- drawing ----

void CPlotCtrl::Redraw()
{
    // Inside a batch the request is only noted; the outermost EndUpdate carries it out.
    if (m_batchDepth > 0) {
        m_redrawPending = true;
        return;
    }
    // A queued replot waits for the event loop, and QCustomPlot merges requests made until then,
    // so many changes in a row cost one repaint.
    if (QCustomPlot* p = Plot())
        p->replot(QCustomPlot::rpQueuedReplot);
}

// Paints at once, even inside a batch, and returns the time taken in milliseconds: 2500000 ns give
// 2.5.
double CPlotCtrl::RedrawNow()
{
    QCustomPlot* p = Plot();
    if (!p)
        return 0;
    QElapsedTimer timer;
    timer.start();
    p->replot(QCustomPlot::rpImmediateRefresh);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

BOOL CPlotCtrl::ExportPng(const std::string& path, int width, int height)
{
    QCustomPlot* p = Plot();
    if (!p || path.empty())
        return FALSE;
    // The path is read as UTF-8, unlike the Windows-1252 texts shown in the plot.
    return p->savePng(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())), width, height) ? TRUE
                                                                                                          : FALSE;
}

// ---- trace looks ----

BOOL CPlotCtrl::SetTraceName(int trace, const std::string& name)
{
    if (!ValidTrace(trace))
        return FALSE;
    m_traces[static_cast<std::size_t>(trace)].graph->setName(Cp1252ToQString(name));
    Redraw();
    return TRUE;
}

std::string CPlotCtrl::GetTraceName(int trace) const
{
    return ValidTrace(trace) ? QStringToCp1252(m_traces[static_cast<std::size_t>(trace)].graph->name()) : std::string();
}

BOOL CPlotCtrl::SetTraceColor(int trace, COLORREF color)
{
    if (!ValidTrace(trace))
        return FALSE;
    Trace& tr = m_traces[static_cast<std::size_t>(trace)];
    QPen pen = tr.graph->pen();
    pen.setColor(ToQColor(color));
    tr.graph->setPen(pen);
    QCPScatterStyle dots = tr.graph->scatterStyle();
    // The discs have a pen and brush of their own, so a new colour must be set there too, or they
    // would keep the old one.
    if (tr.markersOnly) {
        dots.setPen(pen);
        dots.setBrush(ToQColor(color));
        tr.graph->setScatterStyle(dots);
    }
    Redraw();
    return TRUE;
}

COLORREF CPlotCtrl::GetTraceColor(int trace) const
{
    return ValidTrace(trace) ? ToColorRef(m_traces[static_cast<std::size_t>(trace)].graph->pen().color()) : 0;
}

BOOL CPlotCtrl::SetTraceMarkersOnly(int trace, BOOL bMarkersOnly)
{
    if (!ValidTrace(trace))
        return FALSE;
    Trace& tr = m_traces[static_cast<std::size_t>(trace)];
    tr.markersOnly = bMarkersOnly != FALSE;
    if (tr.markersOnly) {
        // The graph's pen keeps the colour even while no line is drawn, so GetTraceColor works in
        // both looks.
        const QColor color = tr.graph->pen().color();
        tr.graph->setLineStyle(QCPGraph::lsNone);
        tr.graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, color, color, 6));
    } else {
        tr.graph->setLineStyle(QCPGraph::lsLine);
        tr.graph->setScatterStyle(QCPScatterStyle());
    }
    Redraw();
    return TRUE;
}

BOOL CPlotCtrl::IsTraceMarkersOnly(int trace) const
{
    return ValidTrace(trace) && m_traces[static_cast<std::size_t>(trace)].markersOnly;
}

void CPlotCtrl::RemoveAllTraces()
{
    if (QCustomPlot* p = Plot())
        p->clearGraphs();
    // clearGraphs has deleted the graphs, so the pointers to them must go too. Earlier trace
    // numbers become invalid, and new traces count from 0 again.
    m_traces.clear();
    Redraw();
}

// Gives the automatic tick step of the time axis as a whole number of at least 1: 0.5 gives 1 and
// 2.5 gives 3. Steps from 1e9 up give 1000000000, which keeps the conversion to int in range.
int CPlotCtrl::GetTimeSpanIncrement() const
{
    QCustomPlot* p = Plot();
    if (!p)
        return 1;
    StepTicker ticker;
    // Takes over only the tick count of the axis, so the step follows the visible range even when
    // a LabelTicker with a fixed step is in place.
    ticker.setTickCount(p->xAxis->ticker()->tickCount());
    const double step = ticker.StepFor(p->xAxis->range());
    if (!std::isfinite(step) || step <= 1.0)
        return 1;
    return step >= 1e9 ? 1'000'000'000 : static_cast<int>(std::ceil(step));
}

void CPlotCtrl::ShowTimeGrid(BOOL bShow)
{
    if (QCustomPlot* p = Plot())
        p->xAxis->grid()->setVisible(bShow != FALSE);
    Redraw();
}

void CPlotCtrl::ShowAxisGrid(Axis axis, BOOL bShow)
{
    if (QCustomPlot* p = Plot())
        (axis == RightAxis ? p->yAxis2 : p->yAxis)->grid()->setVisible(bShow != FALSE);
    Redraw();
}

// ---- batches ----

void CPlotCtrl::BeginUpdate()
{
    // Batches nest: after two BeginUpdate calls, a noted redraw goes out with the second
    // EndUpdate.
    ++m_batchDepth;
}

BOOL CPlotCtrl::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is refused, so the depth cannot fall below 0.
    if (m_batchDepth == 0)
        return FALSE;
    if (--m_batchDepth == 0 && m_redrawPending) {
        m_redrawPending = false;
        Redraw();
    }
    return TRUE;
}

// ---- annotations ----

namespace {

// x and y are percentages counted from the bottom left, while the plot's ratios count from the top
// left, so y is turned over: (25, 80) becomes (0.25, 0.2). Being tied to the area and not to the
// axes, the point stays put during zoom and pan.
void PlaceInPercent(QCPItemPosition* position, QCPAxisRect* rect, double x, double y)
{
    position->setType(QCPItemPosition::ptAxisRectRatio);
    position->setAxisRect(rect);
    position->setCoords(x / 100.0, 1.0 - y / 100.0);
}

}  // namespace

int CPlotCtrl::AddLineAnnotation(double x1, double y1, double x2, double y2, COLORREF color)
{
    QCustomPlot* p = Plot();
    if (!p || !Finite({x1, y1, x2, y2}))
        return -1;
    auto* line = new QCPItemLine(p);
    // Parts beyond 0 to 100 percent are cut off at the edge of the plot area.
    line->setClipAxisRect(p->axisRect());
    PlaceInPercent(line->start, p->axisRect(), x1, y1);
    PlaceInPercent(line->end, p->axisRect(), x2, y2);
    line->setPen(QPen(ToQColor(color), 1.0));
    line->setSelectable(false);
    m_annotations.push_back(line);
    Redraw();
    return static_cast<int>(m_annotations.size()) - 1;
}

int CPlotCtrl::AddTextAnnotation(double x, double y, const std::string& text, COLORREF color)
{
    QCustomPlot* p = Plot();
    if (!p || !Finite({x, y}))
        return -1;
    auto* label = new QCPItemText(p);
    label->setClipAxisRect(p->axisRect());
    PlaceInPercent(label->position, p->axisRect(), x, y);
    // The given point becomes the middle of the text's left edge.
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(Cp1252ToQString(text));
    label->setColor(ToQColor(color));
    label->setSelectable(false);
    m_annotations.push_back(label);
    Redraw();
    return static_cast<int>(m_annotations.size()) - 1;
}

BOOL CPlotCtrl::RemoveAnnotation(int index)
{
    QCustomPlot* p = Plot();
    if (!p || index < 0 || index >= GetAnnotationCount())
        return FALSE;
    p->removeItem(m_annotations[static_cast<std::size_t>(index)]);
    // removeItem deletes the item, so its pointer must leave the list. Later annotations move down
    // by one: removing 1 turns 2 into 1.
    m_annotations.erase(m_annotations.begin() + index);
    Redraw();
    return TRUE;
}

BOOL CPlotCtrl::SetAnnotationOrientation(int index, int degrees)
{
    if (index < 0 || index >= GetAnnotationCount())
        return FALSE;
    m_annotations[static_cast<std::size_t>(index)]->setAntialiased(degrees != 90);
    Redraw();
    return TRUE;
}

// ---- limits ----

void CPlotCtrl::MakeLimits()
{
    QCustomPlot* p = Plot();
    // A first line that exists means all were made, so ShowLimit and SetLimitLine can call this
    // every time.
    if (!p || m_limits[0].lines[0])
        return;
    for (int limit = 0; limit < kLimitCount; ++limit) {
        for (int line = 0; line < 2; ++line) {
            auto* item = new QCPItemStraightLine(p);
            item->setClipAxisRect(p->axisRect());
            // Places the points as fractions of the plot area, so a limit keeps its place on
            // screen while the axes move.
            item->point1->setType(QCPItemPosition::ptAxisRectRatio);
            item->point1->setAxisRect(p->axisRect());
            item->point2->setType(QCPItemPosition::ptAxisRectRatio);
            item->point2->setAxisRect(p->axisRect());
            item->setPen(QPen(kLimitColors[limit], 1.0, limit == 3 ? Qt::SolidLine : Qt::DashLine));
            item->setSelectable(false);
            item->setVisible(false);
            m_limits[limit].lines[line] = item;
            PlaceLimitLine(limit, line + 1);
        }
    }
}

// Limit 0 has vertical lines, the others horizontal ones; line counts from 1, the arrays from 0.
// Positions are percentages from the left or the bottom: 30 lies at 0.3 across for limit 0 and at
// 0.7 down for the others.
void CPlotCtrl::PlaceLimitLine(int limit, int line)
{
    Limit& l = m_limits[limit];
    QCPItemStraightLine* item = l.lines[line - 1];
    if (!item)
        return;
    const double at = l.position[line - 1] / 100.0;
    if (limit == 0) {
        item->point1->setCoords(at, 0);
        item->point2->setCoords(at, 1);
    } else {
        item->point1->setCoords(0, 1.0 - at);
        item->point2->setCoords(1, 1.0 - at);
    }
}

BOOL CPlotCtrl::ShowLimit(int limit, BOOL bShow)
{
    if (!ValidLimit(limit) || !Plot())
        return FALSE;
    MakeLimits();
    Limit& l = m_limits[limit];
    l.shown = bShow != FALSE;
    for (QCPItemStraightLine* item : l.lines)
        item->setVisible(l.shown);
    if (!l.shown && m_dragLimit == limit)
        m_dragLimit = -1;
    Redraw();
    return TRUE;
}

BOOL CPlotCtrl::IsLimitShown(int limit) const
{
    return ValidLimit(limit) && m_limits[limit].shown;
}

BOOL CPlotCtrl::EnableLimit(int limit, BOOL bEnable)
{
    if (!ValidLimit(limit))
        return FALSE;
    m_limits[limit].enabled = bEnable != FALSE;
    if (!m_limits[limit].enabled && m_dragLimit == limit)
        m_dragLimit = -1;
    return TRUE;
}

BOOL CPlotCtrl::IsLimitEnabled(int limit) const
{
    return ValidLimit(limit) && m_limits[limit].enabled;
}

// Unlike a drag, this does not confine the position to 0 to 100, and it sends no notification to
// the parent.
BOOL CPlotCtrl::SetLimitLine(int limit, int line, double position)
{
    if (!ValidLimit(limit) || (line != 1 && line != 2) || !std::isfinite(position))
        return FALSE;
    MakeLimits();
    m_limits[limit].position[line - 1] = position;
    PlaceLimitLine(limit, line);
    Redraw();
    return TRUE;
}

BOOL CPlotCtrl::GetLimitLine(int limit, int line, double& position) const
{
    if (!ValidLimit(limit) || (line != 1 && line != 2))
        return FALSE;
    position = m_limits[limit].position[line - 1];
    return TRUE;
}

// Turns a mouse point into a percentage, the reverse of the pixel formula in OnMousePress. In an
// area 400 high with its top at 20, a y of 120 gives (20 + 400 - 120) * 100 / 400 = 75. An empty
// area gives 0 instead of a division by zero. The plot must exist, which OnMouseMove checks first.
double CPlotCtrl::PercentAt(int limit, const QPointF& point) const
{
    const QRect r = Plot()->axisRect()->rect();
    if (limit == 0)
        return r.width() > 0 ? (point.x() - r.left()) * 100.0 / r.width() : 0.0;
    return r.height() > 0 ? (r.top() + r.height() - point.y()) * 100.0 / r.height() : 0.0;
}

void CPlotCtrl::OnMousePress(QMouseEvent* event)
{
    QCustomPlot* p = Plot();
    if (!p || event->button() != Qt::LeftButton)
        return;
    const QRect r = p->axisRect()->rect();
    const QPointF at = event->position();
    // The nearest line of a shown, enabled limit within reach.
    double best = kGrabDistance;
    int bestLimit = -1;
    int bestLine = 0;
    for (int limit = 0; limit < kLimitCount; ++limit) {
        const Limit& l = m_limits[limit];
        if (!l.shown || !l.enabled)
            continue;
        for (int line = 1; line <= 2; ++line) {
            // In an area 200 wide that starts at 50, a vertical line at 25 percent lies at pixel
            // 100.
            const double pixel = limit == 0 ? r.left() + l.position[line - 1] * r.width() / 100.0
                                            : r.top() + r.height() - l.position[line - 1] * r.height() / 100.0;
            const double distance = std::abs((limit == 0 ? at.x() : at.y()) - pixel);
            if (distance <= best) {
                best = distance;
                bestLimit = limit;
                bestLine = line;
            }
        }
    }
    if (bestLimit < 0)
        return;
    m_dragLimit = bestLimit;
    m_dragLine = bestLine;
    // The drag moves the line, not the axes.
    m_dragRestoresPan = p->interactions().testFlag(QCP::iRangeDrag);
    p->setInteraction(QCP::iRangeDrag, false);
    NotifyLimit(PLN_LIMITGRABBED, m_dragLimit, m_dragLine);
}

void CPlotCtrl::OnMouseMove(QMouseEvent* event)
{
    if (m_dragLimit < 0 || !Plot())
        return;
    // The mouse can leave the plot during a drag; the line then stops at the edge.
    const double position = std::clamp(PercentAt(m_dragLimit, event->position()), 0.0, 100.0);
    Limit& l = m_limits[m_dragLimit];
    // Movement along the line or beyond the edge changes nothing and is not reported.
    if (l.position[m_dragLine - 1] == position)
        return;
    l.position[m_dragLine - 1] = position;
    PlaceLimitLine(m_dragLimit, m_dragLine);
    Redraw();
    NotifyLimit(PLN_LIMITMOVED, m_dragLimit, m_dragLine);
}

void CPlotCtrl::OnMouseRelease(QMouseEvent* event)
{
    QCustomPlot* p = Plot();
    if (m_dragLimit < 0 || !p || event->button() != Qt::LeftButton)
        return;
    const int limit = m_dragLimit;
    const int line = m_dragLine;
    // The drag ends before the parent is told, so a handler that calls back into the control finds
    // none in progress; the copies above keep the numbers for the message.
    m_dragLimit = -1;
    // Panning returns only if it was on when the line was grabbed.
    if (m_dragRestoresPan)
        p->setInteraction(QCP::iRangeDrag, true);
    NotifyLimit(PLN_LIMITCHANGED, limit, line);
}

// Sends both positions of the limit, so the parent need not ask for the line that did not move.
// The record lives on the stack, so a handler must not keep a pointer to it.
void CPlotCtrl::NotifyLimit(UINT code, int limit, int line)
{
    NMPLOTLIMIT nm;
    nm.hdr.code = code;
    nm.iLimit = limit;
    nm.iLine = line;
    nm.line1 = m_limits[limit].position[0];
    nm.line2 = m_limits[limit].position[1];
    NotifyParent(nm.hdr);
}
