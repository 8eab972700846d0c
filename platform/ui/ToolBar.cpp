/*
 * Shows commands as the buttons of a QToolBar, with one Button record for each action. SetButtons
 * stores the starting set in m_original; moving, inserting and loading edit a copy of the records
 * and pass it to BuildButtons, which creates all actions anew. A click goes through Send to the
 * handler or the owner, and mouse movement goes through HotTracker and SetHot to the owner as a
 * notification. IdleUpdateAll has each visible bar's command target update the buttons. Create
 * must come before anything that fills the bar.
 */
#include "platform/ui/ToolBar.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <charconv>
#include <map>

#include "platform/ui/CmdUI.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DockablePane.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Wnd.h"

namespace {

// "prompt\ntip": the tip part, or the whole text when it has no "\n".
std::string ToolTipOf(UINT id)
{
    std::string s = AfxLoadString(id);
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

// The part before the newline: "Open a file\nOpen" gives "Open a file" here and "Open" from
// ToolTipOf.
std::string PromptOf(UINT id)
{
    std::string s = AfxLoadString(id);
    const auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

std::vector<CToolBar*>& LiveToolBars()
{
    static std::vector<CToolBar*> bars;
    return bars;
}

// A button's update: enable and check; a button keeps its text.
class CToolCmdUI : public CCmdUI {
public:
    void SetText(const std::string&) override {}
};

}  // namespace

namespace {

// Tells the toolbar when the mouse comes onto its button or leaves it.
class HotTracker : public QObject {
public:
    // The tracker is a child of the button it watches, so it is deleted together with it and
    // nobody has to keep a pointer to it.
    HotTracker(QWidget* button, HWND bar, UINT id) : QObject(button), m_bar(bar), m_id(id)
    {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A move counts too: the mouse may have come on while a button was held elsewhere.
        if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::MouseMove)
            return false;
        SafeCall("TBN_HOTITEMCHANGE", [&] {
            auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(m_bar));
            if (!bar)
                return;
            if (type != QEvent::Leave) {
                // Mouse moves arrive here repeatedly; SetHot ignores them while this button is
                // already the hot one.
                bar->SetHot(m_id, false);
                return;
            }
            // Qt sends the leave of one button just before the enter of the next:
            // the owner hears of the move from one to the other once, and of a
            // leave only when no button took over.
            const HWND h = m_bar;
            // The timer callback may run after this tracker is gone, so it captures copies and a
            // QPointer instead of the tracker itself. The QToolBar passed as context drops the
            // callback if the toolbar is destroyed first.
            const UINT id = m_id;
            const QPointer<QWidget> button = qobject_cast<QWidget*>(parent());
            QTimer::singleShot(0, bar->GetToolBar(), [h, id, button] {
                SafeCall("TBN_HOTITEMCHANGE", [&] {
                    if (button && button->underMouse())
                        return;  // it came back onto the same button
                    if (auto* still = dynamic_cast<CToolBar*>(CWnd::FromHandle(h)))
                        still->SetHot(id, true);
                });
            });
        });
        // The filter only watches; the button still has to receive the event.
        return false;
    }

private:
    HWND m_bar;
    UINT m_id;
};

}  // namespace

BEGIN_MESSAGE_MAP(CToolBar, CWnd)
END_MESSAGE_MAP()

CToolBar::CToolBar()
{
    LiveToolBars().push_back(this);
}

CToolBar::~CToolBar()
{
    auto& bars = LiveToolBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    // With a parent, the widget is the parent's to delete. The QPointer is null if that has
    // already happened.
    if (m_bar && !m_bar->parent())
        delete m_bar.data();
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetWidget())
        return FALSE;
    if (!Create(pParentWnd->GetWidget(), nID))
        return FALSE;
    SetOwner(pParentWnd);
    // A main window docks the bar at the top and takes it over; another kind of parent just keeps
    // it as a child widget.
    if (auto* main = qobject_cast<QMainWindow*>(pParentWnd->GetWidget()))
        main->addToolBar(Qt::TopToolBarArea, m_bar);
    return TRUE;
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL) const
{
    if (!m_bar)
        return CSize(0, 0);
    const QSize hint = m_bar->sizeHint();
    return CSize(hint.width(), hint.height());
}

