// The seven-segment display and the plot control on real widgets.

#include <QImage>
#include <QLCDNumber>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <qcustomplot.h>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/PlotCtrl.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/SevenSegmentDisplay.h"
#include "platform/ui/Static.h"

namespace {

// Runs each test inside a real, activated dialog that the fixture builds from a one-label
// template, then compares what a control reports with what its Qt widget holds or paints. Painting
// is judged by pixels, grabbed from the widget or read back from an exported picture. Controls
// that a test makes with Create are children of the shared dialog, and the test destroys them
// before the fixture takes the dialog down.
constexpr DlgControl kMeterControls[] = {
    dlg::LTEXT("Value", 1000, 7, 7, 60, 8),
};
constexpr DlgTemplate kMeterTemplate{541, "Meter",       0, 0, 300, 200, WS_POPUP | WS_CAPTION, "MS Shell Dlg",
                                     8,   kMeterControls};

class DisplayTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so the tests use dlg without
        // checking it again.
        ASSERT_TRUE(dlg.CreateIndirect(kMeterTemplate));
        ASSERT_TRUE(ActivateWindow(dlg.GetWidget()));
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    CDialog dlg;
};

// Pixels of a grab that differ from its most common colour.
int MarkedPixels(const QImage& image)
{
    // The background is whatever colour the pixel at 2,2 has, so that spot must be free of drawing
    // and the image at least 3 by 3 pixels.
    const QRgb background = image.pixel(2, 2);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background ? 1 : 0;
    }
    return n;
}

// A label that paints itself: a blue field with a yellow bar.
class CBluePanel : public CStatic {
    DECLARE_MESSAGE_MAP()
public:
    int paints = 0;

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(r, RGB(0, 0, 200));
        // Drawn after the blue field so that it stays on top. It covers rows 0 to 3, which is why
        // the test finds yellow at row 1 and blue near the bottom.
        dc.FillSolidRect(CRect(0, 0, r.Width(), 4), RGB(255, 255, 0));
    }
};

BEGIN_MESSAGE_MAP(CBluePanel, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(DisplayTest, WindowWithOnPaintDrawsItselfInsteadOfTheWidget)
{
    CBluePanel panel;
    ASSERT_TRUE(panel.SubclassDlgItem(1000, &dlg));
    // grab() renders the widget at once, so OnPaint has run by the next line without an event
    // loop.
    const QImage grab = panel.GetWidget()->grab().toImage();
    EXPECT_GT(panel.paints, 0);
    EXPECT_EQ(grab.pixelColor(grab.width() / 2, grab.height() - 2), QColor(0, 0, 200));
    EXPECT_EQ(grab.pixelColor(grab.width() / 2, 1), QColor(255, 255, 0));
    // Outside a paint the device context draws nothing.
    CPaintDC outside(&panel);
    EXPECT_EQ(outside.GetPainter(), nullptr);
    EXPECT_FALSE(outside.LineTo(3, 3));
    // The label of the same kind without a handler draws its text as before.
    CStatic plain;
    ASSERT_TRUE(plain.Create("Text", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 60, 20), &dlg, 1001));
    const QImage text = plain.GetWidget()->grab().toImage();
    EXPECT_NE(text.pixelColor(text.width() / 2, text.height() - 2), QColor(0, 0, 200));
    plain.DestroyWindow();
}

TEST_F(DisplayTest, WindowsTakeTheFontTheyAreGiven)
{
    CWnd* label = dlg.GetDlgItem(1000);
    ASSERT_NE(label, nullptr);
    const QFont before = label->GetWidget()->font();
    CFont big;
    // The size is in tenths of a point: 240 gives the 24.0 points checked below.
    ASSERT_TRUE(big.CreatePointFont(240, "DejaVu Sans"));
    label->SetFont(&big);
    EXPECT_EQ(label->GetFont(), &big);
    EXPECT_EQ(label->GetWidget()->font().pointSizeF(), 24.0);
    label->SetFont(nullptr);
    EXPECT_EQ(label->GetFont(), nullptr);
    EXPECT_EQ(label->GetWidget()->font().pointSizeF(), before.pointSizeF()) << "the dialog's font again";
}

TEST_F(DisplayTest, SevenSegmentDisplayShowsTheValueWithItsDigitsAndDecimals)
{
    CSevenSegmentDisplay display;
    ASSERT_TRUE(display.Create(WS_VISIBLE, CRect(10, 30, 210, 98), &dlg, 2768));
    display.SetDigits(6, 3);
    display.SetShowSign(TRUE);
    // Seven places (the sign and six digits) and the point; every place a dash
    // when the value does not fit.
    struct Case {
        double value;
        const char* text;
    };
    // -0.0001 rounds to zero and loses its sign. 999.9994 rounds down to 999.999 and still fits,
    // while 1000.0 needs a fourth digit before the point. NAN counts as a value that does not fit.
    const Case cases[] = {
        {12.3456, "  12.346"}, {-0.5, "  -0.500"}, {-0.0001, "   0.000"},   {999.9994, " 999.999"},
        {1000.0, "----.---"},  {NAN, "----.---"},  {-999.9994, "-999.999"}, {123456.0, "----.---"},
    };
    for (const Case& c : cases) {
        display.SetDisplayValue(c.value);
        EXPECT_EQ(display.GetDisplayText(), c.text) << c.value;
        // The expected text itself tells whether the case overflows: only a row of dashes has one
        // at index 1. "-999.999" has none after index 0, and "  -0.500" has its first at index 2,
        // so both count as fitting.
        EXPECT_EQ(display.IsOverflow(), std::string(c.text).find('-', 1) == 1) << c.value;
    }
    display.SetDisplayValue(12.3456);
    // The LCD widget holds the rounded number, not the 12.3456 that was set. Its seven places
    // include the sign but not the point.
    EXPECT_DOUBLE_EQ(display.Display()->value(), 12.346);
    EXPECT_EQ(display.Display()->digitCount(), 7);
    // The grab shows lit segments on the background.
    const QImage grab = display.GetWidget()->grab().toImage();
    EXPECT_GT(MarkedPixels(grab), 200);
    // Without the sign place a negative value does not fit.
    display.SetShowSign(FALSE);
    display.SetDisplayValue(-1.0);
    EXPECT_TRUE(display.IsOverflow());
    display.DestroyWindow();
}

