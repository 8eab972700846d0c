// Status bar panes, toolbars, the caption bar, looks and accelerators.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "QtTestApp.h"
#include "platform/ui/AcceleratorTable.h"
#include "platform/ui/CaptionBarEx.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/VisualManager.h"

namespace {

// Entries 184, 134 and 282 give panes their first text. In the command entries the part after the
// line break is the short text used for tips and buttons.
constexpr StringEntry kStrings[] = {
    {184, "Motion"},
    {134, "  NOT CONNECTED  "},
    {282, "READ-ONLY      "},
    {101, "Open a project\nOpen"},
    {102, "Connect to the drive\nConnect"},
    {103, "Disconnect"},
};

// A strip of 16x15 cells, each filled with its own colour and a grey border
// (the transparent colour).
QImage Strip(int cells, QColor base)
{
    // Three cells, for example, make an image of 48x15.
    QImage image(16 * cells, 15, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    // Cell i is darkened by the factor 100 + 20 * i, so a pixel's colour tells which cell it came
    // from: cell 0 keeps the base colour and cell 1 has factor 120. The fill covers x 2 to 13 and
    // y 2 to 12 of a cell, which puts (8, 7) inside it and (0, 0) on the border.
    for (int i = 0; i < cells; ++i)
        p.fillRect(i * 16 + 2, 2, 12, 11, base.darker(100 + 20 * i));
    return image;
}

class BarsTest : public ::testing::Test {
protected:
    // The string table is shared by the whole process, so one registration serves the whole suite.
    static void SetUpTestSuite() { CResourceTable::Instance().AddStrings(kStrings); }
};

TEST_F(BarsTest, StatusPanesKeepTextTipColourAndWidthById)
{
    QMainWindow window;
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&window));
    window.setStatusBar(bar.GetStatusBar());
    // The position in this array is the pane index, so 184, 134 and 282 are panes 1, 2 and 3.
    constexpr UINT kIds[] = {ID_SEPARATOR, 184, 134, 282};
    ASSERT_TRUE(bar.SetIndicators(kIds, 4));
    window.resize(800, 200);
    window.show();

    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(134), 2);
    EXPECT_EQ(bar.CommandToIndex(999), -1);
    EXPECT_EQ(bar.GetItemID(3), 282u);
    // Initial texts and widths come from the string table.
    EXPECT_EQ(bar.GetPaneText(2), "  NOT CONNECTED  ");
    // The blanks around the text count towards the width.
    EXPECT_EQ(bar.GetPaneWidth(2), bar.TextWidth("  NOT CONNECTED  "));
    EXPECT_GT(bar.GetPaneWidth(2), bar.GetPaneWidth(1));
    EXPECT_TRUE(bar.GetPaneStyle(0) & SBPS_STRETCH);

    // The width 25 does not cap this pane: it keeps SBPS_STRETCH, and its label is expected to be
    // wider than 300 further down.
    bar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NOBORDERS | SBPS_STRETCH, 25);
    bar.SetPaneText(2, "    CONNECTED    ");
    bar.SetTipText(2, "Interface: RS232 | Drive Address: 1");
    bar.SetPaneBackgroundColor(3, RGB(0, 0xC0, 0));
    EXPECT_EQ(bar.GetPaneText(2), "    CONNECTED    ");
    EXPECT_EQ(bar.GetShownText(2), "    CONNECTED    ");
    EXPECT_EQ(bar.GetTipText(2), "Interface: RS232 | Drive Address: 1");
    EXPECT_EQ(bar.GetPaneBackgroundColor(3), RGB(0, 0xC0, 0));

    // A pane's label is named after its id, not its index, so pane 3 is found as Pane282 and the
    // separator as Pane0.
    auto* label = bar.GetStatusBar()->findChild<QLabel*>(QStringLiteral("Pane282"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 0xC0, 0));
    EXPECT_TRUE(label->autoFillBackground());
    // CLR_DEFAULT takes the pane's own colour away; the label then stops filling its background
    // and the bar shows through.
    bar.SetPaneBackgroundColor(3, CLR_DEFAULT);
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(bar.GetPaneBackgroundColor(3), CLR_DEFAULT);

    // A disabled pane shows nothing but keeps its text; re-enabled it shows it.
    bar.EnablePane(2, false);
    EXPECT_EQ(bar.GetShownText(2), "");
    EXPECT_EQ(bar.GetPaneText(2), "    CONNECTED    ");
    bar.EnablePane(2, true);
    EXPECT_EQ(bar.GetShownText(2), "    CONNECTED    ");

    // Fixed panes keep their width; the stretching pane takes the rest.
    bar.SetPaneWidth(1, 90);
    // The layout applies the new width while events run, so the labels can be measured only after
    // this.
    QApplication::processEvents();
    auto* motion = bar.GetStatusBar()->findChild<QLabel*>(QStringLiteral("Pane184"));
    auto* message = bar.GetStatusBar()->findChild<QLabel*>(QStringLiteral("Pane0"));
    // The set width is that of the text area. The label adds 3 pixels of margin and its frame on
    // both sides; with a frame of 1 that makes 90 + 6 + 2 = 98.
    EXPECT_EQ(motion->width(), 90 + 2 * 3 + 2 * motion->frameWidth());
    EXPECT_GT(message->width(), 300);
    // Out-of-range indexes are ignored.
    EXPECT_FALSE(bar.SetPaneText(9, "x"));
    // With four panes the valid indexes are 0 to 3; reading outside them yields an empty text.
    EXPECT_EQ(bar.GetPaneText(-1), "");
}