void CToolBar::SetOwner(CWnd* pOwner)
{
    m_owner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
}

CWnd* CToolBar::GetOwner() const
{
    return m_owner ? CWnd::FromHandle(m_owner) : nullptr;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[i];
        // A negative image index marks a separator, which has no command to update.
        if (b.image < 0)
            continue;
        CToolCmdUI ui;
        ui.m_nID = b.id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nIndexMax = static_cast<UINT>(GetCount());
        ui.m_pAction = b.action;
        // A handler may rebuild the buttons during this call, so b must not be used after it. The
        // loop reads GetCount again on each round for the same reason.
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::IdleUpdateAll()
{
    // Handlers can create or destroy toolbars, so the loop uses a copy and skips bars that have
    // left the live list since.
    const std::vector<CToolBar*> bars = LiveToolBars();
    for (CToolBar* bar : bars) {
        if (std::find(LiveToolBars().begin(), LiveToolBars().end(), bar) == LiveToolBars().end())
            continue;
        CWnd* target = bar->GetCommandTarget();
        if (target && bar->m_bar && !bar->m_bar->isHidden())
            bar->OnUpdateCmdUI(target, TRUE);
    }
}

void CToolBar::EnableDocking(DWORD dwAlignment)
{
    if (!m_bar)
        return;
    // Starts with no area, so a dwAlignment without alignment bits leaves the bar nowhere to dock.
    Qt::ToolBarAreas areas;
    if (dwAlignment & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftToolBarArea;
    if (dwAlignment & CBRS_ALIGN_TOP)
        areas |= Qt::TopToolBarArea;
    if (dwAlignment & CBRS_ALIGN_RIGHT)
        areas |= Qt::RightToolBarArea;
    if (dwAlignment & CBRS_ALIGN_BOTTOM)
        areas |= Qt::BottomToolBarArea;
    m_bar->setAllowedAreas(areas);
}

void CToolBar::ShowPane(BOOL bShow, BOOL, BOOL)
{
    if (m_bar)
        m_bar->setVisible(bShow);
}

bool CToolBar::IsVisible() const
{
    return m_bar && !m_bar->isHidden();
}

BOOL CToolBar::Create(QWidget* parent, UINT nID)
{
    if (m_bar)
        return FALSE;
    m_bar = new QToolBar(parent);
    m_bar->setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    m_bar->setMovable(true);
    m_bar->setFloatable(true);
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_nID = static_cast<int>(nID);
    // Attached before there are buttons, because BuildButtons passes m_hWnd to the tracker of each
    // one.
    AttachWidget(m_bar, false);
    return TRUE;
}

BOOL CToolBar::LoadToolBarEx(UINT nIDResource, const CToolBarInfo& info, BOOL /*bLocked*/)
{
    if (!m_bar)
        return FALSE;
    const ToolBarTemplate* tpl = CFrameResources::Instance().FindToolBar(nIDResource);
    if (!tpl)
        return FALSE;
    const CSize size(tpl->cxImage, tpl->cyImage);
    bool anyButton = false;
    for (UINT id : tpl->buttons)
        anyButton = anyButton || id != ID_SEPARATOR;
    // The normal images are required as soon as there is a real button. The other strips are
    // optional: their results are ignored, and IconFor leaves out pictures it does not get.
    if (!m_cold.Load(info.m_uiColdResID, size) && anyButton)
        return FALSE;
    m_hot.Load(info.m_uiHotResID, size);
    m_disabled.Load(info.m_uiDisabledResID, size);
    // Large images are twice the size of the small ones.
    const CSize large(size.cx * 2, size.cy * 2);
    m_largeCold.Load(info.m_uiLargeColdResID, large);
    m_largeHot.Load(info.m_uiLargeHotResID, large);
    m_largeDisabled.Load(info.m_uiLargeDisabledResID, large);
    m_bar->setIconSize(QSize(size.cx, size.cy));
    return SetButtons(tpl->buttons.data(), static_cast<int>(tpl->buttons.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (!m_bar || count < 0 || (count > 0 && !ids))
        return FALSE;
    std::vector<Button> buttons;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids[i];
        // Image strips have no gap for separators, so only real buttons advance the counter.
        // Button, separator, button get the images 0, -1 and 1.
        b.image = ids[i] == ID_SEPARATOR ? -1 : image++;
        buttons.push_back(b);
    }
    // Saved before BuildButtons creates the actions, so the stored set holds no pointers to live
    // ones.
    m_original = buttons;
    BuildButtons(buttons);
    return TRUE;
}

// Gathers the small and large pictures of one button into a single icon, from which Qt picks by
// state and size. Where no disabled picture was added, Qt derives one from the normal picture.
QIcon CToolBar::IconFor(int image) const
{
    QIcon icon;
    if (image < 0)
        return icon;
    const auto add = [&](const CToolBarImages& strip, QIcon::Mode mode) {
        const QPixmap pm = strip.GetImage(image);
        if (!pm.isNull())
            icon.addPixmap(pm, mode);
    };
    add(m_cold, QIcon::Normal);
    add(m_hot, QIcon::Active);
    add(m_disabled, QIcon::Disabled);
    add(m_largeCold, QIcon::Normal);
    add(m_largeHot, QIcon::Active);
    add(m_largeDisabled, QIcon::Disabled);
    return icon;
}

// Replaces all buttons with the given list. The list must not be m_buttons itself, which is
// cleared on the way. With keepStates, a command that was on the bar before keeps its enabled and
// checked state, matched by id; without it the buttons start fresh.
void CToolBar::BuildButtons(const std::vector<Button>& buttons, bool keepStates)
{
    struct State {
        bool enabled, checkable, checked;
    };
    std::map<UINT, State> states;
    // The states have to be read now, since the loop below deletes the actions that hold them.
    for (const Button& b : m_buttons) {
        if (keepStates && b.image >= 0)
            states[b.id] = {b.action->isEnabled(), b.action->isCheckable(), b.action->isChecked()};
    }
    for (Button& b : m_buttons) {
        m_bar->removeAction(b.action);
        delete b.action;
    }
    m_buttons.clear();
    for (Button b : buttons) {
        if (b.image < 0) {
            b.action = new QAction(m_bar);
            b.action->setSeparator(true);
        } else {
            b.action = new QAction(IconFor(b.image), Cp1252ToQString(ToolTipOf(b.id)), m_bar);
            b.action->setToolTip(Cp1252ToQString(ToolTipOf(b.id)));
            b.action->setStatusTip(Cp1252ToQString(PromptOf(b.id)));
            const UINT id = b.id;
            QObject::connect(b.action, &QAction::triggered, m_bar, [this, id] { Send(id); });
        }
        b.action->setData(b.id);
        // Inserting before the customize action keeps that button last. While there is none the
        // pointer is null, and Qt appends.
        m_bar->insertAction(m_customizeAction, b.action);
        if (b.image >= 0) {
            if (const auto state = states.find(b.id); state != states.end()) {
                b.action->setEnabled(state->second.enabled);
                b.action->setCheckable(state->second.checkable);
                b.action->setChecked(state->second.checked);
            }
            // The toolbar creates the button widget when the action is inserted, so it can only be
            // asked for after that.
            if (QWidget* button = m_bar->widgetForAction(b.action)) {
                // The bar is found again by its handle: the buttons may outlive it.
                new HotTracker(button, m_hWnd, b.id);
                // The new widget starts as icon only, so the text style has to be set again from
                // the record.
                if (auto* tool = qobject_cast<QToolButton*>(button); tool && b.text)
                    tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            }
        }
        m_buttons.push_back(b);
    }
}

void CToolBar::SetHot(UINT id, bool leaving)
{
    // An enter counts only if the button is not hot yet, a leave only if it still is. Moving from
    // A to B sets B hot first; the delayed leave of A then finds B and is dropped.
    if (leaving ? m_hotId != id : m_hotId == id)
        return;
    NMTBHOTITEM nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TBN_HOTITEMCHANGE;
    nm.idOld = static_cast<int>(m_hotId);
    nm.idNew = leaving ? 0 : static_cast<int>(id);
    // Coming from outside onto button 5 sends old 0, new 5 with HICF_ENTERING; going on to 7 sends
    // 5 and 7 with the mouse flag alone; leaving sends 7 and 0 with HICF_LEAVING.
    nm.dwFlags = HICF_MOUSE | (m_hotId == 0 ? HICF_ENTERING : 0) | (leaving ? HICF_LEAVING : 0);
    // Updated before the message goes out, so a handler that leads back here already finds the new
    // state.
    m_hotId = static_cast<UINT>(nm.idNew);
    CWnd* owner = GetOwner();
    if (!owner)
        owner = GetParent();
    // The structure lives on the stack, so the receiver may use it only during this call and must
    // copy what it wants to keep.
    if (owner)
        owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

int CToolBar::HitTest(CPoint point) const
{
    if (!m_bar)
        return -1;
    QAction* action = m_bar->actionAt(QPoint(point.x, point.y));
    if (!action)
        return -1;
    // The customize button is an action of the bar but has no record, so a point on it ends in -1,
    // as does a separator.
    for (int i = 0; i < GetCount(); ++i) {
        if (m_buttons[i].action == action)
            return m_buttons[i].image < 0 ? -1 : i;
    }
    return -1;
}

// Passes a clicked command on. A handler takes precedence; otherwise the command is posted, so
// that it runs after the click has been dealt with and not inside it. With neither handler nor
// owner the click has no effect.
void CToolBar::Send(UINT id)
{
    SafeCall("toolbar command", [&] {
        if (m_handler)
            m_handler(id);
        else if (m_owner)
            ::PostMessage(m_owner, WM_COMMAND, id, 0);
    });
}

void CToolBar::SetWindowText(const std::string& caption)
{
    if (m_bar)
        m_bar->setWindowTitle(Cp1252ToQString(caption));
}

std::string CToolBar::GetWindowText() const
{
    return m_bar ? QStringToCp1252(m_bar->windowTitle()) : std::string();
}

UINT CToolBar::GetItemID(int index) const
{
    return Valid(index) ? m_buttons[index].id : 0;
}

int CToolBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_buttons[i].id == nID)
            return i;
    }
    return -1;
}

QAction* CToolBar::GetButtonAction(int index) const
{
    return Valid(index) ? m_buttons[index].action : nullptr;
}

BOOL CToolBar::SetToolBarBtnText(int index, const std::string& text, BOOL bShowText, BOOL bShowImage)
{
    if (!Valid(index) || m_buttons[index].image < 0)
        return FALSE;
    QAction* a = m_buttons[index].action;
    // An empty text falls back to the tool tip text, so the action keeps a name.
    a->setText(Cp1252ToQString(text.empty() ? ToolTipOf(m_buttons[index].id) : text));
    auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(a));
    if (!button)
        return FALSE;
    // Icon only is also the result when neither text nor image is asked for, so a button is never
    // left blank by choice of style.
    Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
    if (bShowText && bShowImage)
        style = Qt::ToolButtonTextBesideIcon;
    else if (bShowText)
        style = Qt::ToolButtonTextOnly;
    button->setToolButtonStyle(style);
    m_buttons[index].text = style != Qt::ToolButtonIconOnly;
    return TRUE;
}

