/*
 * Builds a dialog window and its controls from a template, runs it modally or modelessly, and
 * turns Enter, Escape and WM_CLOSE into commands. Create, CreateIndirect and DoModal each settle
 * on a template and meet in CreateFromTemplate, which ends by calling OnInitDialog. The IDOK and
 * IDCANCEL commands go through the message map to OnOK and OnCancel, and from there to EndDialog,
 * which records the result. EndDialog does not destroy the window: DoModal does that once it has
 * read the result, while a modeless dialog is merely hidden.
 */
#include "platform/ui/Dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogFont.h"
#include "platform/ui/DialogWidget.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/PaneWidget.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TemplateBuilder.h"
#include "platform/ui/VirtualKeys.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

namespace {

CDialog::ModalDriver& Driver()
{
    // A function-local static is constructed on first use, so a driver can be installed whatever
    // the order of static initialisation.
    static CDialog::ModalDriver driver;
    return driver;
}

// The next or previous control of the dialog that takes the focus.
QWidget* NeighbourInFocusChain(QWidget* dialog, QWidget* from, bool forward)
{
    if (!dialog)
        return nullptr;
    QWidget* w = from ? from : dialog;
    // The focus chain is a ring. Coming back to the start or to the dialog ends the search with
    // null, so there is no wrap past the dialog from its last control to its first; the count
    // bounds the walk if neither is met again.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from || w == dialog)
            return nullptr;
        // isVisibleTo ignores whether the dialog itself is on the screen, so the search also works
        // while the dialog is still hidden, as during OnInitDialog.
        if (dialog->isAncestorOf(w) && w->isVisibleTo(dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(const DlgTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(dialogTemplate.id),
      m_pTemplate(&dialogTemplate),
      m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog() = default;

CDialog::ModalDriver CDialog::SetModalDriver(ModalDriver driver)
{
    // The old driver is handed back so that a caller can put it in again afterwards.
    ModalDriver previous = std::move(Driver());
    Driver() = std::move(driver);
    return previous;
}

const DlgTemplate* CDialog::GetTemplate() const
{
    // A template held by pointer wins over a lookup by id, which is why Create clears the pointer
    // before it calls this.
    return m_pTemplate ? m_pTemplate : CResourceTable::Instance().FindDialog(m_nIDTemplate);
}

BOOL CDialog::CreateFromTemplate(const DlgTemplate& t, CWnd* pParentWnd, bool modal)
{
    // An object drives one window at a time; a second creation is refused while the first is
    // attached.
    if (m_hWnd)
        return FALSE;
    m_pTemplate = &t;
    m_nIDTemplate = t.id;
    // A null argument keeps the parent given to the constructor.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    QWidget* parentWidget = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    // A WS_CHILD template becomes a pane only when it is modeless and has a parent widget;
    // otherwise it gets a top-level window.
    const bool child = !modal && (t.style & WS_CHILD) && parentWidget;

    QWidget* w = child ? static_cast<QWidget*>(new PaneWidget(parentWidget))
                       : static_cast<QWidget*>(new DialogWidget(parentWidget));
    const QFont font = DialogFont(t.fontFace, t.pointSize);
    w->setFont(font);
    // The base units must be known before any mapping, here and in the template builder. With
    // units of 6 by 13, a template of 180 by 210 at 0, 0 becomes 270 by 341 pixels.
    m_units = CDialogUnits::FromFont(font);
    const CRect r = m_units.Map(t.x, t.y, t.cx, t.cy);
    if (child) {
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
    } else {
        w->setFixedSize(r.Width(), r.Height());
        w->setWindowTitle(Cp1252ToQString(t.caption ? t.caption : ""));
    }
    AttachWidget(w, true);
    m_dwStyle = t.style;
    CTemplateBuilder(m_units).Build(*this, t.controls);

    // This state is reset before OnInitDialog runs, because a handler may already call EndDialog
    // there; resetting later would wipe its result.
    m_bModal = modal;
    m_bEnded = false;
    m_nModalResult = -1;
    // OnInitDialog may destroy the window, so a copy of the handle is tested before the widget is
    // touched again.
    const HWND self = m_hWnd;
    SafeCall("OnInitDialog", [&] { OnInitDialog(); });
    if (!IsWindow(self))
        return FALSE;
    // A modal dialog stays hidden here, since DoModal shows it.
    if (!modal && !m_bEnded)
        w->setVisible((t.style & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pTemplate = nullptr;
    const DlgTemplate* t = GetTemplate();
    if (!t) {
        ReportHandlerFault("CDialog::Create", "no dialog template " + std::to_string(nIDTemplate));
        return FALSE;
    }
    return CreateFromTemplate(*t, pParentWnd, false);
}

BOOL CDialog::CreateIndirect(const DlgTemplate& dialogTemplate, CWnd* pParentWnd)
{
    return CreateFromTemplate(dialogTemplate, pParentWnd, false);
}

INT_PTR CDialog::DoModal()
{
    const DlgTemplate* t = GetTemplate();
    if (!t) {
        ReportHandlerFault("CDialog::DoModal", "no dialog template " + std::to_string(m_nIDTemplate));
        return -1;
    }
    if (!CreateFromTemplate(*t, m_pParentWnd, true))
        return -1;
    auto* dw = dynamic_cast<DialogWidget*>(GetWidget());
    // A dialog that ended itself in OnInitDialog is never shown; its result is returned straight
    // away.
    if (!m_bEnded && dw) {
        // The driver is copied, so installing another one while it runs does not destroy the
        // function being executed.
        if (ModalDriver driver = Driver()) {
            dw->show();
            SafeCall("modal driver", [&] { driver(*this); });
            if (!m_bEnded) {
                ReportHandlerFault("CDialog::DoModal",
                                   "the modal driver left dialog " + std::to_string(m_nIDTemplate) + " open");
                m_nModalResult = -1;
            }
        } else {
            dw->setWindowModality(Qt::ApplicationModal);
            dw->exec();
        }
    }
    // Read before DestroyWindow, so that nothing run during destruction can change the value
    // returned.
    const int result = m_nModalResult;
    if (m_hWnd)
        DestroyWindow();
    m_bModal = false;
    return result;
}

BOOL CDialog::OnInitDialog()
{
    // The return value is not looked at by CreateFromTemplate.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the exchange from the controls fails, the dialog stays open and no result is recorded.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult)
{
    // The result is stored before the loop is ended, because DoModal returns this member and
    // ignores what exec gives back. Without a widget only the result and the flag are set.
    m_nModalResult = nResult;
    m_bEnded = true;
    QWidget* w = GetWidget();
    if (!w)
        return;
    if (auto* dw = dynamic_cast<DialogWidget*>(w); dw && m_bModal) {
        dw->FinishModal(nResult);
    } else {
        w->hide();
    }
}

DWORD CDialog::GetDefID() const
{
    // An id set through SetDefID comes first, then the first direct child push button of default
    // type, then IDOK.
    if (m_nDefID != 0)
        return m_nDefID;
    if (QWidget* w = GetWidget()) {
        for (QObject* child : w->children()) {
            if (!child->isWidgetType() || !qobject_cast<QPushButton*>(child))
                continue;
            CWnd* c = CWnd::FromWidget(static_cast<QWidget*>(child));
            // The button type is a value under BS_TYPEMASK, not a flag of its own, so it is masked
            // and compared for equality.
            if (c && (c->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return static_cast<DWORD>(c->GetDlgCtrlID());
        }
    }
    return IDOK;
}

void CDialog::HandleDialogKey(UINT vk)
{
    if (vk == VK_ESCAPE) {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        // The command is sent even when the dialog has no Cancel control; the handle in lParam is
        // then 0.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    cancel ? reinterpret_cast<LPARAM>(cancel->m_hWnd) : 0);
        return;
    }
    if (vk != VK_RETURN)
        return;
    // A focused push button of this dialog takes Enter itself.
    if (CWnd* focus = GetFocus(); focus && focus->GetParent() == this) {
        if (auto* button = qobject_cast<QPushButton*>(focus->GetWidget())) {
            // A disabled button still uses up the key, so Enter does not fall through to the
            // default button.
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    const UINT id = static_cast<UINT>(GetDefID());
    CWnd* target = GetDlgItem(static_cast<int>(id));
    // A disabled default button blocks the command, but an id without a control does not: IDOK
    // reaches OnOK in a dialog with no OK button.
    if (target && !target->IsWindowEnabled())
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), target ? reinterpret_cast<LPARAM>(target->m_hWnd) : 0);
}

bool CDialog::RouteDialogKey(QWidget* widget, QKeyEvent* event)
{
    // Shift and the keypad modifier still count as plain; Key_Enter is the keypad's key.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const int key = event->key();
    if (!plain || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape))
        return false;
    // A widget with no dialog object gives null, and the false result lets the caller apply Qt's
    // own handling.
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromWidget(widget));
    if (!dialog)
        return false;
    const UINT vk = key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN;
    SafeCall("dialog key", [&] { dialog->HandleDialogKey(vk); });
    event->accept();
    return true;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing is turned into a cancel command, so OnCancel decides whether the window goes.
    if (message == WM_CLOSE) {
        CWnd* cancel = GetDlgItem(IDCANCEL);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    cancel ? reinterpret_cast<LPARAM>(cancel->m_hWnd) : 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl)
        return;
    pWndCtrl->SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(pWndCtrl->GetWidget()))
        edit->selectAll();
}

void CDialog::NextDlgCtrl() const
{
    QWidget* focus = GetFocus() ? GetFocus()->GetWidget() : nullptr;
    if (QWidget* next = NeighbourInFocusChain(GetWidget(), focus, true))
        next->setFocus(Qt::TabFocusReason);
}

void CDialog::PrevDlgCtrl() const
{
    QWidget* focus = GetFocus() ? GetFocus()->GetWidget() : nullptr;
    if (QWidget* prev = NeighbourInFocusChain(GetWidget(), focus, false))
        prev->setFocus(Qt::BacktabFocusReason);
}
