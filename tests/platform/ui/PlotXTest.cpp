// The plot as the oscilloscope and the move calculation drive it, on a real
// widget offscreen: annotations and limits placed in plot-area percent,
// channels through a batch, markers-only channels, limit lines dragged with
// the mouse and reported to the owner's message map.

#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

#include "UiTestSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PlotX.h"

namespace {

// The plot is created with this id and the owner's message map matches on it; if the two differ,
// no notification arrives.
constexpr UINT kPlotId = 3870;
constexpr DlgTemplate kScopeTemplate{159, "Scope", 0, 0, 400, 300, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

// COLORREF has red in the low byte: 0x008000 is QColor(0, 128, 0) and 0x0000FF is QColor(255, 0,
// 0), the forms in which the pictures are searched.
constexpr COLORREF kGreen = 0x008000;
constexpr COLORREF kRed = 0x0000FF;

// The owner: records what the plot tells it about its limits.
class CScopeOwner : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    struct Heard {
        UINT code;
        int limit;
        int line;
        double line1;
        double line2;
    };
    std::vector<Heard> heard;

protected:
    // Grabbed, moved and changed all land here and are kept in order of arrival, told apart by the
    // code in the header. The cast needs the NMHDR to be the start of the NMPLOTLIMIT that was
    // sent.
    void OnLimit(NMHDR* header, LRESULT* result)
    {
        const auto* nm = reinterpret_cast<const NMPLOTLIMIT*>(header);
        heard.push_back({header->code, nm->iLimit, nm->iLine, nm->line1, nm->line2});
        *result = 0;
    }
};

BEGIN_MESSAGE_MAP(CScopeOwner, CDialog)
ON_NOTIFY(PLN_LIMITGRABBED, kPlotId, &CScopeOwner::OnLimit)
ON_NOTIFY(PLN_LIMITMOVED, kPlotId, &CScopeOwner::OnLimit)
ON_NOTIFY(PLN_LIMITCHANGED, kPlotId, &CScopeOwner::OnLimit)
END_MESSAGE_MAP()

class PlotXTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(owner.CreateIndirect(kScopeTemplate));
        owner.GetWidget()->resize(640, 480);
        ASSERT_TRUE(ActivateWindow(owner.GetWidget()));
        // The plot is a child of the owner and sends its limit notifications there, so the owner
        // must exist first.
        ASSERT_TRUE(plot.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 440), &owner, kPlotId));
        // As the oscilloscope sets it up.
        SetAxes(0, 100, -10, 20);
        // Work queued while the windows were set up runs here, before a test starts to count or
        // measure.
        PumpEvents();
    }
    // Undoes SetUp in reverse: the child plot goes before its owner, and the base fixture last.
    void TearDown() override
    {
        plot.Control().DestroyWindow();
        owner.DestroyWindow();
        UiTest::TearDown();
    }

    // The axes take a minimum and a span, not two ends: (-10, 20) shows -10 to 10.
    void SetAxes(double x, double xSpan, double y, double ySpan)
    {
        plot.SetXAxisMinimum(x);
        plot.SetXAxisSpan(xSpan);
        plot.SetYAxisMinimum(y);
        plot.SetYAxisSpan(ySpan);
    }
    QCustomPlot* Widget() { return plot.Control().Plot(); }
    // The replot is forced at once, because a queued one would leave the picture behind the latest
    // calls. It also updates the layout, so AxisRect() read afterwards fits the image.
    QImage Picture()
    {
        Widget()->replot(QCustomPlot::rpImmediateRefresh);
        return Widget()->toPixmap().toImage();
    }
    QRect AxisRect() { return Widget()->axisRect()->rect(); }
    // In Qt a move names no button of its own but lists the held ones, and a release no longer
    // counts its button as held. A drag is recognised by exactly this pattern. sendEvent returns
    // after delivery, so the owner's record can be checked right away.
    void Mouse(QEvent::Type type, QPointF at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Widget()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &event);
    }

    CScopeOwner owner;
    CiPlotX plot;
};

// Each colour part may be off by the tolerance on its own, which leaves room for the blended
// pixels of a smoothed line.
bool Near(QRgb pixel, QColor color, int tolerance = 40)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