std::string CToolBar::ButtonName(UINT id)
{
    return ToolTipOf(id);
}

std::string CToolBar::GetButtonText(int index) const
{
    return Valid(index) ? QStringToCp1252(m_buttons[index].action->text()) : std::string();
}

bool CToolBar::IsButtonTextShown(int index) const
{
    if (!Valid(index))
        return false;
    auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(m_buttons[index].action));
    return button && button->toolButtonStyle() != Qt::ToolButtonIconOnly;
}

BOOL CToolBar::RemoveButton(int index)
{
    if (!Valid(index))
        return FALSE;
    // The remaining buttons keep their actions, so no rebuild is needed. m_original is untouched,
    // which lets InsertButton bring the command back.
    m_bar->removeAction(m_buttons[index].action);
    delete m_buttons[index].action;
    m_buttons.erase(m_buttons.begin() + index);
    return TRUE;
}

BOOL CToolBar::RestoreOriginalState()
{
    if (!m_bar)
        return FALSE;
    BuildButtons(m_original);
    // Called once the original buttons are in place, so an override can adjust them.
    OnReset();
    return TRUE;
}

void CToolBar::KeepButtonsAsOriginal()
{
    m_original = m_buttons;
    // The copied pointers belong to the live buttons and would dangle after the next rebuild.
    for (Button& b : m_original)
        b.action = nullptr;
}

