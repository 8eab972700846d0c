/*
 * Runs a form on which a motor type is picked and its data edited in child panes built to match. A
 * pick goes through SelectMotorType to the document's ChangeMotorType and, on a positive result,
 * through ShowMotorType to CreatePanes, which also chooses the feedback pane from OptionCode. The
 * pane pointers are the shared state: null means no pane, and handlers test them before relaying
 * or applying. Applying checks the resolution, disables an enabled bridge, applies the panes and
 * then the document, and may store to the drive. Refresh repeats the type selection with
 * m_refreshing set, which forces a rebuild.
 */
#include "app/motor/MotorDataView.h"

#include "app/framework/editing/EditingServices.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motor/BissFeedbackLinearPane.h"
#include "app/motor/BissFeedbackPane.h"
#include "app/motor/CommutationPane.h"
#include "app/motor/MotorACInductionPane.h"
#include "app/motor/MotorBrakingPane.h"
#include "app/motor/MotorConfResolverPane.h"
#include "app/motor/MotorDataDocument.h"
#include "app/motor/MotorDataDocumentHolder.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorPMPane.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ResolutionLimit.h"
#include "app/motor/ServerCalls.h"
#include "app/motor/UniversalEncoderEnDat_2_2_Pane.h"
#include "app/motor/UniversalEncoderPane.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"

using namespace kv_resources;

IMPLEMENT_DYNCREATE(CMotorDataView)

namespace {
namespace motor_data_view {

constexpr UINT kHelpArticle = 751;
constexpr UINT kHelpGroup = 720;
// Messages in the WM_APP range that the message map routes to this view. The last two are passed
// on to the commutation pane under the same numbers, so a change here has to be matched there.
constexpr UINT WM_FEEDBACK_TYPE_CHANGED = WM_APP + 1;
constexpr UINT WM_UNITS_CHANGED = WM_APP + 2;
constexpr UINT WM_INDEX_STATE = WM_APP + 3;
constexpr UINT WM_HAS_ENCODER_STATE = WM_APP + 4;
constexpr int kDriveConfigurationTransfer = 13;
constexpr int kFeedbackTransfer = 18;

// Without editing services there is nobody to share with, so access counts as exclusive and the
// page stays editable.
bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

// Takes the pointer by reference so that it is null afterwards. Deleting null does nothing, so a
// pane that was not created needs no test, and the null tests elsewhere stay truthful.
template <class Pane>
void Destroy(Pane*& pane)
{
    delete pane;
    pane = nullptr;
}

}  // namespace motor_data_view
}  // namespace

BEGIN_MESSAGE_MAP(CMotorDataView, CQVXFormView)
ON_COMMAND(ID_MOTOR_BRUSH, &CMotorDataView::OnBrush)
ON_COMMAND(ID_MOTOR_BRUSHLESS, &CMotorDataView::OnBrushless)
ON_COMMAND(ID_MOTOR_LINEAR_BRUSHLESS, &CMotorDataView::OnLinearBrushless)
ON_COMMAND(ID_MOTOR_AC_INDUCTION, &CMotorDataView::OnACInduction)
ON_COMMAND(ID_MOTOR_LINEAR_AC_INDUCTION, &CMotorDataView::OnLinearACInduction)
ON_BN_CLICKED(IDC_MOTOR_SELECT, &CMotorDataView::OnSelectMotor)
ON_CBN_SELCHANGE(IDC_MOTOR_DIRECTION, &CMotorDataView::OnRotationDirectionChanged)
ON_EN_CHANGE(IDC_MOTOR_MANUFACTURER, &CMotorDataView::OnIdentityChanged)
ON_EN_CHANGE(IDC_MOTOR_MODEL, &CMotorDataView::OnIdentityChanged)
ON_MESSAGE(motor_data_view::WM_FEEDBACK_TYPE_CHANGED, &CMotorDataView::OnFeedbackTypeChanged)
ON_MESSAGE(motor_data_view::WM_UNITS_CHANGED, &CMotorDataView::OnUnitsChanged)
ON_MESSAGE(motor_data_view::WM_INDEX_STATE, &CMotorDataView::OnForwardToCommutation)
ON_MESSAGE(motor_data_view::WM_HAS_ENCODER_STATE, &CMotorDataView::OnForwardHasEncoderToCommutation)
END_MESSAGE_MAP()

