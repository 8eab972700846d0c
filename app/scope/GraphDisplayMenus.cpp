// The oscilloscope window's signal menus (quick and advanced, by the
// drive's motor type and options) and what they do: adding a channel,
// changing its signal and removing it; the channel list's selection; the
// conversion of a channel's value to the drive's units.

#include <stdexcept>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopeSettingsPage.h"
#include "app/scope/SignalMenus.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

constexpr uint32_t kTriggerTypeCode = 0x80000000;
constexpr uint32_t kTraceLengthCode = 0x80000007;
constexpr LONG kMotorTypeCode = 0x2D0004;

// Turns a one-bit category into its bit number, which is the slot in m_submenus: 0x1 gives 0,
// 0x100 gives 8 and 0x8000 gives 15. Zero, a value with several bits set, or a bit above the
// sixteenth gives -1.
int CategoryIndex(uint32_t category)
{
    for (int i = 0; i < 16; ++i)
        if (category == (1u << i))
            return i;
    return -1;
}

}  // namespace

// Asks the drive on each call and keeps nothing, so the answer follows the connected drive. A
// failed read throws instead of returning 0, which BuildSignalMenus would take for a real motor
// type.
int32_t CGraphDisplay::MotorType()
{
    LONG type = 0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(Server().GetParameterValueInt(kMotorTypeCode, &type, &error), IID_IPellix);
    return type;
}

void CGraphDisplay::DestroySignalMenus()
{
    m_advanced.reset();
    m_quick.reset();
    // The submenu pointers are cleared together with the menus they hang from, so that
    // InsertSignalMenuItems can't append to a submenu of an earlier build.
    m_submenus.fill(nullptr);
}

// Creates the popup for one category and records it in m_submenus, where InsertSignalMenuItems
// later finds it. The category must be a single bit among the lowest sixteen, because the result
// of CategoryIndex is used as an index without a test for -1.
CMenu* CGraphDisplay::NewSubmenu(uint32_t category)
{
    auto* menu = new CMenu;
    menu->CreatePopupMenu();
    m_submenus[static_cast<std::size_t>(CategoryIndex(category))] = menu;
    return menu;
}

// Both menus are built in locals and handed to the members only near the end. If a query to the
// drive throws halfway, m_advanced and m_quick stay null after DestroySignalMenus, and
// OpenSignalMenu then does nothing.
void CGraphDisplay::BuildSignalMenus()
{
    DestroySignalMenus();
    auto advanced = std::make_unique<CMenu>();
    auto quick = std::make_unique<CMenu>();
    advanced->CreatePopupMenu();
    quick->CreatePopupMenu();
    m_interfaceInputs = false;
    auto available = [&](LONG code) {
        LONG result = 0;
        qvx::com::ThrowIfFailed(Server().IsAvailable(code, &result), IID_IPellix);
        return result != 0;
    };
    // Inserted by position: a position past the end appends.
    auto insert = [&](UINT position, uint32_t category, const char* text) {
        advanced->InsertMenu(position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(NewSubmenu(category)),
                             text);
    };
    if (available(0x340003))
        m_interfaceInputs = true;
    // The order of the insert calls decides the order of the menu, since a later insert at a used
    // position pushes the entries from there down. For motor type 0 with no options, Feedback and
    // Capture start at 7 and 8; Torque at 7 and Drive at 8 then move them to 9 and 10.
    insert(0, 0x1, "Current");
    insert(1, 0x2, "Velocity");
    insert(2, 0x4, "Position");
    insert(3, 0x8, "Commutation");
    insert(4, 0x10, "Voltage");
    insert(5, 0x20, "Command Limiter");
    insert(6, 0x40, "Temperatures");
    insert(7, 0x2000, "Feedback");
    insert(8, 0x4000, "Capture");
    const int32_t motorType = MotorType();
    // Types 0, 1, 2 and 4 get the category 0x100 as "Torque", types 3 and 5 get the same category
    // as "Force". With another type the submenu isn't made, and the signals of that category are
    // left out of the advanced menu.
    if ((motorType >= 0 && motorType < 3) || motorType == 4)
        insert(7, 0x100, "Torque");
    else if (motorType == 3 || motorType == 5)
        insert(7, 0x100, "Force");
    insert(8, 0x200, "Drive");
    if (m_interfaceInputs)
        insert(9, 0x400, "Interface Input Value");
    if (IsEngineeringMode())
        insert(10, 0x80, "Test");
    if (available(0x540000))
        insert(11, 0x800, "DeadBand");
    if (available(0x580000))
        insert(12, 0x1000, "PWM Input");
    if (available(0x7B0000))
        insert(13, 0x8000, "PLS");
    // This entry carries a command and not a signal id: OnCommand answers it by switching
    // m_menuStyle to the quick menu.
    advanced->InsertMenu(15, MF_BYPOSITION | MF_STRING, kBasicMenuCommand, "Basic Menu...");
    m_advanced = std::move(advanced);
    m_quick = std::move(quick);
    // The items can go in only now: InsertSignalMenuItems needs the submenus created above, and
    // BuildQuickSignalMenu needs m_quick to be set.
    InsertSignalMenuItems();
    BuildQuickSignalMenu();
}