std::vector<UINT> CToolBar::GetOriginalCommands() const
{
    std::vector<UINT> ids;
    for (const Button& b : m_original) {
        if (b.image >= 0)
            ids.push_back(b.id);
    }
    return ids;
}

BOOL CToolBar::MoveButton(int from, int to)
{
    if (!m_bar || !Valid(from) || !Valid(to))
        return FALSE;
    if (from == to)
        return TRUE;
    std::vector<Button> buttons = m_buttons;
    const Button moved = buttons[from];
    buttons.erase(buttons.begin() + from);
    // Since the button was taken out first, "to" is its final index. Moving 0 to 2 in A B C leaves
    // B C, then gives B C A.
    buttons.insert(buttons.begin() + to, moved);
    BuildButtons(buttons, true);
    return TRUE;
}

BOOL CToolBar::InsertButton(int index, UINT id)
{
    // An index equal to the count is allowed and appends.
    if (!m_bar || index < 0 || index > GetCount() || GetCount() >= kMaxButtons)
        return FALSE;
    Button b;
    b.id = id;
    if (id != ID_SEPARATOR) {
        // A command may be on the bar only once, while separators can repeat. The search below
        // also limits commands to the original set, which supplies the image index.
        if (CommandToIndex(id) >= 0)
            return FALSE;
        const auto original = std::find_if(m_original.begin(), m_original.end(),
                                           [id](const Button& o) { return o.id == id && o.image >= 0; });
        if (original == m_original.end())
            return FALSE;
        b.image = original->image;
    }
    std::vector<Button> buttons = m_buttons;
    buttons.insert(buttons.begin() + index, b);
    BuildButtons(buttons, true);
    return TRUE;
}

