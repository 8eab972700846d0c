/*
 * Puts a channel-based plot interface with a dark look over one CPlotCtrl, m_plot, which holds the
 * samples, axes and annotations. Create must succeed first, because it makes the plot that the
 * other calls work on. A channel number is the trace index in m_plot, so it passes through
 * unchanged. Changes to channels, titles or the legend setting end in UpdateLegend, which works
 * out the legend anew from the graphs' names.
 */
#include "platform/ui/PlotX.h"

#include <cmath>
#include <iterator>
#include <qcustomplot.h>

namespace {

// A new channel's colour by its index: the scope's trace colours.
constexpr COLORREF kChannelColors[] = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0x00FF00, 0xFF0080, 0xC0C0C0, 0xFF0000, 0x0080FF};
constexpr COLORREF kTextColor = 0xE0E0E0;

void DarkAxis(QCPAxis* axis)
{
    const QColor line(160, 160, 160);
    axis->setBasePen(QPen(line));
    axis->setTickPen(QPen(line));
    axis->setSubTickPen(QPen(line));
    axis->setTickLabelColor(line);
    axis->setLabelColor(line);
    axis->grid()->setPen(QPen(QColor(70, 70, 70), 1, Qt::DotLine));
    // Grids start hidden; SetXAxisGrid and SetYAxisGrid turn them on.
    axis->grid()->setVisible(false);
}

}  // namespace

BOOL CiPlotX::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID)
{
    if (!m_plot.Create(style, rect, pParent, nID))
        return FALSE;
    QCustomPlot* plot = m_plot.Plot();
    plot->setBackground(QBrush(QColor(20, 20, 20)));
    plot->axisRect()->setBackground(QBrush(Qt::black));
    plot->xAxis->setLabel(QString());
    // AddChannel names no axis, so its traces use the default left one and the right axis has
    // nothing to show.
    plot->yAxis2->setVisible(false);
    DarkAxis(plot->xAxis);
    DarkAxis(plot->yAxis);
    plot->legend->setBrush(QBrush(QColor(30, 30, 30)));
    plot->legend->setTextColor(QColor(224, 224, 224));
    plot->legend->setBorderPen(QPen(QColor(100, 100, 100)));
    // Applies a legend choice made before the plot existed.
    UpdateLegend();
    return TRUE;
}

// Moves the range and keeps its span: 10 to 30 with minimum 50 becomes 50 to 70. A minimum that is
// not finite, or whose new upper end overflows, is ignored.
void CiPlotX::SetXAxisMinimum(double minimum)
{
    double lower = 0, upper = 0;
    m_plot.GetTimeRange(lower, upper);
    if (std::isfinite(minimum) && std::isfinite(minimum + (upper - lower)))
        m_plot.SetTimeRange(minimum, minimum + (upper - lower));
}

// Keeps the lower end: 10 to 30 with span 5 becomes 10 to 15. Zero, negative and non-finite spans
// leave the range alone.
void CiPlotX::SetXAxisSpan(double span)
{
    double lower = 0, upper = 0;
    m_plot.GetTimeRange(lower, upper);
    if (std::isfinite(span) && span > 0 && std::isfinite(lower + span))
        m_plot.SetTimeRange(lower, lower + span);
}

void CiPlotX::SetYAxisMinimum(double minimum)
{
    double lower = 0, upper = 0;
    m_plot.GetAxisRange(CPlotCtrl::LeftAxis, lower, upper);
    if (std::isfinite(minimum) && std::isfinite(minimum + (upper - lower)))
        m_plot.SetAxisRange(CPlotCtrl::LeftAxis, minimum, minimum + (upper - lower));
}

void CiPlotX::SetYAxisSpan(double span)
{
    double lower = 0, upper = 0;
    m_plot.GetAxisRange(CPlotCtrl::LeftAxis, lower, upper);
    if (std::isfinite(span) && span > 0 && std::isfinite(lower + span))
        m_plot.SetAxisRange(CPlotCtrl::LeftAxis, lower, lower + span);
}

void CiPlotX::SetXAxisTitle(const std::string& title)
{
    m_plot.SetTimeTitle(title);
}

void CiPlotX::SetYAxisTitle(const std::string& title)
{
    m_plot.SetAxisTitle(CPlotCtrl::LeftAxis, title);
}

void CiPlotX::SetXAxisGrid(BOOL bShow)
{
    m_plot.ShowTimeGrid(bShow);
}

void CiPlotX::SetYAxisGrid(BOOL bShow)
{
    m_plot.ShowAxisGrid(CPlotCtrl::LeftAxis, bShow);
}

int CiPlotX::AddChannel()
{
    // Read before the trace is added, so it equals the new index; the ninth channel (8 % 8 = 0) is
    // white again.
    const int count = m_plot.GetTraceCount();
    const int channel = m_plot.AddTrace("", kChannelColors[count % std::size(kChannelColors)]);
    UpdateLegend();
    return channel;
}

void CiPlotX::RemoveAllChannels()
{
    m_plot.RemoveAllTraces();
    UpdateLegend();
}

BOOL CiPlotX::SetChannelColor(int channel, COLORREF color)
{
    return m_plot.SetTraceColor(channel, color);
}

BOOL CiPlotX::SetChannelTitle(int channel, const std::string& title)
{
    if (!m_plot.SetTraceName(channel, title))
        return FALSE;
    UpdateLegend();
    return TRUE;
}

BOOL CiPlotX::SetChannelMarkersOnly(int channel)
{
    return m_plot.SetTraceMarkersOnly(channel, TRUE);
}

// Returns the new sample's index, 2 for a third point, or -1 when y is not finite or x is not
// later than the channel's newest sample.
int CiPlotX::AddPoint(int channel, double x, double y)
{
    // The layer checks the times only.
    if (!std::isfinite(y) || !m_plot.AppendSamples(channel, &x, &y, 1))
        return -1;
    return static_cast<int>(m_plot.GetSampleCount(channel)) - 1;
}

BOOL CiPlotX::ClearChannel(int channel)
{
    // ClearTrace returns nothing, so the index is checked here to give the caller a result.
    if (channel < 0 || channel >= m_plot.GetTraceCount())
        return FALSE;
    m_plot.ClearTrace(channel);
    return TRUE;
}

void CiPlotX::ClearAllData()
{
    m_plot.ClearAll();
}

// Coordinates are percent of the plot area, not axis values, so the line stays put when the axes
// move.
int CiPlotX::AddLineAnnotation(double x1, double y1, double x2, double y2, COLORREF color)
{
    return m_plot.AddLineAnnotation(x1, y1, x2, y2, color);
}

int CiPlotX::AddTextAnnotation(double x, double y, const std::string& text)
{
    return m_plot.AddTextAnnotation(x, y, text, kTextColor);
}

void CiPlotX::SetLegendShown(BOOL bShow)
{
    m_legendShown = bShow != FALSE;
    UpdateLegend();
}

void CiPlotX::UpdateLegend()
{
    QCustomPlot* plot = m_plot.Plot();
    if (!plot)
        return;
    // Untitled channels have no line in the legend.
    bool titled = false;
    // Safe to repeat: adding a graph already listed, or removing one that is not, changes nothing.
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph* graph = plot->graph(i);
        if (graph->name().isEmpty()) {
            graph->removeFromLegend();
        } else {
            graph->addToLegend();
            titled = true;
        }
    }
    // Without a titled channel the legend would be an empty box, so it stays hidden even when
    // asked for.
    plot->legend->setVisible(m_legendShown && titled);
    m_plot.Redraw();
}