CMotorDataView::CMotorDataView()
    : CQVXFormView((EnsureMotorResources(), IDD_MOTOR_DATA_VIEW), 0),
      m_readOnly(!motor_data_view::HasExclusiveAccess())
{
    // The destructor resets this flag. Read-only state is also settled here, in the initializer
    // list, and is not read again later: a change of exclusive access while the view is open does
    // not alter the controls.
    if (IMotorServices* services = GetMotorServices())
        services->SetMotorViewOpen(true);
}

CMotorDataView::~CMotorDataView()
{
    // The panes are listed one by one because DestroyMotorPanes leaves the BiSS and EnDat panes
    // alone.
    motor_data_view::Destroy(m_commutationPane);
    motor_data_view::Destroy(m_brakingPane);
    motor_data_view::Destroy(m_resolverPane);
    motor_data_view::Destroy(m_universalEncoderPane);
    motor_data_view::Destroy(m_pmPane);
    motor_data_view::Destroy(m_acInductionPane);
    motor_data_view::Destroy(m_bissPane);
    motor_data_view::Destroy(m_linearBissPane);
    motor_data_view::Destroy(m_endatPane);
    if (IMotorServices* services = GetMotorServices())
        services->SetMotorViewOpen(false);
}

// Gives null unless the document is a holder and has both a motor and a feedback object. Callers
// therefore need one null test and may then use either object directly. The result points into the
// holder and must not be deleted.
CMotorDataDocument* CMotorDataView::GetMotorData() const
{
    auto* holder = dynamic_cast<IMotorDataDocumentHolder*>(GetDocument());
    if (holder == nullptr || holder->GetMotorData().GetMotorObject() == nullptr ||
        holder->GetMotorData().GetFeedbackObject() == nullptr)
        return nullptr;
    return &holder->GetMotorData();
}

void CMotorDataView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText("Motor Parameters");
    // Ties m_menuButton to the dialog control. Refresh sets the image, tooltip and menu through
    // this member, so it has to be attached before the first refresh.
    m_menuButton.SubclassDlgItem(IDC_MOTOR_SELECT, this);
    CQVXFormView::OnInitialUpdate();
}

void CMotorDataView::InitView()
{
    SetHelpContext(motor_data_view::kHelpArticle, motor_data_view::kHelpGroup);
}

// The edits are bound straight to the motor object's fields, with no copy in the view.
// UpdateData(TRUE) therefore changes the motor object before any apply, and UpdateData(FALSE)
// replaces typed text with what the object holds.
void CMotorDataView::DoDataExchange(CDataExchange* pDX)
{
    CQVXFormView::DoDataExchange(pDX);
    if (CMotorDataDocument* data = GetMotorData()) {
        DDX_Text(pDX, IDC_MOTOR_MANUFACTURER, data->GetMotorObject()->Manufacturer);
        DDX_Text(pDX, IDC_MOTOR_MODEL, data->GetMotorObject()->Model);
    }
}

void CMotorDataView::Refresh()
{
    // While this is set, SelectMotorType rebuilds the panes whatever ChangeMotorType returns, and
    // OnIdentityChanged ignores the notifications that filling the edits causes.
    m_refreshing = true;
    if (CWnd* type = GetDlgItem(IDC_MOTOR_TYPE))
        type->EnableWindow(FALSE);
    if (CWnd* place = GetDlgItem(IDC_MOTOR_PANE_PLACE))
        place->ShowWindow(SW_HIDE);

    m_menuButton.SetImage(CResourceTable::Instance().FindImage(IDI_MOTOR_SELECT));
    m_menuButton.SetTooltip("Motor Selection");
    m_menuButton.EnableWindow(!m_readOnly);
    // The menu is loaded once and kept in a member, because the button holds just the raw handle
    // and needs the menu to live as long as it may pop up. A failed load is tried again at the
    // next refresh.
    if (!m_menuLoaded)
        m_menuLoaded = m_menu.LoadMenu(MotorMenuTemplate()) != FALSE;
    if (CMenu* popup = m_menuLoaded ? m_menu.GetSubMenu(0) : nullptr)
        m_menuButton.m_hMenu = popup->GetSafeHmenu();

    CMotorDataDocument* data = GetMotorData();
    if (auto* direction = GetDlgItemAs<CComboBox>(IDC_MOTOR_DIRECTION)) {
        // Emptied first, since Refresh can run repeatedly and would otherwise add the two entries
        // again. Their positions are the stored values: EncoderDirection1 of 0 selects "Inverted"
        // and 1 selects "Standard", so the order must not change.
        direction->ResetContent();
        direction->InsertString(0, "Inverted");
        direction->InsertString(1, "Standard");
        if (data != nullptr)
            direction->SetCurSel(data->GetFeedbackObject()->EncoderDirection1);
        direction->EnableWindow(!m_readOnly);
    }

    try {
        if (data != nullptr) {
            // The type is selected again although it is already the object's own: this is the path
            // that builds the panes when the page is first shown. An unknown type name leaves the
            // panes as they are.
            const std::string name = data->GetMotorObject()->GetTypeName();
            if (name == "Brush" || name == "Brushless" || name == "Linear Brushless")
                SelectMotorType(name);
            else if (name == "AC Induction" || name == "Linear AC Induction")
                SelectMotorType("AC Induction");
        }
    } catch (const _com_error& error) {
        Report(error);
    }
    SetDirectionLabel();

    for (const int id : {IDC_MOTOR_MANUFACTURER, IDC_MOTOR_MODEL}) {
        if (CWnd* edit = GetDlgItem(id))
            edit->EnableWindow(!m_readOnly);
    }
    UpdateData(TRUE);
    for (const int id : {IDC_MOTOR_OVERRIDE_ENCODER, IDC_MOTOR_ENCODER, IDC_MOTOR_RESOLVER, IDC_MOTOR_BISS}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    }
    m_refreshing = false;
    CQVXFormView::Refresh();
}