std::string CToolBar::SaveState() const
{
    // A visible bar with button 101, a separator and button 102 with its text shown is saved as
    // "1;101 0 102t".
    std::string state = IsVisible() ? "1;" : "0;";
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (i)
            state += ' ';
        state += std::to_string(m_buttons[i].image < 0 ? ID_SEPARATOR : m_buttons[i].id);
        if (m_buttons[i].image >= 0 && m_buttons[i].text)
            state += 't';
    }
    return state;
}

// Reads the format written by SaveState. The whole string is parsed into a separate list first, so
// a bad token returns FALSE and leaves the bar as it was.
BOOL CToolBar::LoadState(const std::string& state)
{
    // The prefix alone is a valid state: "1;" gives a visible bar without buttons.
    if (!m_bar || state.size() < 2 || (state[0] != '0' && state[0] != '1') || state[1] != ';')
        return FALSE;
    std::vector<Button> buttons;
    size_t pos = 2;
    while (pos < state.size()) {
        // For the last token find returns npos, which min cuts down to the string's length; pos
        // then passes the end and the loop stops. Two spaces in a row produce an empty token,
        // which is refused below.
        const size_t end = std::min(state.find(' ', pos), state.size());
        std::string token = state.substr(pos, end - pos);
        pos = end + 1;
        Button b;
        if (!token.empty() && token.back() == 't') {
            b.text = true;
            token.pop_back();
        }
        UINT id = 0;
        const auto [last, error] = std::from_chars(token.data(), token.data() + token.size(), id);
        // The number has to fill the whole token: "12x" stops early and a value too large for UINT
        // reports an error, so both are refused.
        if (token.empty() || error != std::errc() || last != token.data() + token.size())
            return FALSE;
        b.id = id;
        // A command must come from the original set and may appear once. A separator has no text,
        // so "0t" is refused.
        if (id != ID_SEPARATOR) {
            const auto original = std::find_if(m_original.begin(), m_original.end(),
                                               [id](const Button& o) { return o.id == id && o.image >= 0; });
            const bool twice = std::any_of(buttons.begin(), buttons.end(),
                                           [id](const Button& o) { return o.id == id && o.image >= 0; });
            if (original == m_original.end() || twice)
                return FALSE;
            b.image = original->image;
        } else if (b.text) {
            return FALSE;
        }
        if (buttons.size() >= static_cast<size_t>(kMaxButtons))
            return FALSE;
        buttons.push_back(b);
    }
    BuildButtons(buttons, true);
    m_bar->setVisible(state[0] == '1');
    return TRUE;
}

