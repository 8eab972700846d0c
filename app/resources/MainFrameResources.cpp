/*
 * Holds the main window's menus, accelerators, toolbars and strings as constant tables, and paints
 * its button strips and icons at run time instead of loading bitmaps. RegisterMainFrameResources
 * hands the menus, keys and toolbars to CFrameResources and the strings and images to
 * CResourceTable. The command id ties the tables together: a menu item, its key, its toolbar
 * button and its tool tip carry the same number, so a changed id has to change in all of them. The
 * strips are tied to the toolbars by position, one cell per button.
 */
#include "app/resources/MainFrameResources.h"

#include "app/resources/HotKeyResources.h"
#include "app/resources/StatusPaneResources.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include "platform/ui/FrameResources.h"
#include "platform/ui/VirtualKeys.h"

namespace kv_resources {
namespace {

using namespace menu;

// The list is flat: POPUP opens a level and END closes the innermost open one, so a lost END would
// pull the following menus into the wrong level. In File, the first END closes Recent Projects and
// the second, after Exit, closes File itself. The text after a tab only shows the shortcut; the
// key itself works through kMainKeys, so the two must be changed together.
constexpr MenuItemTemplate kMainMenuItems[] = {
    POPUP("&File"),
    ITEM("&Open Project\tCtrl+O", 57601),
    SEPARATOR(),
    ITEM("&Save Project\tCtrl+S", 57603),
    ITEM("Save Project &As...", 57604),
    SEPARATOR(),
    ITEM("App&ly Changes\tCtrl+L", 1),
    ITEM("A&uto Apply\tAlt+U", 32915),
    SEPARATOR(),
    POPUP("Recent Projects"),
    ITEM("Recent File", 57616),
    END(),
    SEPARATOR(),
    ITEM("E&xit", 57665),
    END(),
    POPUP("&Drive"),
    ITEM("&Enable Drive\tAlt+E", 32802),
    ITEM("&Disable Drive\tAlt+D", 32803),
    ITEM("&Motion Ready\tAlt+G", 32860),
    ITEM("S&top Motion\tAlt+P", 32859),
    ITEM("Switch Co&nfigurations\tAlt+C", 32911),
    ITEM("Switch &Gains\tAlt+A", 32912),
    SEPARATOR(),
    ITEM("Co&nnect\tCtrl+N", 32782),
    ITEM("D&isconnect\tCtrl+D", 32783),
    SEPARATOR(),
    ITEM("&Store to Drive\tAlt+O", 32787),
    ITEM("&Restore from Drive", 32800),
    SEPARATOR(),
    ITEM("&Firmware Download", 32789),
    SEPARATOR(),
    ITEM("&About Drive", 32805),
    END(),
    POPUP("&Motion Engine"),
    ITEM("&Run\tAlt+R", 32974),
    ITEM("R&eset\tCtrl+R", 32964),
    END(),
    POPUP("&Tools"),
    ITEM("Scop&e\tCtrl+E", 32775),
    ITEM("&Multimeter\tCtrl+M", 32818),
    ITEM("Mo&tion Panel\tCtrl+T", 32961),
    END(),
    POPUP("&Settings"),
    ITEM("&Hot Key Settings", 32815),
    ITEM("&User Units\tCtrl+U", 32790),
    END(),
    POPUP("&View"),
    ITEM("&System Browser", 32842),
    ITEM("St&atus Panel", 32887),
    ITEM("Ca&ption Bar", 32879),
    SEPARATOR(),
    POPUP("&Toolbars"),
    ITEM("&Standard", 32891),
    ITEM("&Command", 32892),
    ITEM("Customize", 32913),
    END(),
    SEPARATOR(),
    POPUP("T&heme"),
    ITEM("&Classic", 32919),
    ITEM("&Blue", 32920),
    ITEM("Blac&k", 32922),
    ITEM("&Silver", 32924),
    ITEM("&Aqua", 32926),
    ITEM("Windows &7", 32928),
    END(),
    SEPARATOR(),
    END(),
    POPUP("&Window"),
    ITEM("New &Horizontal Tab Group", 32901),
    ITEM("New &Vertical Tab Group", 32902),
    ITEM("Move to &Next Tab Group", 32903),
    ITEM("Move to &Previous Tab Group", 32904),
    ITEM("Close &All Windows", 32899),
    ITEM("&Reset Window Layout", 32900),
    END(),
    POPUP("&Help"),
    ITEM("&QVX Kavelin Help...", 57670),
    ITEM("A&bout Kavelin...", 57664),
    END(),
};
constexpr MenuTemplate kMainMenu{128, kMainMenuItems};

// FVIRTKEY makes the key field a virtual-key code, so 'O' means the O key whatever the Caps Lock
// state. The Ctrl, Alt and Shift flags count only together with it.
constexpr BYTE kCtrl = FCONTROL | FVIRTKEY;
constexpr BYTE kAlt = FALT | FVIRTKEY;
constexpr BYTE kShift = FSHIFT | FVIRTKEY;
// A command may have more than one key: 57634 answers to Ctrl+C and Ctrl+Insert, 57643 to Ctrl+Z
// and Alt+Backspace. The modifier is part of the match, so Ctrl+D (32783, disconnect) and Alt+D
// (32803, disable) stay apart. Some commands, such as 32946 on Ctrl+I, have no item in the main
// menu.
constexpr ACCEL kMainKeys[] = {
    {kCtrl, 'O', 57601},    {kCtrl, 'S', 57603},          {kCtrl, 'L', 1},          {kAlt, 'U', 32915},
    {kAlt, 'E', 32802},     {kAlt, 'D', 32803},           {kAlt, 'G', 32860},       {kAlt, 'P', 32859},
    {kAlt, 'C', 32911},     {kAlt, 'A', 32912},           {kCtrl, 'N', 32782},      {kCtrl, 'D', 32783},
    {kAlt, 'O', 32787},     {kAlt, 'R', 32974},           {kCtrl, 'R', 32964},      {kCtrl, 'E', 32775},
    {kCtrl, 'M', 32818},    {kCtrl, 'T', 32961},          {kCtrl, 'U', 32790},      {kCtrl, 'I', 32946},
    {kCtrl, 'W', 32947},    {FVIRTKEY, VK_ESCAPE, 32781}, {FVIRTKEY, VK_F1, 57670}, {kCtrl, VK_F1, 32808},
    {kShift, VK_F1, 57669}, {FVIRTKEY, VK_F6, 57680},     {kShift, VK_F6, 57681},   {kCtrl, 'P', 57607},
    {kCtrl, 'C', 57634},    {kCtrl, VK_INSERT, 57634},    {kCtrl, 'X', 57635},      {kShift, VK_DELETE, 57635},
    {kCtrl, 'V', 57637},    {kShift, VK_INSERT, 57637},   {kCtrl, 'Z', 57643},      {kAlt, VK_BACK, 57643},
};
constexpr AcceleratorTemplate kMainAccel{128, kMainKeys};

// Separators take no cell in the button strip: these 12 entries hold 3 separators, which leaves
// the 9 cells passed to AddStrips. Adding, removing or moving a button shifts the glyphs of those
// after it.
constexpr UINT kStandardButtons[] = {57601, 57603, ID_SEPARATOR, 32782, 32783,        ID_SEPARATOR,
                                     32775, 32961, 32818,        32790, ID_SEPARATOR, 57670};
constexpr ToolBarTemplate kStandardBar{IDR_STANDARD_BAR, 16, 15, kStandardButtons};
constexpr UINT kConfigurationButtons[] = {1, 32915, ID_SEPARATOR, 32946, 32947, ID_SEPARATOR, 32787};
constexpr ToolBarTemplate kConfigurationBar{IDR_CONFIGURATION_BAR, 16, 15, kConfigurationButtons};
constexpr UINT kCommandButtons[] = {32802,        32803, ID_SEPARATOR, 32860,        32859,
                                    ID_SEPARATOR, 32911, 32912,        ID_SEPARATOR, 32974};
constexpr ToolBarTemplate kCommandBar{IDR_COMMAND_BAR, 16, 15, kCommandButtons};

// The ids are those of the Window menu, so both places raise the same commands.
constexpr MenuItemTemplate kTabMenuItems[] = {
    POPUP("Tabs"),
    ITEM("New &Horizontal Tab Group", 32901),
    ITEM("New &Vertical Tab Group", 32902),
    ITEM("Move to &Next Tab Group", 32903),
    ITEM("Move to &Previous Tab Group", 32904),
    END(),
};
constexpr MenuTemplate kTabMenu{IDR_TAB_MENU, kTabMenuItems};
constexpr MenuItemTemplate kTabDragMenuItems[] = {
    POPUP("Tabs"),
    ITEM("New &Horizontal Tab Group", 32901),
    ITEM("New &Vertical Tab Group", 32902),
    ITEM("Move to &Next Tab Group", 32903),
    ITEM("Move to &Previous Tab Group", 32904),
    SEPARATOR(),
    ITEM("&Cancel", 32905),
    END(),
};
constexpr MenuTemplate kTabDragMenu{IDR_TAB_DRAG_MENU, kTabDragMenuItems};

// Commands use their own id as the string id, and each toolbar button above has its entry here.
// The spaces in the status bar texts are deliberate padding: the text sets the width of its pane,
// so trimming them would narrow it.
constexpr StringEntry kStrings[] = {
    // Status bar panes: each pane's initial text and width.
    {184, "Motion"},
    {269, "OFF"},
    {278, " Bridge | Action "},
    {61447, "       DISABLED      "},
    {281, "BRIDGE DISABLED      "},
    {279, " Comm | Access "},
    {134, "  NOT CONNECTED  "},
    {282, "READ-ONLY      "},
    // Pane titles.
    {IDS_OUTLOOK_BAR, "Outlook Bar"},
    {IDS_DRIVE_STATUS, "Drive Status"},
    {IDS_CRITICAL_EVENTS, "Critical Event Activity"},
    {IDS_EVENT_COUNTERS, "Event Counters"},
    // Tool tips of the toolbar buttons: prompt, then the short text.
    {57601, "Open an existing project\nOpen"},
    {57603, "Save the project\nSave"},
    {57604, "Save the project under a new name\nSave As"},
    {1, "Apply the pending changes\nApply"},
    {32915, "Apply every change at once\nAuto Apply"},
    {32946, "Previous\nPrevious"},
    {32947, "Next\nNext"},
    {32787, "Store the settings in the drive\nStore"},
    {32782, "Connect to a drive\nConnect"},
    {32783, "Disconnect from the drive\nDisconnect"},
    {32775, "Open the scope\nScope"},
    {32961, "Show or hide the Motion Panel\nMotion Panel"},
    {32818, "Open the multimeter\nMultimeter"},
    {32790, "Open the user units\nUser Units"},
    {57670, "Help\nHelp"},
    {32802, "Enable the drive\nEnable"},
    {32803, "Disable the drive\nDisable"},
    {32860, "Make motion ready\nMotion"},
    {32859, "Stop motion\nStop"},
    {32911, "Switch configurations\nSwitch Config"},
    {32912, "Switch gains\nSwitch Gains"},
    {32974, "Run the motion engine\nOn"},
};

// A strip of `cells` 16 x 15 glyphs on the transparent grey; each toolbar
// state its own shade.
QImage ButtonStrip(int cells, int hueBase, int value, bool grey)
{
    QImage image(16 * cells, 15, QImage::Format_RGB32);
    // RGB32 carries no alpha, so this exact grey has to stand for the transparent area.
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < cells; ++i) {
        // The modulo keeps the hue within the 0 to 359 that fromHsv accepts: with base 200, cell 4
        // gives 200 + 164 = 364, hence 4. A grey strip ignores both hueBase and value.
        const QColor c = grey ? QColor(128, 128, 128) : QColor::fromHsv((hueBase + i * 41) % 360, 170, value);
        p.setBrush(c);
        p.setPen(c.darker(150));
        // Even cells get a circle and odd ones a rounded square, so that neighbours differ in
        // shape as well as hue. Cell 3 is drawn from x = 50 to 62, inside its own 48 to 63.
        if (i % 2 == 0)
            p.drawEllipse(i * 16 + 2, 2, 11, 11);
        else
            p.drawRoundedRect(i * 16 + 2, 2, 12, 11, 2, 2);
    }
    return image;
}

// Draws one icon, a disc on the magenta that marks transparency, set in by one pixel so that its
// edge is not cut off.
QImage Glyph(int width, int height, int hue)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(hue % 360, 160, 210));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, width - 2, height - 2);
    return image;
}