TEST_F(DisplayTest, PlotAppendsBlocksReadsCursorsAndExportsAPicture)
{
    CPlotCtrl plot;
    ASSERT_TRUE(plot.Create(WS_VISIBLE, CRect(0, 0, 480, 300), &dlg, 3001));
    const int speed = plot.AddTrace("Speed", RGB(200, 0, 0));
    const int current = plot.AddTrace("Current", RGB(0, 120, 0), CPlotCtrl::RightAxis);
    ASSERT_EQ(speed, 0);
    ASSERT_EQ(current, 1);
    plot.SetTraceCapacity(current, 150);

    // Three blocks of 100 samples each, 1 ms apart.
    for (int b = 0; b < 3; ++b) {
        // Sample 50 of block 1 has time 0.150, speed 1.5 and current 2. The speed is a ramp of ten
        // times the time, the current a step that rises by one with each block.
        std::vector<double> t(100), s(100), c(100);
        for (int i = 0; i < 100; ++i) {
            t[i] = (b * 100 + i) * 0.001;
            s[i] = 10.0 * t[i];
            c[i] = b + 1;
        }
        ASSERT_TRUE(plot.AppendSamples(speed, t.data(), s.data(), t.size()));
        ASSERT_TRUE(plot.AppendSamples(current, t.data(), c.data(), t.size()));
    }
    EXPECT_EQ(plot.GetSampleCount(speed), 300u);
    // Of its 300 samples the current trace keeps times 0.150 to 0.299, with values 2 and 3 only.
    // The failed lookup at 0.01 and the right axis range of 2 to 3 further down both follow from
    // this.
    EXPECT_EQ(plot.GetSampleCount(current), 150u) << "the capacity keeps the newest samples";
    // Refused blocks change nothing.
    const double back[] = {0.1};
    const double nanTime[] = {NAN};
    const double v[] = {1.0};
    EXPECT_FALSE(plot.AppendSamples(speed, back, v, 1));
    EXPECT_FALSE(plot.AppendSamples(speed, nanTime, v, 1));
    EXPECT_FALSE(plot.AppendSamples(speed, back, v, 0));
    EXPECT_FALSE(plot.AppendSamples(7, back, v, 1));
    EXPECT_EQ(plot.GetSampleCount(speed), 300u);

    double value = 0;
    // 0.1505 lies halfway between the samples at 0.150 and 0.151, whose values are 1.5 and 1.51,
    // so 1.505 proves linear interpolation.
    ASSERT_TRUE(plot.GetValueAt(speed, 0.1505, value));
    EXPECT_NEAR(value, 1.505, 1e-9);
    EXPECT_FALSE(plot.GetValueAt(current, 0.01, value)) << "dropped samples are gone";

    plot.AutoScale();
    double lo = 0, hi = 0;
    plot.GetTimeRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 0.299);
    plot.GetAxisRange(CPlotCtrl::RightAxis, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 2.0);
    EXPECT_DOUBLE_EQ(hi, 3.0);

    // X1 stands on the oldest current sample still kept; further left the trace has no value to
    // read. X2 falls in the last block, hence "2 -> 3".
    plot.ShowCursor(CPlotCtrl::CursorX1, TRUE, 0.15);
    plot.ShowCursor(CPlotCtrl::CursorX2, TRUE, 0.25);
    plot.ShowCursor(CPlotCtrl::CursorY1, TRUE, 1.0);
    EXPECT_EQ(plot.GetCursorReadout(), (std::vector<std::string>{"X1 = 0.15 s, X2 = 0.25 s, dX = 0.1 s",
                                                                 "Speed: 1.5 -> 2.5", "Current: 2 -> 3", "Y1 = 1"}));

    // The wheel zooms the time axis around the mouse.
    plot.GetTimeRange(lo, hi);
    const double before = hi - lo;
    QWidget* w = plot.GetWidget();
    // An angle delta of 120 is one wheel notch away from the user, which must shorten the visible
    // time span.
    QWheelEvent wheel(QPointF(240, 150), w->mapToGlobal(QPointF(240, 150)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
    plot.GetTimeRange(lo, hi);
    EXPECT_LT(hi - lo, before);

    plot.ShowGrid(TRUE);
    plot.ShowLegend(TRUE);
    EXPECT_GE(plot.RedrawNow(), 0.0);
    // The directory and the picture in it are deleted when dir goes out of scope, so the file is
    // read back within this test.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("plot.png")).toStdString();
    ASSERT_TRUE(plot.ExportPng(path, 480, 300));
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(480, 300));
    // Red samples of the speed trace are in the picture.
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits are wider than the trace's exact 200,0,0, so line pixels slightly blended
            // with the background still count.
            red += (c.red() > 150 && c.green() < 80 && c.blue() < 80) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_FALSE(plot.ExportPng(""));
    plot.DestroyWindow();
}

}  // namespace