// Toolbar template 836 (Open, a separator, Connect, Disconnect) with its
// cold (blue) and hot (red) strips 9001 and 9002, and a bar 836 made for it in
// the window.
void MakeTestBar(QMainWindow& window, CToolBar& bar)
{
    // Both tables are static, so they stay valid after this function returns.
    static constexpr UINT kButtons[] = {101, ID_SEPARATOR, 102, 103};
    static constexpr ToolBarTemplate kBar{836, 16, 15, kButtons};
    CFrameResources::Instance().AddToolBar(kBar);
    // Three cells serve four entries because the separator takes none: Open gets cell 0, Connect
    // cell 1 and Disconnect cell 2.
    CResourceTable::Instance().AddImage(9001, Strip(3, Qt::blue));
    CResourceTable::Instance().AddImage(9002, Strip(3, Qt::red));
    // ASSERT macros leave the function with a plain return, which is why this helper returns void.
    ASSERT_TRUE(bar.Create(&window, 836));
    window.addToolBar(bar.GetToolBar());
}

TEST_F(BarsTest, ToolbarButtonsImagesTextsAndReset)
{
    QMainWindow window;
    CToolBar bar;
    MakeTestBar(window, bar);
    CToolBarInfo info;
    // Without its cold images a toolbar with buttons does not load.
    EXPECT_FALSE(bar.LoadToolBarEx(836, info));
    info.m_uiColdResID = 9001;
    info.m_uiHotResID = 9002;
    // The earlier refusal leaves the bar able to load once the images are named.
    ASSERT_TRUE(bar.LoadToolBarEx(836, info));
    window.show();

    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.GetItemID(1), ID_SEPARATOR);
    // Indexes count separators, so Disconnect is at 3 although it is the third button.
    EXPECT_EQ(bar.CommandToIndex(103), 3);
    // Images follow the non-separator buttons; grey is transparent, hot images
    // are the icon's active mode.
    QAction* connect = bar.GetButtonAction(2);
    const QImage normal = connect->icon().pixmap(16, 15, QIcon::Normal).toImage();
    const QImage hot = connect->icon().pixmap(16, 15, QIcon::Active).toImage();
    // Connect is entry 2 but the second real button, so it shows cell 1 with the factor 100 + 20 *
    // 1 = 120.
    EXPECT_EQ(normal.pixel(8, 7), QColor(Qt::blue).darker(120).rgb());
    EXPECT_EQ(hot.pixel(8, 7), QColor(Qt::red).darker(120).rgb());
    EXPECT_EQ(normal.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(connect->toolTip(), QStringLiteral("Connect"));

    std::vector<UINT> sent;
    // The handler receives the command id of a click or menu choice, and sent keeps them in order.
    bar.SetCommandHandler([&](UINT id) { sent.push_back(id); });
    // No text is passed, so the bar takes the short text of string 102, Connect.
    ASSERT_TRUE(bar.SetToolBarBtnText(2));
    EXPECT_TRUE(bar.IsButtonTextShown(2));
    EXPECT_FALSE(bar.IsButtonTextShown(0));
    EXPECT_EQ(bar.GetButtonText(2), "Connect");
    auto* button = qobject_cast<QToolButton*>(bar.GetToolBar()->widgetForAction(connect));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    button->click();
    EXPECT_EQ(sent, std::vector<UINT>{102});

    bar.EnableButton(2, false);
    EXPECT_FALSE(bar.IsButtonEnabled(2));
    EXPECT_FALSE(button->isEnabled());
    button->click();
    // The click on the disabled button adds nothing, so the one entry from before remains.
    EXPECT_EQ(sent.size(), 1u);

    bar.EnableCustomizeButton(TRUE, 32913, "Customize...");
    ASSERT_NE(bar.GetCustomizeButton(), nullptr);
    // The button's menu carries the customize command as its first action, and triggering it goes
    // through the same command handler.
    bar.GetCustomizeButton()->menu()->actions().front()->trigger();
    EXPECT_EQ(sent.back(), 32913u);

    ASSERT_TRUE(bar.RemoveButton(0));
    EXPECT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.CommandToIndex(101), -1);
    // Reset brings back the template's buttons, enabled and without texts, and
    // keeps the customize button last.
    ASSERT_TRUE(bar.RestoreOriginalState());
    // The customize button is not part of the count, though it is an action of the Qt toolbar, as
    // the last check shows.
    EXPECT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(101), 0);
    EXPECT_FALSE(bar.IsButtonTextShown(2));
    EXPECT_TRUE(bar.IsButtonEnabled(2));
    EXPECT_EQ(bar.GetToolBar()->widgetForAction(bar.GetToolBar()->actions().back()), bar.GetCustomizeButton());
}