// Appends each available signal that isn't hidden to the submenu of its category. The table's key
// serves as the menu command, so OnCommand can pass the command it receives straight to AddSignal
// or ChangeSignal as a signal id.
void CGraphDisplay::InsertSignalMenuItems()
{
    for (const auto& [id, signal] : ScopeSignalTable()) {
        if (!signal.available || signal.hidden)
            continue;
        const int index = CategoryIndex(signal.category);
        // An empty slot means that the category was not offered for this drive, for instance
        // "Test" outside engineering mode, so its signals are passed over.
        if (index < 0 || m_submenus[static_cast<std::size_t>(index)] == nullptr)
            continue;
        m_submenus[static_cast<std::size_t>(index)]->AppendMenu(MF_STRING, static_cast<UINT_PTR>(id), signal.name);
    }
}

void CGraphDisplay::BuildQuickSignalMenu()
{
    if (m_quick)
        kv_scope::FillQuickSignalMenu(*m_quick, kAdvancedMenuCommand);
}

// Sets the check in both menus, so that the signal shows as plotted whichever style is opened
// next. An id that is not in the signal table is ignored, and so is a menu that hasn't been built
// yet.
void CGraphDisplay::CheckSignalMenuItem(int id)
{
    if (ScopeSignalTable().count(id) == 0)
        return;
    for (CMenu* menu : {m_advanced.get(), m_quick.get()})
        if (menu != nullptr)
            menu->CheckMenuItem(static_cast<UINT>(id), MF_BYCOMMAND | MF_CHECKED);
}

void CGraphDisplay::UncheckSignalMenuItem(int id)
{
    if (ScopeSignalTable().count(id) == 0)
        return;
    for (CMenu* menu : {m_advanced.get(), m_quick.get()})
        if (menu != nullptr)
            menu->CheckMenuItem(static_cast<UINT>(id), MF_BYCOMMAND | MF_UNCHECKED);
}

// Style 1 opens the quick menu, any other value the advanced one. The position comes from
// m_buttonRect, so the caller must have stored the rectangle of its button first.
void CGraphDisplay::OpenSignalMenu()
{
    CMenu* menu = m_menuStyle == 1 ? m_quick.get() : m_advanced.get();
    if (menu == nullptr)
        return;
    kv_scope::TrackCentredPopupMenu(*menu, m_buttonRect, *this);
}

void CGraphDisplay::OnAddSignalButton()
{
    m_add.GetWindowRect(&m_buttonRect);
    // The owner must be set before the menu opens, because OnCommand reads it to tell an addition
    // from a change. Resetting it afterwards means that a menu closed without a choice leaves no
    // owner behind.
    m_menuOwner = IDC_SCOPE_ADD_SIGNAL;
    OpenSignalMenu();
    m_menuOwner = 0;
}

void CGraphDisplay::OnChangeSignalButton()
{
    m_change.GetWindowRect(&m_buttonRect);
    m_menuOwner = IDC_SCOPE_CHANGE_SIGNAL;
    OpenSignalMenu();
    m_menuOwner = 0;
}

BOOL CGraphDisplay::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam marks a notification from a control, not a menu command, so its id must not
    // be taken for a signal id.
    if (lParam != 0)
        return CQVXFormView::OnCommand(wParam, lParam);
    const UINT command = LOWORD(wParam);
    if (command == kAdvancedMenuCommand || command == kBasicMenuCommand) {
        m_menuStyle = command == kAdvancedMenuCommand ? 0 : 1;
        // While a button still owns the menu, the other style opens at once. The owner stays set,
        // so a signal picked there goes to the same button as before.
        if (m_menuOwner != 0)
            OpenSignalMenu();
        return CQVXFormView::OnCommand(wParam, lParam);
    }
    // A signal's command acts only for the button whose menu is open.
    if (m_menuOwner == IDC_SCOPE_ADD_SIGNAL) {
        // The owner is cleared before the work starts, so that another command arriving during
        // AddSignal isn't taken as a second addition.
        m_menuOwner = 0;
        Guarded("Scope", [&] { AddSignal(static_cast<int>(command)); });
        return TRUE;
    }
    if (m_menuOwner == IDC_SCOPE_CHANGE_SIGNAL) {
        m_menuOwner = 0;
        Guarded("Scope", [&] { ChangeSignal(static_cast<int>(command)); });
        return TRUE;
    }
    // A signal's command without an owning button is swallowed here: it is reported as handled but
    // changes nothing.
    if (ScopeSignalTable().count(static_cast<int32_t>(command)) != 0)
        return TRUE;
    return CQVXFormView::OnCommand(wParam, lParam);
}

