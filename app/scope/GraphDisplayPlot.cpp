// The oscilloscope window's plot: the graticule, the trigger marker and the
// level it stands for, the measurement cursors, and the capture's blocks
// drawn as they come.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopeSettingsPage.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/PlotCtrl.h"

namespace {

// The graticule's colour.
constexpr COLORREF kGraticule = 0x008000;

}  // namespace

// Draws the centre cross and its tick marks as annotations on a field that runs from 0 to 100 both
// ways. A tick every 2 gives five to each division of 10.
void CGraphDisplay::DrawGraticule()
{
    auto line = [&](double x1, double y1, double x2, double y2) {
        return m_plot.AddLineAnnotation(x1, y1, x2, y2, kGraticule);
    };
    m_plot.SetAnnotationOrientation(line(50.15, 0.0, 50.15, 100.0), 90);
    m_plot.SetAnnotationOrientation(line(50.0, 0.0, 50.0, 100.0), 90);
    line(0.0, 50.15, 100.0, 50.15);
    // Counts the annotations: three centre lines, then two ticks for each of the 49 steps from 2
    // to 98, which makes 101.
    int count = 3;
    for (int x = 2; x <= 98; x += 2) {
        line(x, 50.65, x, 49.0);
        line(49.3, x, 51.1, x);
        count += 2;
    }
    m_graticuleAnnotations = count;
}

// The capture's own roll position and the plot's left edge go back to zero together; if only one
// did, new samples would be drawn outside the shown span.
void CGraphDisplay::ResetRollPosition()
{
    m_capture->ResetRollPosition();
    m_plot.SetXAxisMinimum(0.0);
    UpdateAxisLabels();
}

// Labels both axes for the given channel, or for m_selected when none is passed.
// ShowSelectedInPage passes its channel because OnChannelListItemChanged calls it before
// m_selected is updated.
void CGraphDisplay::UpdateAxisLabels(const ScopeChannel* shown)
{
    // The axes run 0 to 100 across and -10 to 10 up, ten divisions each way:
    // a division is 10 across and 2 up.
    constexpr double kAcross = 10.0;
    constexpr double kUp = 2.0;
    const auto number = [](double value) {
        char text[32];
        // Rounding can leave a tiny remainder where a tick should read zero; values below 1e-12
        // are printed as plain 0, which also avoids "-0".
        std::snprintf(text, sizeof(text), "%g", std::abs(value) < 1e-12 ? 0.0 : value);
        return std::string(text);
    };
    // Up: the selected channel's value at each division, in the unit of its
    // scale step ("1 A" a division, its offset taken off).
    const ScopeChannel* channel = shown ? shown : m_selected;
    std::string unit = channel ? channel->scale.GetUnitText() : std::string();
    // A unit without a prefix carries a blank in its place.
    unit.erase(0, unit.find_first_not_of(' ') == std::string::npos ? unit.size() : unit.find_first_not_of(' '));
    if (channel && channel->scale.GetStepCount() > 0) {
        const double perDivision = channel->scale.GetStepCount();
        const double factor = channel->scale.GetStepFactor();
        // The offset is kept in the base unit and the labels count in steps of the scale, hence
        // the division by the factor. With 2 mA a division (factor 0.001) and an offset of 0.004,
        // the shift is 4, so the tick at y = 4 reads 4 / 2 * 2 - 4 = 0 mA.
        const double shift = channel->offset / (factor != 0.0 ? factor : 1.0);
        // The label function copies what it uses, so the plot can call it after this method has
        // returned and the selection has changed.
        m_plot.SetYAxisTicks(kUp, [=](double y) { return number(y / kUp * perDivision - shift) + " " + unit; });
        m_plot.SetYAxisTitle("Channel " + std::to_string(channel->labelNumber) + ": " + number(perDivision) + " " +
                             unit + "/Div");
    } else {
        m_plot.SetYAxisTicks(kUp, [=](double y) { return number(y / kUp); });
        m_plot.SetYAxisTitle("Divisions");
    }
    // Across: the time from the left edge in the time base's unit, every
    // other division.
    if (m_page && m_page->TimeBaseCount() > 0) {
        const double perDivision = m_page->TimeBaseCount();
        const std::string timeUnit = m_page->TimeUnit();
        // With a time base of 5 ms a division, the tick at x = 40 reads 40 / 10 * 5 = 20 ms.
        m_plot.SetXAxisTicks(2 * kAcross, [=](double x) { return number(x / kAcross * perDivision) + " " + timeUnit; });
        m_plot.SetXAxisTitle("Time (" + number(perDivision) + " " + timeUnit + "/Div)");
    } else {
        m_plot.SetXAxisTicks(2 * kAcross, [=](double x) { return number(x / kAcross); });
        m_plot.SetXAxisTitle("Divisions");
    }
}