// The System Browser's 48 node images side by side, magenta transparent.
QImage BrowserStrip()
{
    QImage image(16 * 48, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 48; ++i) {
        // 29 shares no factor with 360, so the 48 images all get different hues. The image with
        // index i starts at x = 16 * i.
        const QColor c = QColor::fromHsv((i * 29) % 360, 150, 200);
        p.setBrush(c);
        p.setPen(c.darker(160));
        p.drawRoundedRect(i * 16 + 2, 2, 12, 12, 3, 3);
    }
    return image;
}

// Registers one toolbar's six strips. The ids are read by position, so there must be six of them
// in the order below; their numeric order means nothing.
void AddStrips(CResourceTable& table, int cells, std::initializer_list<UINT> ids, int hue)
{
    // cold, hot, disabled; large cold, large hot, large disabled
    const UINT* id = ids.begin();
    table.AddImage(id[0], ButtonStrip(cells, hue, 200, false));
    table.AddImage(id[1], ButtonStrip(cells, hue, 255, false));
    table.AddImage(id[2], ButtonStrip(cells, hue, 0, true));
    // scaled() ignores the aspect ratio by default and so gives exactly this size: 9 cells grow
    // from 144 x 15 to 288 x 30, each cell becoming 32 x 30. Its default fast mode does not blend
    // pixels, which keeps the transparent grey exact.
    table.AddImage(id[3], ButtonStrip(cells, hue, 200, false).scaled(32 * cells, 30));
    table.AddImage(id[4], ButtonStrip(cells, hue, 255, false).scaled(32 * cells, 30));
    table.AddImage(id[5], ButtonStrip(cells, hue, 0, true).scaled(32 * cells, 30));
}

}  // namespace

