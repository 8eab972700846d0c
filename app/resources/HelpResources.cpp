// The help topics' page names and the help bar's toolbar and images. The
// images are drawn, like the program's other pictures.

#include "app/resources/HelpResources.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "platform/ui/FrameResources.h"

namespace kv_resources {

namespace {

// One table from topic to page name.
constexpr StringEntry kTopicPages[] = {
    {687, "EventTroubleShooting.htm"},
    {688, "CommandToolbar.htm"},
    {689, "Toolbars.htm"},
    {690, "StatusBar.htm"},
    {691, "afxc97se.htm"},
    {692, "Disconnect.htm"},
    {693, "StoreToDrive.htm"},
    {694, "RestoreFromDrive.htm"},
    {695, "afxc6pyd.htm"},
    {696, "OpenProject.htm"},
    {697, "SaveProject.htm"},
    {698, "SaveProjectAs.htm"},
    {699, "Exit.htm"},
    {700, "Scope.htm"},
    {701, "Filters.htm"},
    {703, "WaveformGenerator.htm"},
    {704, "HotKeySettings.htm"},
    {705, "DriveSettings.htm"},
    {707, "StatusPanel.htm"},
    {709, "CaptionBar.htm"},
    {710, "TabGroups.htm"},
    {712, "Drive.htm"},
    {713, "CloseAllWindows.htm"},
    {714, "ResetWindowLayout.htm"},
    {715, "KavelinHelp.htm"},
    {718, "AboutKavelin.htm"},
    {719, "SystemBrowser.htm"},
    {720, "MotorData.htm"},
    {722, "AuxFeedback.htm"},
    {723, "UserUnits.htm"},
    {724, "InputOutputs.htm"},
    {726, "hostsettings.htm"},
    {728, "DriveConfiguration.htm"},
    {730, "Events.htm"},
    {733, "Configuration.htm"},
    {735, "Home.htm"},
    {736, "Sequences.htm"},
    {737, "Steps.htm"},
    {738, "DriveParameterConfiguration.htm"},
    {739, "TuningAndCommutation.htm"},
    {740, "CurrentLoopTuning.htm"},
    {741, "Commutation.htm"},
    {742, "AutoComm.htm"},
    {743, "ManualCommutation.htm"},
    {744, "VelocityLoopTuning.htm"},
    {745, "PositionLoopTuning.htm"},
    {746, "CommandInputAndScaling.htm"},
    {747, "CommandLimiter.htm"},
    {748, "CommandSource.htm"},
    {749, "SignalDefinitions.htm"},
    {751, "MotorParameters.htm"},
    {752, "LoopFeedback.htm"},
    {753, "PhaseDetect.htm"},
    {759, "BasicEvents.htm"},
    {760, "AdvancedEvents.htm"},
    {764, "AnalogInputs.htm"},
    {765, "AnalogOutputs.htm"},
    {766, "DigitalInputs.htm"},
    {767, "DigitalOutputs.htm"},
    {768, "PowerUp.htm"},
    {770, "CurrentTuning.htm"},
    {771, "MultiMeter.htm"},
    {773, "CurrentLimits.htm"},
    {774, "VelocityLimits.htm"},
    {775, "PositionLimits.htm"},
    {776, "VoltageLimits.htm"},
    {777, "StopLimits.htm"},
    {778, "TemperatureLimits.htm"},
    {779, "EncoderOutput.htm"},
    {780, "Tuning.htm"},
    {781, "NetworkSettings.htm"},
    {783, "BaseMotion.htm"},
    {784, "MotionEngine.htm"},
    {786, "pdo_RPDOCAN.htm"},
    {787, "pdo_TPDOCAN.htm"},
    {788, "pdo_TPDOEvents.htm"},
    {789, "pdo_PDOEC.htm"},
    {792, "MotionEngineSettings.htm"},
    {793, "AdvancedSettings.htm"},
    {794, "AboutDrive.htm"},
    {795, "MotionPanel.htm"},
    {796, "PreviousView.htm"},
    {797, "NextView.htm"},
    {798, "Theme.htm"},
    {799, "ApplyChanges.htm"},
    {800, "AutoApply.htm"},
    {802, "ProgrammableLimitSwitch.htm"},
    {803, "ExtendedIO.htm"},
    {840, "GainSet.htm"},
    {859, "Jogs.htm"},
    {860, "Indexes.htm"},
};

// The text before the newline is the long prompt, the text after it the short tip. The ids are the
// button commands, which ties each text to its button.
constexpr StringEntry kToolTips[] = {
    {ID_HELP_BACK, "Return to the page shown before this page.\nBack to page"},
    {ID_HELP_FORWARD, "Return to the page shown after this page.\nForward to page"},
};

// The position in this array selects the button's image: Back is image 0 and Forward image 1, as
// ArrowStrip draws them.
constexpr UINT kHelpButtons[] = {ID_HELP_BACK, ID_HELP_FORWARD};
constexpr ToolBarTemplate kHelpToolBar{IDR_HELP_TOOLBAR, 16, 15, kHelpButtons};

const QColor kMagenta(255, 0, 255);
// The toolbar's transparent colour (the tree's images use magenta).
const QColor kToolBarGrey(192, 192, 192);

// Two arrows (back, forward) side by side in one colour.
QImage ArrowStrip(const QColor& colour)
{
    // The size is two cells of 16 by 15 pixels and has to agree with the cell size in
    // kHelpToolBar.
    QImage image(32, 15, QImage::Format_RGB32);
    image.fill(kToolBarGrey);
    QPainter p(&image);
    // The softened edges blend into the toolbar grey that fills the background, so the slanted
    // sides look smooth on the bar.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(2, 7.5), QPointF(9, 1), QPointF(9, 5), QPointF(14, 5), QPointF(14, 10),
                             QPointF(9, 10), QPointF(9, 14)}));
    // This is the first arrow mirrored about x = 16: each x becomes 32 - x, so the tip moves from
    // 2 to 30 and the end of the shaft from 14 to 18.
    p.drawPolygon(QPolygonF({QPointF(30, 7.5), QPointF(23, 1), QPointF(23, 5), QPointF(18, 5), QPointF(18, 10),
                             QPointF(23, 10), QPointF(23, 14)}));
    return image;
}