// The column of a row, within the rectangle, where most pixels of a colour
// lie in a band of rows around it; -1 when none.
int ColumnOf(const QImage& image, const QRect& r, int row, QColor color)
{
    // Scans the one row from left to right and returns the first match, so with several lines of
    // the colour the leftmost is found.
    for (int x = r.left(); x <= r.right(); ++x) {
        if (Near(image.pixel(x, row), color))
            return x;
    }
    return -1;
}

// The row inside the rectangle with the most pixels of a colour; -1 when none.
int RowOf(const QImage& image, const QRect& r, QColor color)
{
    int best = -1, most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int n = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            n += Near(image.pixel(x, y), color) ? 1 : 0;
        // Only a strictly higher count replaces the best row. Among equal rows the topmost wins,
        // and a picture without the colour leaves -1, since no count exceeds the initial 0.
        if (n > most) {
            most = n;
            best = y;
        }
    }
    return best;
}

// Places a line annotation and a limit once, then changes the axes under them; their pixels must
// not move.
TEST_F(PlotXTest, AnnotationsAndLimitsSitInPlotPercentWhateverTheAxesShow)
{
    const int centre = plot.AddLineAnnotation(50, 0, 50, 100, kGreen);
    ASSERT_EQ(centre, 0);
    ASSERT_TRUE(plot.SetAnnotationOrientation(centre, 90));
    // This line covers only the left fifth of the row it shares with the limit, so both colours
    // can be found there.
    ASSERT_EQ(plot.AddLineAnnotation(0, 75, 20, 75, kRed), 1);
    // Both lines of the limit go to 75, so there is a single row to look for.
    ASSERT_TRUE(plot.SetLimitLine1(1, 75));
    ASSERT_TRUE(plot.SetLimitLine2(1, 75));
    ASSERT_TRUE(plot.SetLimitShown(1, TRUE));

    struct Axes {
        double x, xSpan, y, ySpan;
    };
    // The ranges go from the oscilloscope's own to a span of 0.01 beside one of three million. A
    // position taken in axis units instead of percent would leave the plot area.
    for (const Axes& axes : {Axes{0, 100, -10, 20}, Axes{-3, 7, 1000, 5}, Axes{250, 0.01, -1e6, 3e6}}) {
        SCOPED_TRACE(axes.x);
        SetAxes(axes.x, axes.xSpan, axes.y, axes.ySpan);
        const QImage image = Picture();
        const QRect r = AxisRect();
        const int middleRow = r.top() + r.height() / 2 + 7;
        const int column = ColumnOf(image, r, middleRow, QColor(0, 128, 0));
        EXPECT_NEAR(column, r.left() + r.width() / 2.0, 1.0) << "the line annotation stands at the centre";
        const int row = RowOf(image, r, QColor(255, 220, 0));
        // Percent counts from the bottom and pixel rows from the top: 75 percent up a plot area
        // 400 pixels high is 100 rows below its top edge.
        EXPECT_NEAR(row, r.top() + r.height() * 0.25, 1.0) << "the limit line stands three quarters up";
        EXPECT_NEAR(RowOf(image, r, QColor(255, 0, 0)), r.top() + r.height() * 0.25, 1.0)
            << "so does a line annotation at 75";
    }

    // Hidden, the limit is gone; removed, the annotation is.
    ASSERT_TRUE(plot.SetLimitShown(1, FALSE));
    // Only the centre line goes; the red annotation stays, so the checks below look for the two
    // missing colours and not for an empty plot.
    ASSERT_TRUE(plot.RemoveAnnotation(centre));
    const QImage image = Picture();
    EXPECT_EQ(RowOf(image, AxisRect(), QColor(255, 220, 0)), -1);
    EXPECT_EQ(ColumnOf(image, AxisRect(), AxisRect().center().y(), QColor(0, 128, 0)), -1);
}