void CMotorDataView::SetDirectionLabel()
{
    CMotorDataDocument* data = GetMotorData();
    const bool linear = data != nullptr && data->GetMotorObject()->IsLinear();
    SetDlgItemText(IDC_MOTOR_DIRECTION_LABEL, linear ? "Direction:" : "Rotation Direction:");
}

// Sends the chosen type to the document and rebuilds the panes if the document reports a positive
// result or a refresh is running. It is shared by the menu commands, the selection button and
// Refresh.
void CMotorDataView::SelectMotorType(const std::string& typeName)
{
    CMotorDataDocument* data = GetMotorData();
    if (data == nullptr)
        return;
    // Has to precede ShowMotorType, because CreatePanes reads this text back to decide whether the
    // commutation pane is for a brushless motor.
    SetDlgItemText(IDC_MOTOR_TYPE, typeName);
    const int result = data->ChangeMotorType(typeName);
    if (result > 0 || m_refreshing)
        ShowMotorType(typeName);
    // ChangeMotorType works on the motor data, so the manufacturer and model edits are loaded
    // again from the object.
    UpdateData(FALSE);
}

// Translates the type name into the two CreatePanes flags. "Brush", "Brushless" and "Linear
// Brushless" share the permanent magnet pane, where the linear flag has no effect; the induction
// names differ in that flag. Any other name keeps the current panes and just updates the label.
void CMotorDataView::ShowMotorType(const std::string& typeName)
{
    if (typeName == "Brush" || typeName == "Brushless" || typeName == "Linear Brushless")
        CreatePanes(true, false);
    else if (typeName == "AC Induction")
        CreatePanes(false, false);
    else if (typeName == "Linear AC Induction")
        CreatePanes(false, true);
    SetDirectionLabel();
}

// Leaves the BiSS and EnDat panes in place. CreateBissPane and CreateFeedbackPane find them
// non-null afterwards and merely position them again, or swap the two BiSS kinds when the motor
// changes between rotary and linear.
void CMotorDataView::DestroyMotorPanes()
{
    motor_data_view::Destroy(m_acInductionPane);
    motor_data_view::Destroy(m_pmPane);
    motor_data_view::Destroy(m_resolverPane);
    motor_data_view::Destroy(m_universalEncoderPane);
    motor_data_view::Destroy(m_commutationPane);
    motor_data_view::Destroy(m_brakingPane);
}