// Brings the level text, its unit, the axis labels and the marker into line with the page's level
// and trigger channel. The page's level is in the base unit: 0.25 with a step factor of 0.001 is
// shown as "250.000". A factor of zero counts as 1.
void CGraphDisplay::UpdateTriggerLevelDisplay()
{
    if (!m_page)
        return;
    ScopeChannel& channel = *m_page->TriggerChannel();
    const double level = m_page->Level();
    const double factor = channel.scale.GetStepFactor();
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", level / (factor != 0.0 ? factor : 1.0));
    m_page->SetLevelText(text);
    m_page->SetLevelUnitText(" " + channel.scale.GetUnitText());
    UpdateAxisLabels();
    const double marker = kv_scope::ScopeCapture::TriggerMarkerPercent(channel.scale.GetGain(), channel.offset, level);
    // A marker position that isn't finite is dropped, so the marker stays where it was last drawn.
    // Otherwise both of its lines go to the same height.
    if (std::isfinite(marker)) {
        m_plot.SetLimitLine1(kTriggerMarker, marker);
        m_plot.SetLimitLine2(kTriggerMarker, marker);
    }
}

// The way back from the marker to the level while the user drags it. It changes only the page; the
// drive gets the level later, when OnPlotLimitChanged calls SetTriggerLevel.
void CGraphDisplay::UpdateTriggerLevelFromMarker()
{
    if (!m_page)
        return;
    ScopeChannel& channel = *m_page->TriggerChannel();
    double line1 = 50.0;
    m_plot.GetLimitLine1(kTriggerMarker, line1);
    const double gain = channel.scale.GetGain();
    // The middle of the plot is 50 and a division is 10, so the marker gives divisions, the gain
    // turns them into the base unit and the offset comes off. At 70 with a gain of 0.5 and an
    // offset of 1 the level is 2 / 0.5 - 1 = 3.
    const double level = ((line1 - 50.0) / 10.0) / (gain != 0.0 ? gain : 1.0) - channel.offset;
    m_page->SetLevel(level);
    m_page->UpdateData(FALSE);
    const double factor = channel.scale.GetStepFactor();
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", level / (factor != 0.0 ? factor : 1.0));
    m_page->SetLevelText(text);
}

// Takes the level from the page's text, so a typed level and a dragged one go the same way. The
// argument is a plot limit's index, and indexes other than the trigger marker's are ignored. Text
// that isn't a number sends nothing and leaves the stored level as it was.
void CGraphDisplay::SetTriggerLevel(int argument)
{
    if (argument != kTriggerMarker || !m_page)
        return;
    std::string text;
    m_page->GetLevelText(text);
    double typed = 0.0;
    if (!ParseDouble(text, typed))
        return;
    ScopeChannel& channel = *m_page->TriggerChannel();
    // The text is in scale steps: 250 with a factor of 0.001 is stored as 0.25, and only the value
    // for the drive is converted further.
    const double level = typed * channel.scale.GetStepFactor();
    m_page->SetLevel(level);
    m_capture->SetTriggerLevel(ToDriveUnits(level, channel.unitKind));
}

void CGraphDisplay::OnPlotLimitGrabbed(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* limit = reinterpret_cast<NMPLOTLIMIT*>(header);
    // Remembers where the marker stood before the drag. OnPlotLimitMoved compares against it to
    // find out which of the two lines was moved.
    if (limit->iLimit == kTriggerMarker)
        m_plot.GetLimitLine1(kTriggerMarker, m_markerPosition);
}