// What the customization dialog does to a bar: moves and removals keep each
// button's image, text and enable state; the kept original set comes back
// with its texts; the state line goes out and back whole or not at all.
TEST_F(BarsTest, ToolbarCustomizationMovesKeepsItsOriginalAndSavesItsState)
{
    QMainWindow window;
    CToolBar bar;
    MakeTestBar(window, bar);
    CToolBarInfo info;
    // Only the cold strip is named here; the bar loads without hot images.
    info.m_uiColdResID = 9001;
    ASSERT_TRUE(bar.LoadToolBarEx(836, info));
    window.show();
    // The owner's set: Open without its neighbour separator, Connect with its
    // text, Disconnect disabled.
    ASSERT_TRUE(bar.RemoveButton(1));
    // Removing the separator has moved Connect to index 1 and Disconnect to 2, so the buttons are
    // addressed by command.
    ASSERT_TRUE(bar.SetToolBarBtnText(bar.CommandToIndex(102)));
    bar.EnableButton(bar.CommandToIndex(103), false);
    // From here on a reset returns to these three buttons, not to the four entries of template
    // 836.
    bar.KeepButtonsAsOriginal();
    EXPECT_EQ(bar.GetOriginalCommands(), (std::vector<UINT>{101, 102, 103}));
    const auto ids = [&bar] {
        std::vector<UINT> v;
        for (int i = 0; i < bar.GetCount(); ++i)
            v.push_back(bar.GetItemID(i));
        return v;
    };
    // Reads a pixel in the middle of the cell, whose colour identifies the image. The lookup goes
    // by command because indexes change as buttons move.
    const auto image = [&bar](UINT id) {
        return bar.GetButtonAction(bar.CommandToIndex(id))->icon().pixmap(16, 15).toImage().pixel(8, 7);
    };
    const QRgb connectImage = image(102);
    // The line starts with 1 for a visible bar, then lists the commands in order. A t marks a
    // button that shows its text. The disabled state of 103 leaves no mark.
    EXPECT_EQ(bar.SaveState(), "1;101 102t 103");

    ASSERT_TRUE(bar.MoveButton(1, 0));
    EXPECT_EQ(ids(), (std::vector<UINT>{102, 101, 103}));
    EXPECT_EQ(image(102), connectImage) << "a moved button keeps its image";
    EXPECT_TRUE(bar.IsButtonTextShown(0)) << "and its text";
    EXPECT_FALSE(bar.IsButtonEnabled(2)) << "a button keeps its state when others move";
    // With three buttons the last target index is 2, so 3 is refused.
    EXPECT_FALSE(bar.MoveButton(0, 3));
    // With its text off, Connect is saved without the t. Removing index 1 then drops Open, and the
    // separator goes between the two buttons left, giving 102, 0, 103.
    ASSERT_TRUE(bar.SetToolBarBtnText(0, {}, FALSE));
    ASSERT_TRUE(bar.RemoveButton(1));
    ASSERT_TRUE(bar.InsertButton(1, ID_SEPARATOR));
    EXPECT_FALSE(bar.InsertButton(0, 102)) << "a command the bar shows already";
    EXPECT_FALSE(bar.InsertButton(0, 104)) << "a command without an image on this bar";
    bar.ShowPane(FALSE);
    const std::string state = bar.SaveState();
    // The leading 0 stands for the hidden bar, and the lone 0 in the list for the separator.
    EXPECT_EQ(state, "0;102 0 103");

    // Reset: the kept set with its text; a new bar takes the state line back.
    ASSERT_TRUE(bar.RestoreOriginalState());
    EXPECT_EQ(ids(), (std::vector<UINT>{101, 102, 103}));
    EXPECT_TRUE(bar.IsButtonTextShown(1));
    // The reset has put the kept set back, so the load has to change both the order and the text
    // by itself.
    ASSERT_TRUE(bar.LoadState(state));
    EXPECT_EQ(ids(), (std::vector<UINT>{102, ID_SEPARATOR, 103}));
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_FALSE(bar.IsButtonTextShown(0));
    EXPECT_EQ(image(102), connectImage);

    // A line the bar cannot take whole changes nothing.
    std::string tooMany = "1;";
    for (int i = 0; i < 70; ++i)
        tooMany += "0 ";
    // In turn: a repeated command, one without an image, an entry that is no number, a first field
    // other than 0 or 1, a text mark on a separator, no semicolon, a doubled blank, and 70
    // separators.
    for (const std::string& bad :
         {std::string("1;102 102"), std::string("1;104"), std::string("1;101 x"), std::string("2;101"),
          std::string("1;0t"), std::string("101 102"), std::string("1;101  102"), tooMany}) {
        SCOPED_TRACE(bad.substr(0, 20));
        EXPECT_FALSE(bar.LoadState(bad));
        // Lines such as 1;101 x begin well, so the bar must check the whole line before it touches
        // a button.
        EXPECT_EQ(ids(), (std::vector<UINT>{102, ID_SEPARATOR, 103}));
        EXPECT_FALSE(bar.IsVisible());
    }
    // An empty list is a valid state: it clears the buttons, and its 1 shows the bar again.
    ASSERT_TRUE(bar.LoadState("1;"));
    EXPECT_EQ(bar.GetCount(), 0);
    EXPECT_TRUE(bar.IsVisible());
}