// Ends the pause that OnRemoveSignalButton, RebuildChannels or ApplyPreset may have left. It does
// nothing while the capture runs; offline, the capture stays paused but the change and remove
// buttons are enabled again.
void CGraphDisplay::ResumeAfterAdding()
{
    if (!m_capture->Paused())
        return;
    m_capture->ApplyTriggerMode();
    if (!m_capture->Offline())
        m_capture->Resume();
    EnableChannelButtons(true);
}

// Adds the signal chosen in the menu. An id missing from the table, or a channel the list refuses,
// ends it without a message. A signal that is already plotted is only selected, so its menu check
// and the drive's channels stay as they are.
void CGraphDisplay::AddSignal(int id)
{
    ScopeSignalMap& table = ScopeSignalTable();
    const auto found = table.find(id);
    if (found == table.end())
        return;
    const ChannelResult added = m_list.AddChannel(*found);
    if (added.channel == nullptr)
        return;
    if (added.alreadyPlotted) {
        SelectChannel(added.channel);
        return;
    }
    ShowAddedChannel(id, *added.channel);
}

// The steps after a channel has entered m_list, shared by AddSignal and ApplyPreset. The
// measurement page and the drive learn of the channel first, then it is selected and checked in
// the menus. Resuming comes last, so that a paused capture starts with the channels and settings
// already sent.
void CGraphDisplay::ShowAddedChannel(int id, ScopeChannel& channel)
{
    if (m_page)
        m_page->AddMeasureChannel(ScopeChannelLabel(channel.labelNumber));
    m_capture->ApplyChannelsToDrive();
    m_capture->ResendScopeSettings();
    if (m_page)
        m_page->ApplyTriggerSource();
    UpdateTriggerLevelDisplay();
    SelectChannel(&channel);
    CheckSignalMenuItem(id);
    if (!m_list.CanAddChannel())
        m_add.EnableWindow(FALSE);
    ResumeAfterAdding();
}

// Puts another signal in the selected channel's place. The new signal's table entry borrows the
// number, position, colour and label of the old channel before the list replaces it, so the trace
// keeps its row and colour. When the replacement doesn't happen, restore() gives the entry its own
// values back.
void CGraphDisplay::ChangeSignal(int id)
{
    ScopeSignalMap& table = ScopeSignalTable();
    const auto found = table.find(id);
    // The row and the pointer must name the same channel. With no channel selected, m_selected
    // points to m_emptyChannel, which differs from what the list returns, and nothing is changed.
    if (found == table.end() || m_list.GetChannelAt(m_selectedIndex) != m_selected)
        return;
    ScopeChannel& entry = found->second;
    const int32_t keptNumber = entry.number;
    const int32_t keptPosition = entry.position;
    const COLORREF keptColour = entry.colour;
    const uint8_t keptLabel = entry.labelNumber;
    entry.number = m_selected->number;
    entry.position = m_selected->position;
    entry.colour = m_selected->colour;
    entry.labelNumber = m_selected->labelNumber;
    // The old id must be read before the replacement, since afterwards the row holds the new
    // signal and the old menu check could no longer be found.
    const int32_t oldId = m_list.GetSignalIdAt(m_selectedIndex);
    auto restore = [&] {
        entry.number = keptNumber;
        entry.position = keptPosition;
        entry.colour = keptColour;
        entry.labelNumber = keptLabel;
    };
    const ChannelResult replaced = m_list.ReplaceChannelSignal(*found, m_selectedIndex);
    if (replaced.alreadyPlotted) {
        // The entry gets its own values back before the selection, because SelectChannel works out
        // the row from a label number and must not meet the borrowed one.
        restore();
        SelectChannel(replaced.channel);
        return;
    }
    if (replaced.channel == nullptr) {
        // A ninth trace word: the channel keeps its signal and the menus
        // keep their checks.
        restore();
        AfxMessageBox(IDS_SCOPE_CHANGE_FAILED, MB_OK);
        return;
    }
    UncheckSignalMenuItem(oldId);
    CheckSignalMenuItem(id);
    if (m_page) {
        m_page->ApplyTriggerSource();
        m_page->ForgetMeasureChannel(m_selectedIndex);
    }
    SelectChannel(replaced.channel);
    m_capture->ApplyChannelsToDrive();
    m_capture->ResendScopeSettings();
    if (m_list.CanAddChannel())
        m_add.EnableWindow(TRUE);
}