std::vector<CToolBar*> CToolBar::BarsOf(const CWnd* owner)
{
    std::vector<CToolBar*> bars;
    if (!owner)
        return bars;
    for (CToolBar* bar : LiveToolBars()) {
        // Bars without an owner are left out explicitly; otherwise a window without a handle would
        // match them.
        if (bar->m_bar && bar->m_owner && bar->m_owner == owner->GetSafeHwnd())
            bars.push_back(bar);
    }
    return bars;
}

void CToolBar::EnableButton(int index, bool enable)
{
    if (Valid(index))
        m_buttons[index].action->setEnabled(enable);
}

bool CToolBar::IsButtonEnabled(int index) const
{
    return Valid(index) && m_buttons[index].action->isEnabled();
}

void CToolBar::SetButtonChecked(int index, bool checked)
{
    if (!Valid(index))
        return;
    QAction* a = m_buttons[index].action;
    // Qt ignores setChecked on an action that is not checkable. Once made checkable, the action
    // stays so after it is unchecked.
    if (checked && !a->isCheckable())
        a->setCheckable(true);
    a->setChecked(checked);
}

bool CToolBar::IsButtonChecked(int index) const
{
    return Valid(index) && m_buttons[index].action->isChecked();
}

void CToolBar::EnableCustomizeButton(BOOL bEnable, UINT idCustomize, const std::string& text)
{
    if (!m_bar)
        return;
    // An existing button goes first, so calling this again replaces its text and command. The
    // action owns the button widget and deletes it along with its menu. The pointer is cleared
    // because BuildButtons inserts before it.
    if (m_customizeAction) {
        m_bar->removeAction(m_customizeAction);
        delete m_customizeAction;
        m_customizeAction = nullptr;
    }
    if (!bEnable)
        return;
    auto* button = new QToolButton(m_bar);
    button->setObjectName(QStringLiteral("Customize"));
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QAction* item = menu->addAction(Cp1252ToQString(text));
    QObject::connect(item, &QAction::triggered, m_bar, [this, idCustomize] { Send(idCustomize); });
    button->setMenu(menu);
    m_customize = button;
    // addWidget appends, which puts the button at the end of the bar; the returned action is the
    // anchor for later inserts.
    m_customizeAction = m_bar->addWidget(button);
}