// The article tree's four images: a page, a closed book, a selected page and
// an open book.
QImage TreeStrip()
{
    // Four cells of 16 pixels. The painter keeps antialiasing off, so the magenta around the
    // shapes stays exact and can be masked out completely.
    QImage image(64, 16, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter p(&image);
    const QColor page(250, 250, 250);
    const QColor book(40, 90, 160);
    // The index holds two facts: odd images are books, and images from 2 on are the selected
    // state. Image 1 is thus a closed book, 2 a selected page and 3 an open book. The selected
    // image lies two places after the plain one, and code that picks images by number depends on
    // this order.
    for (int i = 0; i < 4; ++i) {
        const int x = i * 16;
        const bool heading = i % 2 == 1;
        const bool selected = i >= 2;
        p.setPen(QColor(60, 60, 60));
        p.setBrush(heading ? book : page);
        p.drawRect(x + 3, 1, 10, 13);
        if (!heading) {
            p.setPen(selected ? QColor(24, 74, 140) : QColor(150, 150, 150));
            // Draws three text lines, at y = 4, 7 and 10. The next value, 13, is past the limit
            // and would touch the lower edge of the page.
            for (int line = 4; line <= 11; line += 3)
                p.drawLine(x + 5, line, x + 11, line);
        } else if (selected) {
            p.setPen(Qt::white);
            // The white line at x + 8 is the middle of the cover, which spans x + 3 to x + 13. It
            // parts the book into two halves, so it reads as open.
            p.drawLine(x + 8, 2, x + 8, 13);
        }
    }
    return image;
}

}  // namespace

// The span points at the constant table, so it stays valid for the whole run and nothing has to be
// freed. The ids ascend but have gaps (702 and 706, for instance), so search for an id and don't
// use it as an offset.
std::span<const StringEntry> HelpTopicPages()
{
    return kTopicPages;
}

const ToolBarTemplate& HelpToolBarTemplate()
{
    return kHelpToolBar;
}

void RegisterHelpResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // A topic id doubles as a string id in the program's one string table. A new topic therefore
    // needs a number that no other string uses.
    table.AddStrings(kTopicPages);
    table.AddStrings(kToolTips);
    table.AddImage(IDB_HELP_TREE, TreeStrip());
    // The three button states share one shape and differ in colour alone: dark blue for normal,
    // bright blue for hot and grey for disabled.
    table.AddImage(IDB_HELP_TOOLBAR, ArrowStrip(QColor(24, 74, 140)));
    table.AddImage(IDB_HELP_TOOLBAR_HOT, ArrowStrip(QColor(40, 140, 220)));
    table.AddImage(IDB_HELP_TOOLBAR_DISABLED, ArrowStrip(QColor(160, 160, 160)));
    CFrameResources::Instance().AddToolBar(kHelpToolBar);
}

}  // namespace kv_resources
