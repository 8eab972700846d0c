#include "platform/ui/PlotCtrl.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "platform/ui/Cp1252.h"
#include "platform/ui/NumberText.h"

namespace {

// More samples than this in one block are refused: a block is a few
// milliseconds of a stream, never a whole recording.
constexpr std::size_t kMaxBlock = 10'000'000;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

std::string Number(double v) { return FormatDouble(v, 6); }

}  // namespace

QWidget* CPlotCtrl::CreateWidget(QWidget* parent) {
  auto* plot = new QCustomPlot(parent);
  plot->xAxis->setLabel(QStringLiteral("Time (s)"));
  plot->yAxis2->setVisible(true);
  plot->yAxis2->setTickLabels(true);
  plot->legend->setVisible(false);
  plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
  plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
  plot->axisRect()->setRangeDragAxes({plot->xAxis, plot->yAxis, plot->yAxis2});
  plot->axisRect()->setRangeZoomAxes({plot->xAxis, plot->yAxis, plot->yAxis2});
  return plot;
}

BOOL CPlotCtrl::Create(DWORD style, const CRect& rect, CWnd* pParent, UINT nID) {
  if (!pParent || !pParent->GetWidget()) return FALSE;
  return CreateControlWindow(CreateWidget(pParent->GetWidget()), style, rect, nID);
}

QCustomPlot* CPlotCtrl::Plot() const { return qobject_cast<QCustomPlot*>(GetWidget()); }

int CPlotCtrl::AddTrace(const std::string& name, COLORREF color, Axis axis) {
  QCustomPlot* plot = Plot();
  if (!plot) return -1;
  QCPGraph* g = plot->addGraph(plot->xAxis, axis == RightAxis ? plot->yAxis2 : plot->yAxis);
  g->setName(Cp1252ToQString(name));
  g->setPen(QPen(ToQColor(color), 1.0));
  g->setAdaptiveSampling(true);
  m_traces.push_back(Trace{g, 0});
  return static_cast<int>(m_traces.size()) - 1;
}

void CPlotCtrl::SetTraceVisible(int trace, BOOL bVisible) {
  if (!ValidTrace(trace)) return;
  m_traces[static_cast<std::size_t>(trace)].graph->setVisible(bVisible != FALSE);
  Redraw();
}

void CPlotCtrl::ClearTrace(int trace) {
  if (!ValidTrace(trace)) return;
  m_traces[static_cast<std::size_t>(trace)].graph->data()->clear();
  Redraw();
}

void CPlotCtrl::ClearAll() {
  for (int i = 0; i < GetTraceCount(); ++i) ClearTrace(i);
}

BOOL CPlotCtrl::AppendSamples(int trace, const double* t, const double* y, std::size_t count) {
  if (!ValidTrace(trace) || !t || !y || count == 0 || count > kMaxBlock) return FALSE;
  Trace& tr = m_traces[static_cast<std::size_t>(trace)];
  auto data = tr.graph->data();
  double last = data->isEmpty() ? -std::numeric_limits<double>::infinity() : (data->constEnd() - 1)->key;
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(t[i]) || t[i] < last) return FALSE;
    last = t[i];
  }
  // Only the block is copied; the series grows at its end.
  QVector<QCPGraphData> block(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i) block[static_cast<qsizetype>(i)] = QCPGraphData(t[i], y[i]);
  data->add(block, true);
  if (tr.capacity > 0 && static_cast<std::size_t>(data->size()) > tr.capacity) {
    const auto first = data->constEnd() - static_cast<qsizetype>(tr.capacity);
    data->removeBefore(first->key);
  }
  Redraw();
  return TRUE;
}

void CPlotCtrl::SetTraceCapacity(int trace, std::size_t maxSamples) {
  if (!ValidTrace(trace)) return;
  Trace& tr = m_traces[static_cast<std::size_t>(trace)];
  tr.capacity = maxSamples;
  auto data = tr.graph->data();
  if (maxSamples > 0 && static_cast<std::size_t>(data->size()) > maxSamples) {
    data->removeBefore((data->constEnd() - static_cast<qsizetype>(maxSamples))->key);
  }
}

std::size_t CPlotCtrl::GetSampleCount(int trace) const {
  return ValidTrace(trace) ? static_cast<std::size_t>(m_traces[static_cast<std::size_t>(trace)].graph->data()->size())
                           : 0;
}

BOOL CPlotCtrl::GetValueAt(int trace, double t, double& value) const {
  if (!ValidTrace(trace) || !std::isfinite(t)) return FALSE;
  auto data = m_traces[static_cast<std::size_t>(trace)].graph->data();
  if (data->isEmpty()) return FALSE;
  const auto begin = data->constBegin();
  const auto end = data->constEnd();
  if (t < begin->key || t > (end - 1)->key) return FALSE;
  auto it = std::lower_bound(begin, end, t, [](const QCPGraphData& d, double k) { return d.key < k; });
  if (it->key == t || it == begin) {
    value = it->value;
    return TRUE;
  }
  const auto before = it - 1;
  const double f = (t - before->key) / (it->key - before->key);
  value = before->value + f * (it->value - before->value);
  return TRUE;
}

// ---- axes ----

void CPlotCtrl::SetAxisTitle(Axis axis, const std::string& title) {
  if (QCustomPlot* p = Plot()) (axis == RightAxis ? p->yAxis2 : p->yAxis)->setLabel(Cp1252ToQString(title));
}

void CPlotCtrl::SetTimeTitle(const std::string& title) {
  if (QCustomPlot* p = Plot()) p->xAxis->setLabel(Cp1252ToQString(title));
}