// Follows one set of channels through setup, a batch refill, refused points, clearing and removal.
TEST_F(PlotXTest, ChannelsKeepTheirPointsColoursAndTitlesThroughABatchThatDrawsOnce)
{
    int replots = 0;
    QObject::connect(Widget(), &QCustomPlot::afterReplot, Widget(), [&] { ++replots; });
    const COLORREF colours[3] = {0xFFFFFF, 0x00FFFF, 0x0000FF};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(plot.AddChannel(), i);
        ASSERT_TRUE(plot.SetChannelColor(i, colours[i]));
        ASSERT_TRUE(plot.SetChannelTitle(i, "Channel " + std::to_string(i + 1)));
    }
    // Lets the redraws caused by adding and naming the channels finish before the counter is
    // reset, so that it counts the batch alone.
    PumpEvents();
    replots = 0;

    plot.BeginUpdate();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(plot.ClearChannel(i));
        // AddPoint returns the index of the new point. It starts at 0 again here because the
        // channel was just cleared.
        for (int j = 0; j < 100; ++j)
            EXPECT_EQ(plot.AddPoint(i, j, std::sin(j * 0.1) * (i + 1)), j);
    }
    // Pumping inside the batch gives a wrongly queued redraw the chance to show itself.
    PumpEvents();
    EXPECT_EQ(replots, 0) << "nothing is drawn while the batch is open";
    ASSERT_TRUE(plot.EndUpdate());
    PumpEvents();
    // Three clears and 300 points lead to exactly one redraw, which is counted after the events
    // have been pumped.
    EXPECT_EQ(replots, 1) << "the batch draws once";

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plot.Control().GetSampleCount(i), 100u);
        EXPECT_EQ(plot.Control().GetTraceColor(i), colours[i]);
        EXPECT_EQ(plot.Control().GetTraceName(i), "Channel " + std::to_string(i + 1));
    }

    // Points that are not finite are refused and the channel keeps its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Either coordinate alone is enough to have a point refused. The count stays at 100, so the
    // next good point gets index 100, with no gap left by the refused ones.
    EXPECT_EQ(plot.AddPoint(0, 100, nan), -1);
    EXPECT_EQ(plot.AddPoint(0, nan, 1), -1);
    EXPECT_EQ(plot.AddPoint(0, 100, std::numeric_limits<double>::infinity()), -1);
    EXPECT_EQ(plot.Control().GetSampleCount(0), 100u);
    EXPECT_EQ(plot.AddPoint(0, 100, 1), 100);

    // Clearing all data keeps the channels.
    plot.ClearAllData();
    // Clearing empties the channels but keeps their number and colours; only RemoveAllChannels
    // brings the count to 0.
    EXPECT_EQ(plot.GetChannelCount(), 3);
    EXPECT_EQ(plot.Control().GetSampleCount(2), 0u);
    EXPECT_EQ(plot.Control().GetTraceColor(2), colours[2]);
    plot.RemoveAllChannels();
    EXPECT_EQ(plot.GetChannelCount(), 0);
}

// Draws two channels alike except for the markers-only setting and looks for colour halfway
// between their points. The ordinary channel shows that a joining line would be found.
TEST_F(PlotXTest, AMarkersOnlyChannelDrawsNoConnectingLine)
{
    SetAxes(0, 100, -10, 20);
    const int line = plot.AddChannel();
    const int markers = plot.AddChannel();
    plot.SetChannelColor(line, 0x00FF00);
    plot.SetChannelColor(markers, kRed);
    ASSERT_TRUE(plot.SetChannelMarkersOnly(markers));
    plot.AddPoint(line, 10, -5);
    plot.AddPoint(line, 90, -5);
    plot.AddPoint(markers, 10, 5);
    plot.AddPoint(markers, 90, 5);

    const QImage image = Picture();
    const QRect r = AxisRect();
    // On an axis from -10 to 10 the value 5 lies (10 - 5) / 20 = 0.25 of the height below the top,
    // and -5 lies 0.75 below it.
    const int markerRow = static_cast<int>(std::lround(r.top() + r.height() * 0.25));
    const int lineRow = static_cast<int>(std::lround(r.top() + r.height() * 0.75));
    const int middle = r.left() + r.width() / 2;
    // Searches a small box, both ends included, instead of one pixel, as rounding and smoothing
    // can shift a mark by a pixel or two.
    auto anyNear = [&](int x0, int x1, int y0, int y1, QColor color) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (Near(image.pixel(x, y), color))
                    return true;
        return false;
    };
    const int markerX = static_cast<int>(std::lround(r.left() + r.width() * 0.1));
    EXPECT_TRUE(anyNear(markerX - 2, markerX + 2, markerRow - 2, markerRow + 2, QColor(255, 0, 0))) << "the marker";
    // The middle stands for x = 50, far from the markers at 10 and 90, so red here could only come
    // from a line joining them.
    EXPECT_FALSE(anyNear(middle - 20, middle + 20, markerRow - 3, markerRow + 3, QColor(255, 0, 0)))
        << "no line between the markers";
    EXPECT_TRUE(anyNear(middle - 2, middle + 2, lineRow - 2, lineRow + 2, QColor(0, 255, 0)))
        << "an ordinary channel joins its points";
}

