/*
 * Edits the drive's jogging record through a private Jog and a JogEditor. OnInitPane ensures the
 * transfer, subscribes to it and loads the record of the edited model into the jog; leaving an
 * edit sends its text through ApplyEdit to the editor and then back into that record. Apply writes
 * the record to the drive, and transfer notifications call Reload, which loads the jog from the
 * record again. CleanUp ends the subscription and puts the drive's values back into the edited
 * record, so edits that were never written do not linger.
 */
#include "app/motion/JogEditPane.h"

#include "app/framework/editing/EditingServices.h"
#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/motion/Jog.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/EndSubscription.h"
#include "app/motion/MoveEditors.h"
#include "app/resources/MotionPanelResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

constexpr int kJoggingClass = 23;
constexpr const char* kInvalidQuestion = "Jogging parameters are invalid. Continue with partial save?";

struct FieldEdit {
    int field;
    int edit;
};

// Shown in this order; velocities 2 and 3 only where the drive has them.
constexpr FieldEdit kFields[] = {
    {kv_ii::kFieldJogSpeed0, IDC_JE_V0},       {kv_ii::kFieldJogSpeed0 + 1, IDC_JE_V1},
    {kv_ii::kFieldJogSpeed0 + 2, IDC_JE_V2},   {kv_ii::kFieldJogSpeed0 + 3, IDC_JE_V3},
    {kv_ii::kFieldAcceleration, IDC_JE_ACCEL}, {kv_ii::kFieldDeceleration, IDC_JE_DECEL},
    {kv_ii::kFieldJerk, IDC_JE_JERK},
};

std::string Formatted(double value)
{
    std::string text;
    NumberFormatter::Instance().FormatByKind(0, value, text);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CJogEditPane, CQVXSetupPane)
ON_EN_SETFOCUS(IDC_JE_V0, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_JE_V1, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_JE_V2, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_JE_V3, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_JE_ACCEL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_JE_DECEL, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_JE_JERK, &CQVXSetupPane::OnEditSetFocus)
ON_EN_CHANGE(IDC_JE_V0, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_JE_V1, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_JE_V2, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_JE_V3, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_JE_ACCEL, &CQVXSetupPane::OnEditChange)
ON_EN_CHANGE(IDC_JE_DECEL, &CQVXSetupPane::OnEditChange)
ON_EN_KILLFOCUS(IDC_JE_V0, &CJogEditPane::OnKillFocusVelocity0)
ON_EN_KILLFOCUS(IDC_JE_V1, &CJogEditPane::OnKillFocusVelocity1)
ON_EN_KILLFOCUS(IDC_JE_V2, &CJogEditPane::OnKillFocusVelocity2)
ON_EN_KILLFOCUS(IDC_JE_V3, &CJogEditPane::OnKillFocusVelocity3)
ON_EN_KILLFOCUS(IDC_JE_ACCEL, &CJogEditPane::OnKillFocusAccel)
ON_EN_KILLFOCUS(IDC_JE_DECEL, &CJogEditPane::OnKillFocusDecel)
ON_EN_KILLFOCUS(IDC_JE_JERK, &CJogEditPane::OnKillFocusJerk)
END_MESSAGE_MAP()

CJogEditPane::JogUpdateSubscriber::~JogUpdateSubscriber()
{
    // If the subscriber is destroyed while still attached, the pane forgets it and the manager
    // together, so CleanUp makes no use of either afterwards.
    if (m_pane != nullptr) {
        m_pane->m_subscriber = nullptr;
        m_pane->m_manager = nullptr;
    }
}

bool CJogEditPane::JogUpdateSubscriber::TransferWritten(int)
{
    // After Detach there is no pane to reload, and the notification is simply accepted.
    if (m_pane != nullptr)
        m_pane->Reload();
    return true;
}

bool CJogEditPane::JogUpdateSubscriber::TransferRead(int)
{
    if (m_pane != nullptr)
        m_pane->Reload();
    return true;
}

CJogEditPane::CJogEditPane(CWnd* parent, kv_ii::IMoveEditorContext* context)
    : CQVXSetupPane(IDD_JOG_EDIT, parent),
      m_context(context)
{
    RegisterMotionPanelResources();
    static const int edits[] = {IDC_JE_ACCEL, IDC_JE_DECEL, IDC_JE_V0, IDC_JE_V1, IDC_JE_V2, IDC_JE_V3};
    AddNumericEdits(edits, 6);
    AddEnableControls(edits, 6);
}

CJogEditPane::~CJogEditPane()
{
    CleanUp();
}

int CJogEditPane::GetTemplateId()
{
    return IDD_JOG_EDIT;
}