// Like the accessors below, this returns a table with static storage, so the reference stays valid
// for the whole run and does not depend on registration.
const MenuTemplate& MainMenuTemplate()
{
    return kMainMenu;
}
const AcceleratorTemplate& MainAcceleratorTemplate()
{
    return kMainAccel;
}
const ToolBarTemplate& StandardBarTemplate()
{
    return kStandardBar;
}
const ToolBarTemplate& ConfigurationBarTemplate()
{
    return kConfigurationBar;
}
const ToolBarTemplate& CommandBarTemplate()
{
    return kCommandBar;
}
const MenuTemplate& TabMenuTemplate()
{
    return kTabMenu;
}
const MenuTemplate& TabDragMenuTemplate()
{
    return kTabDragMenu;
}
std::span<const StringEntry> MainFrameStrings()
{
    return kStrings;
}

// Has no guard of its own, so each call passes everything on again. It also brings in the hot key
// and status pane resources at the end.
void RegisterMainFrameResources()
{
    CFrameResources& frames = CFrameResources::Instance();
    frames.AddMenu(kMainMenu);
    frames.AddAccelerators(kMainAccel);
    frames.AddToolBar(kStandardBar);
    frames.AddToolBar(kConfigurationBar);
    frames.AddToolBar(kCommandBar);
    frames.AddMenu(kTabMenu);
    frames.AddMenu(kTabDragMenu);
    CResourceTable& table = CResourceTable::Instance();
    table.AddStrings(kStrings);
    // The cell counts 9, 5 and 7 are the buttons without separators of the standard, configuration
    // and command bars, and must follow any change to those arrays.
    AddStrips(table, 9, {823, 827, 826, 821, 820, 819}, 200);
    AddStrips(table, 5, {1022, 1026, 1024, 1023, 1027, 1025}, 100);
    AddStrips(table, 7, {1028, 1032, 1030, 1029, 1033, 1031}, 0);
    table.AddImage(IDB_SYSTEM_BROWSER, BrowserStrip());
    table.AddImage(IDB_CAPTION, Glyph(16, 16, 210));
    table.AddImage(IDI_DRIVE_STATUS, Glyph(16, 16, 120));
    table.AddImage(IDI_CRITICAL_EVENTS, Glyph(16, 16, 0));
    table.AddImage(IDI_EVENT_COUNTERS, Glyph(16, 16, 40));
    table.AddImage(IDI_HELP_BROWSER, Glyph(16, 16, 240));
    RegisterHotKeyResources();
    RegisterStatusPaneResources();
}

}  // namespace kv_resources