TEST_F(PlotXTest, DraggingALimitLineTellsTheOwnerGrabbedMovedAndChangedAndDoesNotPan)
{
    ASSERT_TRUE(plot.SetLimitShown(3, TRUE));
    ASSERT_TRUE(plot.SetLimitEnabled(3, TRUE));
    ASSERT_TRUE(plot.SetLimitLine1(3, 30));
    ASSERT_TRUE(plot.SetLimitLine2(3, 75));
    // Brings the layout up to date, since the mouse positions below are worked out from the axis
    // rectangle.
    Picture();
    ASSERT_TRUE(owner.heard.empty()) << "lines the program places are not reported";

    const QRect r = AxisRect();
    const double x = r.left() + r.width() * 0.4;
    // Turns a percent into a pixel row, counted from the bottom: with a height of 400, 75 gives
    // 100 rows below the top and 60 gives 160.
    auto rowAt = [&](double percent) { return r.top() + r.height() - percent * r.height() / 100.0; };
    // The press lands two pixels beside the line, which must still grab it.
    Mouse(QEvent::MouseButtonPress, QPointF(x, rowAt(75) + 2));
    Mouse(QEvent::MouseMove, QPointF(x, rowAt(60)));
    Mouse(QEvent::MouseButtonRelease, QPointF(x, rowAt(60)));

    // One press, one move and one release give one notification each; a repeated or missing one
    // changes the count.
    ASSERT_EQ(owner.heard.size(), 3u);
    EXPECT_EQ(owner.heard[0].code, PLN_LIMITGRABBED);
    EXPECT_EQ(owner.heard[0].limit, 3);
    EXPECT_EQ(owner.heard[0].line, 2);
    EXPECT_EQ(owner.heard[1].code, PLN_LIMITMOVED);
    EXPECT_EQ(owner.heard[1].limit, 3);
    EXPECT_EQ(owner.heard[1].line, 2);
    EXPECT_NEAR(owner.heard[1].line2, 60, 0.5);
    EXPECT_EQ(owner.heard[1].line1, 30);
    EXPECT_EQ(owner.heard[2].code, PLN_LIMITCHANGED);
    EXPECT_EQ(owner.heard[2].limit, 3);
    double line1 = 0, line2 = 0;
    ASSERT_TRUE(plot.GetLimitLine1(3, line1));
    ASSERT_TRUE(plot.GetLimitLine2(3, line2));
    EXPECT_EQ(line1, 30);
    EXPECT_NEAR(line2, 60, 0.5);
    // The plot widget could take the same mouse movement as a pan of the axes. The range must
    // still be the minimum -10 and -10 + 20 = 10.
    double lower = 0, upper = 0;
    plot.Control().GetAxisRange(CPlotCtrl::LeftAxis, lower, upper);
    EXPECT_EQ(lower, -10) << "the drag moved the line, not the axes";
    EXPECT_EQ(upper, 10);

    // A limit that is hidden, or shown but not enabled, stays put.
    owner.heard.clear();
    // The record was emptied first, so anything in it at the end comes from the two drags below.
    // The first starts at 60, where the line was left, so only the missing enable can stop it.
    ASSERT_TRUE(plot.SetLimitEnabled(3, FALSE));
    Mouse(QEvent::MouseButtonPress, QPointF(x, rowAt(60)));
    Mouse(QEvent::MouseMove, QPointF(x, rowAt(40)));
    Mouse(QEvent::MouseButtonRelease, QPointF(x, rowAt(40)));
    plot.SetLimitEnabled(0, TRUE);  // enabled, but hidden
    const double column = r.left() + r.width() * 0.25;
    Mouse(QEvent::MouseButtonPress, QPointF(column, r.center().y()));
    Mouse(QEvent::MouseMove, QPointF(column + 50, r.center().y()));
    Mouse(QEvent::MouseButtonRelease, QPointF(column + 50, r.center().y()));
    EXPECT_TRUE(owner.heard.empty());
    ASSERT_TRUE(plot.GetLimitLine2(3, line2));
    EXPECT_NEAR(line2, 60, 0.5);
}