void CJogEditPane::OnInitPane()
{
    IEditingServices* services = GetEditingServices();
    m_manager = services != nullptr ? services->GetTransferManager() : nullptr;
    // Without a manager the pane stays without an editor, and Reload, ShowData, ApplyEdit,
    // Validate and Apply all return early on that.
    if (m_manager == nullptr)
        return;
    m_manager->EnsureTransfer(kJoggingClass);
    m_subscriber = new JogUpdateSubscriber(this);
    m_manager->Subscribe(m_subscriber, {kJoggingClass});
    // This is the record of the edited model, not the drive's: edits collect here until Apply
    // writes them.
    m_settings = &m_manager->GetEditedModel()->GetMotion().GetJogging();
    m_jog = std::make_unique<qvx_drive::Jog>(0);
    m_editor = std::make_unique<kv_ii::JogEditor>(m_jog.get(), m_context);
    m_editor->SetWindow(GetParent());
    m_editor->SetDetached();
    // The speed count comes from the record, so it must be loaded before the editor is asked which
    // speed fields are enabled.
    m_editor->LoadSettings(*m_settings);
    // Speed 2 stands for both optional speeds: with a count of 2 the test 2 < 2 fails and the rows
    // of speeds 2 and 3 are given up.
    if (!m_editor->IsFieldEnabled(kv_ii::kFieldJogSpeed0 + 2))
        MoveRowsUp();
    SetControlsEnabled(IsPaneEnabled());
    ShowData();
    SetMove(m_jog.get());
}