// Removes the selected channel and selects the one that RemoveChannel returns. The removal runs
// inside Guarded, since the parameter writes for an emptied list can throw.
void CGraphDisplay::OnRemoveSignalButton()
{
    Guarded("Scope", [&] {
        if (m_list.GetChannelAt(m_selectedIndex) == nullptr)
            return;
        m_capture->CloseCaptureFileWithNotice();
        const int removed = m_selectedIndex;
        // The check is taken off while the row still exists; after RemoveChannel the same index
        // may stand for another signal or for none.
        UncheckSignalMenuItem(m_list.GetSignalIdAt(removed));
        ScopeChannel* next = m_list.RemoveChannel(removed);
        if (m_page)
            m_page->ForgetMeasureChannel(removed);
        // The selection moves off the removed channel before anything reads it again:
        // ResetRollPosition further down redraws the axis labels from m_selected. m_emptyChannel
        // stands in when no channel is left, so m_selected needn't be null.
        m_selected = next != nullptr ? next : &m_emptyChannel;
        m_capture->ApplyChannelsToDrive();
        m_capture->ResendScopeSettings();
        if (m_page)
            m_page->ApplyTriggerSource();
        m_plot.ClearAllData();
        ResetRollPosition();
        if (m_page)
            m_page->TrimMeasureChannels(removed);
        if (next != nullptr) {
            SelectChannel(next);
            EnableAddButton();
            EnableChannelButtons(true);
            return;
        }
        m_add.EnableWindow(TRUE);
        EnableChannelButtons(false);
        // With the last channel gone, the capture is paused and the two drive parameters are
        // written, but only if it was still running. The next added channel starts it again
        // through ResumeAfterAdding.
        if (!m_capture->Paused()) {
            m_capture->Pause();
            PARAMETER_ERRORS error{};
            qvx::com::ThrowIfFailed(Server().SetParameterValueInt(kTriggerTypeCode, 1, &error), IID_IPellix);
            qvx::com::ThrowIfFailed(Server().SetParameterValueInt(kTraceLengthCode, 12, &error), IID_IPellix);
        }
        m_selected = &m_emptyChannel;
    });
}

// ---- channels ----

void CGraphDisplay::SelectChannel(ScopeChannel* channel)
{
    // A null channel leaves the present selection alone. Otherwise an open capture file is closed
    // before the selection moves.
    if (channel == nullptr)
        return;
    if (m_capture->CaptureFileOpen())
        m_capture->CloseCaptureFileWithNotice();
    m_selected = channel;
    // Labels count from 1 and rows from 0, so the channel labelled 3 is in row 2.
    m_selectedIndex = channel->labelNumber - 1;
    ShowSelectedInPage(*channel, "/Div");
    SelectRow(m_selectedIndex);
}

void CGraphDisplay::SelectRow(int row)
{
    // One row selected at a time, also when the list's own style would
    // keep an earlier one.
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (i != row && (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) != 0)
            m_list.SetItemState(i, 0, LVIS_SELECTED);
    m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CGraphDisplay::OnChannelListItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* item = reinterpret_cast<NMLISTVIEW*>(header);
    // Acts only when a row goes from unselected to selected. Focus changes, and the rows that
    // SelectRow deselects, also arrive here and must not move the selection.
    if ((item->uNewState & LVIS_SELECTED) == 0 || (item->uOldState & LVIS_SELECTED) != 0)
        return;
    ScopeChannel* channel = nullptr;
    m_list.LookupChannel(item->iItem, channel);
    if (channel == nullptr)
        return;
    ShowSelectedInPage(*channel, "/Div");
    // m_selectedIndex and m_selected are set as a pair; ChangeSignal refuses to act when they
    // disagree.
    m_selectedIndex = channel->position;
    m_selected = channel;
    UpdateData(FALSE);
}

void CGraphDisplay::OnChannelListKillFocus(NMHDR*, LRESULT* result)
{
    *result = 0;
}

// Converts a trigger level before it goes to the drive: kind 1 is a current, 2 a velocity, 3 a
// position. Other kinds pass through unchanged, and so does every value while there is no units
// translation.
double CGraphDisplay::ToDriveUnits(double value, int unitKind)
{
    CUserUnitsTranslation* units = GetUserUnitsTranslation();
    if (units == nullptr)
        return value;
    switch (unitKind) {
    case 1: {
        double current = 0.0;
        // Only the conversion to a current reports failure. It throws, so the caller stops before
        // a level in the wrong unit reaches the drive.
        if (!units->ToDriveUserUnit(value, current))
            throw std::runtime_error("The trigger level could not be converted to a current; it was not sent.");
        return current;
    }
    case 2:
        return units->ToDriveVelocity(value);
    case 3:
        return units->ToDrivePosition(value);
    default:
        return value;
    }
}