// The fixture starts without channels or annotations, so even index 0 is out of range. Calls that
// return an index answer -1, the others FALSE.
TEST_F(PlotXTest, IndexesThatDoNotExistDoNothingAndTheSpanIncrementIsAnInteger)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(plot.AddPoint(0, 1, 1), -1);
    EXPECT_FALSE(plot.SetChannelColor(0, kRed));
    EXPECT_FALSE(plot.SetChannelTitle(-1, "x"));
    EXPECT_FALSE(plot.SetChannelMarkersOnly(3));
    EXPECT_FALSE(plot.ClearChannel(0));
    EXPECT_FALSE(plot.RemoveAnnotation(0));
    EXPECT_FALSE(plot.SetAnnotationOrientation(-1, 90));
    EXPECT_EQ(plot.AddLineAnnotation(0, nan, 10, 10, kGreen), -1);
    EXPECT_EQ(plot.AddTextAnnotation(nan, 50, "Off-Line"), -1);
    EXPECT_EQ(plot.Control().GetAnnotationCount(), 0);
    // Limits run from 0 to 3; these are the nearest values outside on either side.
    for (int limit : {-1, 4}) {
        double position = 0;
        EXPECT_FALSE(plot.SetLimitShown(limit, TRUE));
        EXPECT_FALSE(plot.SetLimitEnabled(limit, TRUE));
        EXPECT_FALSE(plot.SetLimitLine1(limit, 10));
        EXPECT_FALSE(plot.GetLimitLine2(limit, position));
    }
    // Limit 0 exists, so it is the position that is refused here.
    EXPECT_FALSE(plot.SetLimitLine1(0, nan));
    EXPECT_FALSE(plot.EndUpdate()) << "no batch is open";

    // Annotations are removed by index; later ones move down.
    const int a = plot.AddLineAnnotation(0, 50, 100, 50, kGreen);
    const int offLine = plot.AddTextAnnotation(15, 85, "Off-Line");
    EXPECT_EQ(offLine, a + 1);
    // With the line gone the text moves from index a + 1 to a, which is 0 here. The next removal
    // takes it, and the one after finds nothing. An index kept by a caller is therefore stale once
    // a lower one is removed.
    EXPECT_TRUE(plot.RemoveAnnotation(a));
    EXPECT_EQ(plot.Control().GetAnnotationCount(), 1);
    EXPECT_TRUE(plot.RemoveAnnotation(0));
    EXPECT_FALSE(plot.RemoveAnnotation(0));

    struct Row {
        double span;
        int increment;
    };
    // The expected increments are a fifth of the span rounded up to a whole number: 100 gives 20,
    // 12 / 5 = 2.4 gives 3, and 0.4 / 5 = 0.08 gives 1, so the step never becomes 0.
    for (const Row& row : {Row{100, 20}, Row{5, 1}, Row{0.4, 1}, Row{12, 3}, Row{1000, 200}}) {
        plot.SetXAxisMinimum(0);
        plot.SetXAxisSpan(row.span);
        EXPECT_EQ(plot.GetXAxisSpanIncrement(), row.increment) << row.span;
    }
}

// A coarse check that graticule and trace reach the picture together, without asking where.
TEST_F(PlotXTest, AScopePictureIsNotBlank)
{
    for (int x = 2; x <= 98; x += 2)
        plot.AddLineAnnotation(x, 50.65, x, 49, kGreen);
    const int channel = plot.AddChannel();
    for (int j = 0; j < 100; ++j)
        plot.AddPoint(channel, j, 8 * std::sin(j * 0.2));
    const QImage image = Picture();
    const QRect r = AxisRect();
    // qGray weighs red, green and blue by 11, 16 and 5 over 32. The graticule's green of 128 gives
    // 64, so it just passes the limit of 60 when drawn at full strength.
    int lit = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            lit += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
    EXPECT_GT(lit, 200) << "the trace and the ticks are drawn on the dark screen";
}

}  // namespace