void CGraphDisplay::OnPlotLimitMoved(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const int index = reinterpret_cast<NMPLOTLIMIT*>(header)->iLimit;
    double line1 = 0.0;
    double line2 = 0.0;
    m_plot.GetLimitLine1(index, line1);
    m_plot.GetLimitLine2(index, line2);
    std::array<double, 6>& cursors = CursorPositions();
    // Each cursor pair has two neighbouring slots, in divisions: for index 1 with lines at 35 and
    // 60, slot 2 gets 3.5 and slot 3 gets 6. The positions are stored even without a page; only
    // the measurement is skipped.
    if (index >= 0 && index < kTriggerMarker) {
        cursors[static_cast<std::size_t>(2 * index)] = line1 / 10.0;
        cursors[static_cast<std::size_t>(2 * index + 1)] = line2 / 10.0;
        if (!m_page)
            return;
        if (index == 0)
            m_page->UpdateTimeMeasurement();
        else if (index == 1)
            m_page->UpdateValueMeasurement1();
        else
            m_page->UpdateValueMeasurement2();
        return;
    }
    if (index != kTriggerMarker)
        return;
    // The line the user moved takes the other with it.
    if (line1 == m_markerPosition)
        line1 = line2;
    else
        line2 = line1;
    m_plot.SetLimitLine1(kTriggerMarker, line1);
    m_plot.SetLimitLine2(kTriggerMarker, line1);
    m_markerPosition = line1;
    UpdateTriggerLevelFromMarker();
}

// Sends the level to the drive once the limit has changed, while OnPlotLimitMoved only refreshes
// the page. Guarded catches the exception that a failed unit conversion throws.
void CGraphDisplay::OnPlotLimitChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const int index = reinterpret_cast<NMPLOTLIMIT*>(header)->iLimit;
    Guarded("Scope", [&] { SetTriggerLevel(index); });
}

// Draws the block waiting in the capture and returns the number of rows drawn, or 0 when there is
// none or its values are too few for its size.
int CGraphDisplay::DrawPostedBlock()
{
    // The flag goes down before the block is taken, so that a block arriving during the drawing
    // can be posted in its turn.
    m_blockPosted = false;
    std::optional<kv_scope::ScopePlotBlock> block = m_capture->TakePlotBlock();
    if (!block)
        return 0;
    CPlotCtrl& plot = m_plot.Control();
    plot.BeginUpdate();
    if (block->clearFirst)
        m_plot.ClearAllData();
    // Channels beyond those the plot has are not drawn. The size check below still counts all the
    // channels of the block, as its values cover them all.
    const int channels = std::min(block->channels, m_plot.GetChannelCount());
    const auto rows = static_cast<std::size_t>(std::max(0, block->rows));
    if (block->values.size() < rows * static_cast<std::size_t>(std::max(0, block->channels))) {
        // BeginUpdate has already been called, so this early return must call EndUpdate too, or
        // the plot would be left in its update state.
        plot.EndUpdate();
        return 0;
    }
    std::vector<double> times(rows);
    for (std::size_t r = 0; r < rows; ++r)
        times[r] = block->start + static_cast<double>(r) * block->step;
    for (int c = 0; c < channels; ++c) {
        // The values lie channel after channel: with 3 rows, channel 2 starts at value 6. All
        // channels share the same times.
        const double* values = block->values.data() + static_cast<std::size_t>(c) * rows;
        if (block->roll) {
            // The shown span holds 100 / step samples; older ones go.
            const double perSpan = block->step > 0.0 ? 100.0 / block->step : 0.0;
            // Room for one full span plus the new rows: with a step of 0.5 and 20 rows that is 220
            // samples. A step of zero or less leaves room for the new rows only.
            plot.SetTraceCapacity(c, static_cast<std::size_t>(std::ceil(perSpan)) + rows);
        } else {
            // Without roll, each block is a complete trace and replaces the one before; a block
            // without rows therefore leaves the trace empty.
            plot.ClearTrace(c);
        }
        if (rows > 0)
            plot.AppendSamples(c, times.data(), values, rows);
    }
    if (block->roll && rows > 0) {
        const double end = times.back();
        // The axis stays at 0 until the samples pass 100 and then follows them: when the last one
        // is at 130, the shown span starts at 30.
        m_plot.SetXAxisMinimum(std::max(0.0, end - 100.0));
    }
    plot.EndUpdate();
    return static_cast<int>(rows);
}