TEST_F(BarsTest, CaptionTextMarksBoldRunsAndAmpersands)
{
    // html leaves out the enclosing span, which the loop adds to each expected value.
    struct Case {
        const char* text;
        const char* html;
    };
    // The \b character switches bold on and off, and a run still open at the end is closed. A
    // double ampersand is a literal one, a single one vanishes, and angle brackets are escaped.
    const Case cases[] = {
        {"  Command : \bPWM && Direction\b     |", "  Command : <b>PWM &amp; Direction</b>     |"},
        {"  \bOpen a <project>", "  <b>Open a &lt;project&gt;</b>"},
        {"Sa&ve", "Save"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCaptionBarEx::TextToHtml(c.text), QStringLiteral("<span style=\"white-space:pre\">") +
                                                         QString::fromUtf8(c.html) + QStringLiteral("</span>"))
            << c.text;
    }
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    image.setPixelColor(10, 10, Qt::black);
    CResourceTable::Instance().AddImage(597, image);
    QWidget parent;
    CCaptionBarEx bar;
    ASSERT_TRUE(bar.Create(&parent, 32880));
    ASSERT_TRUE(bar.SetBitmap(597, RGB(255, 0, 255)));
    // No image is registered under 598. The refusal leaves the bitmap set before in place, as
    // HasBitmap confirms.
    EXPECT_FALSE(bar.SetBitmap(598, RGB(255, 0, 255)));
    EXPECT_TRUE(bar.HasBitmap());
    bar.SetText("Open an existing project file or connect to a drive.");
    EXPECT_EQ(bar.GetText(), "Open an existing project file or connect to a drive.");
    // The bar is at least as high as its 20 pixel bitmap.
    EXPECT_GE(bar.GetWidget()->height(), 20);
}