void CJogEditPane::MoveRowsUp()
{
    // Gives a control's place in the pane's client coordinates, which SetWindowPos expects for a
    // child window. A control that is not there gives the rectangle as constructed.
    const auto rectOf = [this](int id) {
        CRect rect;
        if (CWnd* control = GetDlgItem(id)) {
            control->GetWindowRect(&rect);
            ScreenToClient(&rect);
        }
        return rect;
    };
    // Hidden controls keep their rectangles, so they can still serve as targets for the moves
    // below.
    for (int id : {IDC_JE_V2_LABEL, IDC_JE_V2, IDC_JE_V2_UNIT, IDC_JE_V3_LABEL, IDC_JE_V3, IDC_JE_V3_UNIT}) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(SW_HIDE);
            control->EnableWindow(FALSE);
        }
    }
    // Each pair is the control to move and the control whose place it takes: acceleration goes to
    // the row of speed 2, deceleration to that of speed 3.
    const int moves[][2] = {
        {IDC_JE_ACCEL_LABEL, IDC_JE_V2_LABEL}, {IDC_JE_ACCEL, IDC_JE_V2}, {IDC_JE_ACCEL_UNIT, IDC_JE_V2_UNIT},
        {IDC_JE_DECEL_LABEL, IDC_JE_V3_LABEL}, {IDC_JE_DECEL, IDC_JE_V3}, {IDC_JE_DECEL_UNIT, IDC_JE_V3_UNIT}};
    for (const auto& move : moves) {
        const CRect target = rectOf(move[1]);
        if (CWnd* control = GetDlgItem(move[0]))
            control->SetWindowPos(nullptr, target.left, target.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void CJogEditPane::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    m_positionText = position;
    m_velocityText = velocity;
    for (int id : {IDC_JE_V0_UNIT, IDC_JE_V1_UNIT, IDC_JE_V2_UNIT, IDC_JE_V3_UNIT})
        SetDlgItemText(id, velocity);
    // The ramps extend the velocity's unit: with "mm/s" the acceleration reads "mm/s/s" and the
    // jerk "mm/s/s/s".
    SetDlgItemText(IDC_JE_ACCEL_UNIT, velocity + "/s");
    SetDlgItemText(IDC_JE_DECEL_UNIT, velocity + "/s");
    SetDlgItemText(IDC_JE_JERK_UNIT, velocity + "/s/s");
    // Has no effect before OnInitPane has made the editor.
    Reload();
}

void CJogEditPane::Reload()
{
    if (!m_editor || m_settings == nullptr)
        return;
    // Accepted field edits survive this, because ApplyEdit has already stored them in the same
    // record.
    m_editor->LoadSettings(*m_settings);
    ShowData();
}

void CJogEditPane::ShowData()
{
    if (!m_editor)
        return;
    const bool four = m_editor->IsFieldEnabled(kv_ii::kFieldJogSpeed0 + 2);
    // The loop below writes values back into the editor only to find out how they will be held,
    // not as user edits, so the editor is suspended meanwhile.
    m_editor->SetSuspended(true);
    for (const FieldEdit& entry : kFields) {
        if (!four && (entry.edit == IDC_JE_V2 || entry.edit == IDC_JE_V3))
            continue;
        double value = 0.0;
        std::string text;
        // The value is read, written back through the editor's range check and read again, so the
        // text shows what the editor really holds. A value the editor refuses, such as a speed of
        // 0, leaves the edit empty.
        if (m_editor->GetDouble(entry.field, value) && m_editor->ChangeDouble(entry.field, value) &&
            m_editor->GetDouble(entry.field, value))
            text = Formatted(value);
        std::string ignored;
        // A refusal while showing is no input error; taking the message here keeps it from turning
        // up at a later edit.
        m_editor->TakeError(ignored);
        SetDlgItemText(entry.edit, text);
    }
    m_editor->SetSuspended(false);
}

// Common path of the kill-focus handlers: checks the text, changes the field if the text differs
// from the formatted present value, shows the value as held and stores the whole jog in the edited
// record.
void CJogEditPane::ApplyEdit(int field, int controlId)
{
    if (!m_editor || !CheckNumberEntered(controlId))
        return;
    double current = 0.0;
    m_editor->GetDouble(field, current);
    const std::string shown = Formatted(current);
    std::string text = GetDlgItemText(controlId);
    double value = 0.0;
    bool readable = true;
    // Empty text that gets this far counts as readable with the value 0, which the editor's own
    // range check then judges.
    if (!text.empty())
        readable = NumberFormatter::Instance().ParseNumber(0, text, value);
    // The text as typed, not the number it reads as, decides a change.
    if (readable && GetDlgItemText(controlId) != shown) {
        // On a refusal the typed text stays in the edit for correction, and the early return
        // leaves the record untouched.
        if (!m_editor->ChangeDouble(field, value)) {
            std::string error;
            m_editor->TakeError(error);
            ShowInputError(controlId, error);
            return;
        }
        SetMove(m_jog.get());
    }
    for (const FieldEdit& entry : kFields) {
        if (entry.edit == controlId) {
            double now = 0.0;
            // The editor may have rounded the number to the drive's resolution, so the text is
            // replaced by the value now held.
            SetDlgItemText(controlId, m_editor->GetDouble(field, now) ? Formatted(now) : std::string());
        }
    }
    if (m_settings != nullptr)
        m_editor->StoreSettings(*m_settings);
}

void CJogEditPane::OnKillFocusVelocity0()
{
    ApplyEdit(kv_ii::kFieldJogSpeed0, IDC_JE_V0);
}

void CJogEditPane::OnKillFocusVelocity1()
{
    ApplyEdit(kv_ii::kFieldJogSpeed0 + 1, IDC_JE_V1);
}

void CJogEditPane::OnKillFocusVelocity2()
{
    ApplyEdit(kv_ii::kFieldJogSpeed0 + 2, IDC_JE_V2);
}

void CJogEditPane::OnKillFocusVelocity3()
{
    ApplyEdit(kv_ii::kFieldJogSpeed0 + 3, IDC_JE_V3);
}

void CJogEditPane::OnKillFocusAccel()
{
    ApplyEdit(kv_ii::kFieldAcceleration, IDC_JE_ACCEL);
}

void CJogEditPane::OnKillFocusDecel()
{
    ApplyEdit(kv_ii::kFieldDeceleration, IDC_JE_DECEL);
}

void CJogEditPane::OnKillFocusJerk()
{
    ApplyEdit(kv_ii::kFieldJerk, IDC_JE_JERK);
}

bool CJogEditPane::Validate()
{
    if (!m_editor)
        return false;
    // A valid jog passes without a question; otherwise the user decides, and only Yes lets the
    // save go on.
    if (m_jog->IsValid())
        return true;
    return AfxMessageBox(kInvalidQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CJogEditPane::Apply()
{
    if (!m_editor || m_settings == nullptr || m_manager == nullptr)
        return false;
    // This must come before the write: its notification runs Reload, which would otherwise
    // overwrite the jog with older values from the record.
    m_editor->StoreSettings(*m_settings);
    // The write's notification reloads the jog, the user storage area
    // included, from the drive, which does not have a new plot time yet:
    // the plot time shown is kept and goes into the area's image again.
    const double plotTime = m_jog->GetExtraValue();
    // The modified mark goes only when the write succeeded, so a failed one can be tried again
    // with the next Apply.
    if (m_editor->IsModified() && m_manager->WriteTransfer(kJoggingClass, false, false))
        m_editor->SetModified(false);
    if (m_jog->GetExtraValue() != plotTime) {
        m_jog->SetExtraValue(plotTime);
        m_editor->StoreSettings(*m_settings);
    }
    ShowData();
    return true;
}

void CJogEditPane::PostNcDestroy()
{
    CleanUp();
    CQVXSetupPane::PostNcDestroy();
}

void CJogEditPane::CleanUp()
{
    // PostNcDestroy and the destructor both come here; only the first call does the work.
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    // Ending the subscription first keeps notifications from reaching a pane whose editor is gone.
    // The editor then goes before the jog, to which it holds a plain pointer.
    kv_ii::EndSubscription(m_subscriber, m_manager);
    m_editor.reset();
    m_jog.reset();
    // Edits never applied go: the edited record takes the drive's values.
    if (m_manager != nullptr && m_settings != nullptr)
        m_settings->CopyFrom(m_manager->GetDriveModel()->GetMotion().GetJogging());
    m_settings = nullptr;
}