void CPlotCtrl::SetAxisRange(Axis axis, double lower, double upper) {
  if (QCustomPlot* p = Plot()) (axis == RightAxis ? p->yAxis2 : p->yAxis)->setRange(lower, upper);
  Redraw();
}

void CPlotCtrl::SetTimeRange(double lower, double upper) {
  if (QCustomPlot* p = Plot()) p->xAxis->setRange(lower, upper);
  Redraw();
}

void CPlotCtrl::GetAxisRange(Axis axis, double& lower, double& upper) const {
  lower = upper = 0;
  if (QCustomPlot* p = Plot()) {
    const QCPRange r = (axis == RightAxis ? p->yAxis2 : p->yAxis)->range();
    lower = r.lower;
    upper = r.upper;
  }
}

void CPlotCtrl::GetTimeRange(double& lower, double& upper) const {
  lower = upper = 0;
  if (QCustomPlot* p = Plot()) {
    lower = p->xAxis->range().lower;
    upper = p->xAxis->range().upper;
  }
}

void CPlotCtrl::AutoScale() {
  QCustomPlot* p = Plot();
  if (!p) return;
  p->rescaleAxes(true);
  Redraw();
}

void CPlotCtrl::EnableZoomPan(BOOL bEnable) {
  if (QCustomPlot* p = Plot()) p->setInteractions(bEnable ? (QCP::iRangeDrag | QCP::iRangeZoom) : QCP::Interactions());
}

void CPlotCtrl::ShowGrid(BOOL bShow) {
  QCustomPlot* p = Plot();
  if (!p) return;
  p->xAxis->grid()->setVisible(bShow != FALSE);
  p->yAxis->grid()->setVisible(bShow != FALSE);
  Redraw();
}

void CPlotCtrl::ShowLegend(BOOL bShow) {
  if (QCustomPlot* p = Plot()) p->legend->setVisible(bShow != FALSE);
  Redraw();
}

// ---- cursors ----

void CPlotCtrl::ShowCursor(Cursor cursor, BOOL bShow, double position) {
  QCustomPlot* p = Plot();
  if (!p || cursor < CursorX1 || cursor > CursorY2 || !std::isfinite(position)) return;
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

void CPlotCtrl::PlaceCursor(Cursor cursor) {
  QCPItemStraightLine* line = m_cursors[cursor];
  if (!line) return;
  const double v = m_cursorPos[cursor];
  if (cursor == CursorX1 || cursor == CursorX2) {
    line->point1->setCoords(v, 0);
    line->point2->setCoords(v, 1);
  } else {
    line->point1->setCoords(0, v);
    line->point2->setCoords(1, v);
  }
}

BOOL CPlotCtrl::IsCursorShown(Cursor cursor) const {
  return cursor >= CursorX1 && cursor <= CursorY2 && m_cursorShown[cursor];
}

double CPlotCtrl::GetCursorPosition(Cursor cursor) const {
  return cursor >= CursorX1 && cursor <= CursorY2 ? m_cursorPos[cursor] : 0.0;
}

std::vector<std::string> CPlotCtrl::GetCursorReadout() const {
  std::vector<std::string> lines;
  const bool x1 = m_cursorShown[CursorX1];
  const bool x2 = m_cursorShown[CursorX2];
  if (x1 || x2) {
    std::string head;
    if (x1) head = "X1 = " + Number(m_cursorPos[CursorX1]) + " s";
    if (x2) head += (head.empty() ? "" : ", ") + std::string("X2 = ") + Number(m_cursorPos[CursorX2]) + " s";
    if (x1 && x2) head += ", dX = " + Number(m_cursorPos[CursorX2] - m_cursorPos[CursorX1]) + " s";
    lines.push_back(head);
    for (int i = 0; i < GetTraceCount(); ++i) {
      const QCPGraph* g = m_traces[static_cast<std::size_t>(i)].graph;
      if (!g->visible()) continue;
      std::string line = QStringToCp1252(g->name()) + ":";
      for (Cursor c : {CursorX1, CursorX2}) {
        if (!m_cursorShown[c]) continue;
        double v = 0;
        const std::string text = GetValueAt(i, m_cursorPos[c], v) ? Number(v) : std::string("-");
        line += (c == CursorX2 && x1) ? " -> " + text : " " + text;
      }
      lines.push_back(line);
    }
  }
  const bool y1 = m_cursorShown[CursorY1];
  const bool y2 = m_cursorShown[CursorY2];
  if (y1 || y2) {
    std::string line;
    if (y1) line = "Y1 = " + Number(m_cursorPos[CursorY1]);
    if (y2) line += (line.empty() ? "" : ", ") + std::string("Y2 = ") + Number(m_cursorPos[CursorY2]);
    if (y1 && y2) line += ", dY = " + Number(m_cursorPos[CursorY2] - m_cursorPos[CursorY1]);
    lines.push_back(line);
  }
  return lines;
}

// ---- drawing ----

void CPlotCtrl::Redraw() {
  if (QCustomPlot* p = Plot()) p->replot(QCustomPlot::rpQueuedReplot);
}

double CPlotCtrl::RedrawNow() {
  QCustomPlot* p = Plot();
  if (!p) return 0;
  QElapsedTimer timer;
  timer.start();
  p->replot(QCustomPlot::rpImmediateRefresh);
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

BOOL CPlotCtrl::ExportPng(const std::string& path, int width, int height) {
  QCustomPlot* p = Plot();
  if (!p || path.empty()) return FALSE;
  return p->savePng(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())), width, height) ? TRUE : FALSE;
}