void CMotorDataView::PlacePane(CWnd* pane, int groupId)
{
    CWnd* group = GetDlgItem(groupId);
    if (group == nullptr)
        return;
    // The group's rectangle comes in screen coordinates, while a child window is positioned in its
    // parent's client coordinates, hence the conversion.
    CRect rect;
    group->GetWindowRect(&rect);
    ScreenToClient(&rect);
    if (groupId != IDC_MOTOR_PANE_PLACE) {
        // Inside the group box's frame, below its caption, so that the box
        // still shows what the pane is.
        CRect frame(2, 9, 2, 3);
        // The four numbers are margins in dialog units, used as a rectangle so that they scale
        // with the dialog font. With base units of 8 by 16 pixels, 2, 9, 2, 3 become 4, 18, 4 and
        // 6 pixels.
        MapDialogRect(&frame);
        rect.left += frame.left;
        rect.top += frame.top;
        rect.right -= frame.right;
        rect.bottom -= frame.bottom;
    }
    // SWP_NOZORDER makes the null window argument ignored and keeps the stacking order.
    // SWP_SHOWWINDOW is what makes a newly created pane visible.
    pane->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Replaces the motor, commutation and braking panes and settles the feedback pane. A pointer is
// stored only after Create succeeds, so a non-null member means a pane with a window; a pane that
// fails is deleted and the others are still built.
void CMotorDataView::CreatePanes(bool permanentMagnet, bool linear)
{
    CMotorDataDocument* data = GetMotorData();
    if (data == nullptr)
        return;
    // Must come first: the members are overwritten below, and CreateFeedbackPane would keep an old
    // resolver or encoder pane if its pointer were still set.
    DestroyMotorPanes();
    if (permanentMagnet) {
        auto* pane = new CMotorPMPane(data->GetMotorObject(), this);
        if (pane->Create(CMotorPMPane::TemplateId(), this)) {
            m_pmPane = pane;
            PlacePane(pane, IDC_MOTOR_PANE_PLACE);
        } else {
            delete pane;
        }
    } else {
        auto* pane = new CMotorACInductionPane(data->GetMotorObject(), linear, this);
        if (pane->Create(CMotorACInductionPane::TemplateId(), this)) {
            m_acInductionPane = pane;
            PlacePane(pane, IDC_MOTOR_PANE_PLACE);
        } else {
            delete pane;
        }
    }
    CreateFeedbackPane();
    // Uses the text set by SelectMotorType. "Brush" and "AC Induction" both give false here.
    const std::string typeText = GetDlgItemText(IDC_MOTOR_TYPE);
    auto* commutation = new CCommutationPane(typeText == "Brushless" || typeText == "Linear Brushless",
                                             data->GetFeedbackObject()->OptionCode, this, data);
    if (commutation->Create(CCommutationPane::TemplateId(), this)) {
        m_commutationPane = commutation;
        PlacePane(commutation, IDC_MOTOR_COMMUTATION_GROUP);
    } else {
        delete commutation;
    }
    auto* braking = new CMotorBrakingPane(this);
    if (braking->Create(CMotorBrakingPane::TemplateId(), this)) {
        m_brakingPane = braking;
        PlacePane(braking, IDC_MOTOR_BRAKING_GROUP);
    } else {
        delete braking;
    }
}

// Shows the rotary or the linear BiSS pane, depending on the motor that the feedback object
// belongs to. A feedback object without a motor counts as rotary.
void CMotorDataView::CreateBissPane()
{
    CMotorDataDocument* data = GetMotorData();
    CMotorFeedbackObject* feedback = data != nullptr ? data->GetFeedbackObject() : nullptr;
    if (feedback == nullptr)
        return;
    CMotorDataObject* motor = feedback->GetMotor();
    const bool linear = motor != nullptr && motor->IsLinear();
    // Neither branch runs when the fitting pane already exists, which is then just placed again.
    // Otherwise the opposite kind is destroyed first, so the two do not share the group box. If
    // Create fails, the pointer stays null and the next call tries again.
    if (m_bissPane == nullptr && !linear) {
        motor_data_view::Destroy(m_resolverPane);
        motor_data_view::Destroy(m_linearBissPane);
        UpdateData(TRUE);
        auto* pane = new CBissFeedbackPane(feedback, this);
        if (!pane->Create(CBissFeedbackPane::TemplateId(), this)) {
            delete pane;
            return;
        }
        m_bissPane = pane;
    } else if (m_linearBissPane == nullptr && linear) {
        motor_data_view::Destroy(m_resolverPane);
        motor_data_view::Destroy(m_bissPane);
        UpdateData(TRUE);
        auto* pane = new CBissFeedbackLinearPane(feedback, this);
        if (!pane->Create(CBissFeedbackLinearPane::TemplateId(), this)) {
            delete pane;
            return;
        }
        m_linearBissPane = pane;
    }
    CDialog* shown = linear ? m_linearBissPane : m_bissPane;
    if (shown != nullptr) {
        PlacePane(shown, IDC_MOTOR_FEEDBACK_GROUP);
        shown->Invalidate();
    }
}

// Picks the feedback pane from the option code: 1, 4 and 5 give the resolver pane, 6 a BiSS pane,
// 7 the EnDat pane, and any other value the universal encoder pane. With code 2, for example, all
// three tests fail and the last block runs. An existing pane of the right kind is reused, not
// rebuilt.
void CMotorDataView::CreateFeedbackPane()
{
    CMotorDataDocument* data = GetMotorData();
    if (data == nullptr)
        return;
    const int optionCode = data->GetFeedbackObject()->OptionCode;
    if (optionCode == 1 || optionCode == 4 || optionCode == 5) {
        if (m_resolverPane == nullptr) {
            motor_data_view::Destroy(m_universalEncoderPane);
            UpdateData(TRUE);
            auto* pane = new CMotorConfResolverPane(this);
            pane->SetFeedbackObject(data->GetFeedbackObject());
            if (!pane->Create(CMotorConfResolverPane::kTemplateId, this)) {
                delete pane;
                return;
            }
            m_resolverPane = pane;
        }
        PlacePane(m_resolverPane, IDC_MOTOR_FEEDBACK_GROUP);
        return;
    }
    if (optionCode == 6) {
        CreateBissPane();
        return;
    }
    if (optionCode == 7) {
        if (m_endatPane == nullptr) {
            motor_data_view::Destroy(m_resolverPane);
            UpdateData(TRUE);
            auto* pane = new CUniversalEncoderEnDat_2_2_Pane(data->GetFeedbackObject(), this);
            if (!pane->Create(CUniversalEncoderEnDat_2_2_Pane::TemplateId(), this)) {
                delete pane;
                return;
            }
            m_endatPane = pane;
        }
        // Reached for new and reused panes alike, so the position, drawing and layout are brought
        // up to date in both cases.
        PlacePane(m_endatPane, IDC_MOTOR_FEEDBACK_GROUP);
        m_endatPane->Invalidate();
        m_endatPane->ShowLayout();
        return;
    }
    if (m_universalEncoderPane == nullptr) {
        motor_data_view::Destroy(m_resolverPane);
        UpdateData(TRUE);
        auto* pane = new CUniversalEncoderPane(data->GetFeedbackObject(), this);
        if (!pane->Create(CUniversalEncoderPane::TemplateId(), this)) {
            delete pane;
            return;
        }
        m_universalEncoderPane = pane;
    }
    PlacePane(m_universalEncoderPane, IDC_MOTOR_FEEDBACK_GROUP);
    m_universalEncoderPane->Invalidate();
}

void CMotorDataView::OnBrush()
{
    SelectMotorType("Brush");
}

void CMotorDataView::OnBrushless()
{
    SelectMotorType("Brushless");
}

void CMotorDataView::OnLinearBrushless()
{
    SelectMotorType("Linear Brushless");
}

void CMotorDataView::OnACInduction()
{
    SelectMotorType("AC Induction");
}

void CMotorDataView::OnLinearACInduction() {}

// Handles the menu button's click by reading which entry its popup returned. A result that matches
// no entry, such as a closed menu, leaves the type and the panes untouched.
void CMotorDataView::OnSelectMotor()
{
    try {
        // Saves typed manufacturer and model text in the motor object first, because
        // SelectMotorType ends by reloading the edits from it.
        UpdateData(TRUE);
        bool selected = true;
        bool brushless = false;
        switch (m_menuButton.m_nMenuResult) {
        case ID_MOTOR_BRUSH:
            SelectMotorType("Brush");
            break;
        case ID_MOTOR_BRUSHLESS:
            SelectMotorType("Brushless");
            brushless = true;
            break;
        case ID_MOTOR_LINEAR_BRUSHLESS:
            SelectMotorType("Linear Brushless");
            brushless = true;
            break;
        case ID_MOTOR_AC_INDUCTION:
            SelectMotorType("AC Induction");
            break;
        default:
            selected = false;
            break;
        }
        CMotorDataDocument* data = GetMotorData();
        // The panes are not rebuilt when ChangeMotorType gives no positive result, so the
        // commutation pane is told the type explicitly. The pointers are read after the switch,
        // since SelectMotorType may have replaced the panes.
        if (selected && m_commutationPane != nullptr && data != nullptr)
            m_commutationPane->SetMotorAndFeedback(brushless, data->GetFeedbackObject()->OptionCode);
        if (selected && m_universalEncoderPane != nullptr)
            m_universalEncoderPane->UpdateResolutionFormat();
    } catch (const _com_error& error) {
        Report(error);
    }
    UpdateData(FALSE);
    SetApplyState(true, 0);
}

void CMotorDataView::OnRotationDirectionChanged()
{
    UpdateData(TRUE);
    auto* direction = GetDlgItemAs<CComboBox>(IDC_MOTOR_DIRECTION);
    CMotorDataDocument* data = GetMotorData();
    // GetCurSel gives -1 when nothing is selected, and that must not reach the feedback object. A
    // valid index is written at once, without waiting for apply.
    if (direction != nullptr && data != nullptr && direction->GetCurSel() >= 0)
        data->GetFeedbackObject()->EncoderDirection1 = direction->GetCurSel();
    SetApplyState(true, 0);
}

void CMotorDataView::OnIdentityChanged()
{
    // The motor's own texts put into the edits (first display, refresh)
    // change nothing.
    CMotorDataDocument* data = GetMotorData();
    // Setting an edit's text from code raises the same notification as typing. With a stored model
    // of "A1", loading "A1" is ignored, while typing "A12" differs and marks the page modified.
    if (m_refreshing ||
        (data != nullptr && GetDlgItemText(IDC_MOTOR_MANUFACTURER) == data->GetMotorObject()->Manufacturer &&
         GetDlgItemText(IDC_MOTOR_MODEL) == data->GetMotorObject()->Model))
        return;
    SetApplyState(true, 0);
}

// Takes the option code from wParam rather than from the feedback object, so the commutation pane
// follows the value sent with the message. The result is 1 in every case, including after a
// reported error.
LRESULT CMotorDataView::OnFeedbackTypeChanged(WPARAM wParam, LPARAM)
{
    CMotorDataDocument* data = GetMotorData();
    if (m_commutationPane == nullptr || data == nullptr)
        return 1;
    try {
        m_commutationPane->SetMotorAndFeedback(data->GetMotorObject()->GetTypeName() != "Brush",
                                               static_cast<int>(wParam));
    } catch (const _com_error& error) {
        Report(error);
    }
    return 1;
}

// Reformats the displayed resolution in whichever of these panes exists.
LRESULT CMotorDataView::OnUnitsChanged(WPARAM, LPARAM)
{
    try {
        if (m_universalEncoderPane != nullptr)
            m_universalEncoderPane->UpdateResolutionFormat();
        if (m_endatPane != nullptr)
            m_endatPane->UpdateLineUnits();
    } catch (const _com_error& error) {
        Report(error);
    }
    return 1;
}

// Relays both parameters unchanged. SendMessage returns after the pane has handled the message;
// without a commutation pane the state is dropped and the answer is still 1.
LRESULT CMotorDataView::OnForwardToCommutation(WPARAM wParam, LPARAM lParam)
{
    if (m_commutationPane != nullptr)
        m_commutationPane->SendMessage(motor_data_view::WM_INDEX_STATE, wParam, lParam);
    return 1;
}

LRESULT CMotorDataView::OnForwardHasEncoderToCommutation(WPARAM wParam, LPARAM lParam)
{
    if (m_commutationPane != nullptr)
        m_commutationPane->SendMessage(motor_data_view::WM_HAS_ENCODER_STATE, wParam, lParam);
    return 1;
}

// Returns true when there is nothing to check: no encoder pane, or no feedback object. A resolver
// pane alone does not trigger the check. On a refusal the message has been shown already, so
// callers just stop.
bool CMotorDataView::ResolutionFitsMaximumSpeed()
{
    // Only the encoder panes edit a resolution the rule speaks of.
    if (m_universalEncoderPane == nullptr && m_bissPane == nullptr && m_linearBissPane == nullptr &&
        m_endatPane == nullptr)
        return true;
    CMotorDataDocument* data = GetMotorData();
    CMotorFeedbackObject* feedback = data != nullptr ? data->GetFeedbackObject() : nullptr;
    if (feedback == nullptr)
        return true;
    double largest = 0.0;
    // The qualifier is needed because the member function of the same name would otherwise be
    // found first. The call fills in the limit that the message quotes.
    if (qvx_motor::ResolutionFitsMaximumSpeed(*feedback, largest))
        return true;
    GetMessageBoxService().Show(this, qvx_motor::ResolutionTooLargeMessage(largest), "", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Checks the resolution first, so that no transfer is put up for approval when the data is refused
// anyway. The feedback transfer is asked about only once the drive configuration transfer is
// approved. Without a transfer manager there is nothing to approve and the data passes.
bool CMotorDataView::IsDataValid()
{
    if (!ResolutionFitsMaximumSpeed())
        return false;
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* transfers = services != nullptr ? services->GetTransferManager() : nullptr;
    if (transfers == nullptr)
        return true;
    if (!transfers->ApproveChange(motor_data_view::kDriveConfigurationTransfer))
        return false;
    return transfers->ApproveChange(motor_data_view::kFeedbackTransfer);
}

void CMotorDataView::Report(const std::exception& error)
{
    // Casting a pointer gives null for other exceptions instead of throwing, and those fall back
    // to what().
    const auto* comError = dynamic_cast<const _com_error*>(&error);
    AfxMessageBox(comError != nullptr ? comError->Description() : std::string(error.what()), MB_OK | MB_ICONERROR);
}

// A COM error thrown by any step leaves ApplyOrReport at that point. Steps already done are not
// undone, and if the error comes before SetApplyState(false, 0), the page still counts as modified
// and can be applied again.
void CMotorDataView::OnApply()
{
    if (!IsModified())
        return;
    try {
        ApplyOrReport();
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CMotorDataView::ApplyOrReport()
{
    // Every way to Apply refuses a resolution at which the motor's maximum
    // speed no longer fits the velocity limits, before anything is asked
    // or written.
    UpdateData(TRUE);
    if (!ResolutionFitsMaximumSpeed())
        return;
    const bool connected = qvx_motor::IsConnected();
    bool storeAfter = false;
    // Storing to NVM is confirmed before the bridge or any pane is touched, so answering No stops
    // there. The store itself waits until the new data has been applied.
    if (IsApplying() && connected) {
        if (AfxMessageBox("This will store the Project to NVM, are you sure you want to continue?",
                          MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        storeAfter = true;
    }
    IMotorServices* services = GetMotorServices();
    // The bridge is disabled before the first pane applies, so the new motor settings are not
    // written while the drive is enabled. The box has just an OK button: it informs and cannot
    // cancel.
    if (connected && services != nullptr && services->IsDriveEnabled()) {
        AfxMessageBox("The Bridge will be disabled to apply the new Motor Data settings.", MB_OK | MB_ICONINFORMATION);
        qvx_motor::CommandDisableBridge();
    }
    UpdateData(TRUE);
    // Panes in the order: braking, commutation, resolver, universal encoder,
    // AC induction, permanent magnet, BiSS, linear BiSS, EnDat.
    if (m_brakingPane != nullptr)
        m_brakingPane->Apply();
    if (m_commutationPane != nullptr)
        m_commutationPane->Apply();
    // The member is a plain CDialog pointer, so the cast is needed to reach Apply. Casting null
    // gives null, so the one test also covers an absent pane. The BiSS panes below work the same
    // way.
    if (auto* resolver = dynamic_cast<CMotorConfResolverPane*>(m_resolverPane))
        resolver->Apply();
    if (m_universalEncoderPane != nullptr)
        m_universalEncoderPane->Apply();
    if (m_acInductionPane != nullptr)
        m_acInductionPane->Apply();
    if (m_pmPane != nullptr)
        m_pmPane->Apply();
    if (auto* biss = dynamic_cast<CBissFeedbackPane*>(m_bissPane))
        biss->Apply();
    if (auto* linearBiss = dynamic_cast<CBissFeedbackLinearPane*>(m_linearBissPane))
        linearBiss->Apply();
    if (m_endatPane != nullptr)
        m_endatPane->Apply();
    // Comes after all the panes, so the document commits what they have just applied.
    if (CMotorDataDocument* data = GetMotorData())
        data->Apply();
    // Has to follow the document's Apply; stored earlier, the NVM would receive the previous
    // settings.
    if (storeAfter && services != nullptr)
        services->StoreToDrive();
    // Reached only when nothing above threw. The page is marked unmodified before the project is
    // flagged and the other documents are updated.
    SetApplyState(false, 0);
    if (IEditingServices* editing = GetEditingServices())
        editing->SetProjectModified();
    if (services != nullptr)
        services->UpdateAllDocuments(this);
}