TEST_F(BarsTest, LooksSetPaletteAndDefaultPaneColour)
{
    CVisualManager& vm = CVisualManager::Instance();
    vm.SetLook(VisualLook::Black);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              CVisualManager::PaletteFor(VisualLook::Black).color(QPalette::Window));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // The colour follows the current look, so it is read before the switch to have something to
    // compare with.
    const COLORREF black = vm.GetStatusBarPaneColor();
    vm.SetLook(VisualLook::Standard);
    EXPECT_NE(vm.GetStatusBarPaneColor(), black);
    EXPECT_EQ(vm.GetLook(), VisualLook::Standard);
}

TEST_F(BarsTest, AcceleratorsMatchKeyAndModifiersAndReset)
{
    // F1 appears twice and differs only in the shift flag, so a lookup has to weigh the modifiers
    // as well as the key.
    static constexpr ACCEL kKeys[] = {
        {FCONTROL | FVIRTKEY, 'O', 57601}, {FALT | FVIRTKEY, 'E', 32802},         {FVIRTKEY, VK_F1, 57670},
        {FSHIFT | FVIRTKEY, VK_F1, 57669}, {FVIRTKEY | FSHIFT, VK_DELETE, 57635},
    };
    static constexpr AcceleratorTemplate kTable{128, kKeys};
    CFrameResources::Instance().AddAccelerators(kTable);
    CAcceleratorTable table;
    ASSERT_TRUE(table.LoadAccelerators(128));
    // The failed load leaves table 128 in force, as the lookups below show.
    EXPECT_FALSE(table.LoadAccelerators(129));
    EXPECT_EQ(table.Find('O', true, false, false), 57601u);
    // Modifiers must match exactly: Ctrl+Shift+O is not Ctrl+O, and 0 means no command.
    EXPECT_EQ(table.Find('O', true, true, false), 0u);
    EXPECT_EQ(table.Find(VK_F1, false, false, false), 57670u);
    EXPECT_EQ(table.Find(VK_F1, false, true, false), 57669u);
    // Windows reports keys pressed with Alt as WM_SYSKEYDOWN. Releasing the key must not run the
    // command a second time.
    EXPECT_EQ(table.Translate(WM_SYSKEYDOWN, 'E', false, false, true), 32802u);
    EXPECT_EQ(table.Translate(WM_KEYUP, 'E', false, false, true), 0u);
    // The new entries replace the whole table rather than adding to it, so Ctrl+O is gone until
    // Reset returns to the loaded template.
    table.SetEntries({{FVIRTKEY, VK_F1, 1}});
    EXPECT_EQ(table.Find(VK_F1, false, false, false), 1u);
    EXPECT_EQ(table.Find('O', true, false, false), 0u);
    table.Reset();
    EXPECT_EQ(table.Find('O', true, false, false), 57601u);
}

}  // namespace
