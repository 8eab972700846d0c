/*
 * Makes a command configuration follow the auxiliary or a virtual encoder, scaled by a pair of
 * input and output counts. OnInitDialog sets up the editor, switches the configuration to gearing
 * and derives the radio button from the editor's source. Later clicks go through SelectSource, and
 * each count goes to the editor when its box loses focus. Apply runs the editor's own Apply, and
 * ClearSource takes gearing and the source out of the configuration again.
 */
#include "app/loops/CSEncoderFollowingDialog.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/resources/CommandSourceResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {

// GetSourceCode reports 18 for the auxiliary encoder kind, also when there is no editor, and 28
// for every other kind.
constexpr int kAuxiliaryCode = 18;
constexpr int kVirtualCode = 28;

}  // namespace

BEGIN_MESSAGE_MAP(CCSEncoderFollowingDialog, CCSPulseSourcePane)
ON_BN_CLICKED(IDC_CS_FOLLOW_AUXILIARY, &CCSEncoderFollowingDialog::OnAuxiliaryEncoder)
ON_BN_CLICKED(IDC_CS_FOLLOW_VIRTUAL, &CCSEncoderFollowingDialog::OnVirtualEncoder)
ON_EN_KILLFOCUS(IDC_CS_FOLLOW_INPUT_COUNTS, &CCSEncoderFollowingDialog::OnKillFocusInputCounts)
ON_EN_KILLFOCUS(IDC_CS_FOLLOW_OUTPUT_COUNTS, &CCSEncoderFollowingDialog::OnKillFocusOutputCounts)
END_MESSAGE_MAP()

CCSEncoderFollowingDialog::CCSEncoderFollowingDialog(CWnd* parent)
    : CCSPulseSourcePane((EnsureCommandSourceResources(), kTemplateId), parent, qvx_drive::kSourceAuxiliaryEncoder)
{
    // The comma expression in the base initializer has already run EnsureCommandSourceResources
    // before the base constructor received the template id.
    static const int numeric[] = {IDC_CS_FOLLOW_INPUT_COUNTS, IDC_CS_FOLLOW_OUTPUT_COUNTS};
    AddNumericEdits(numeric, 2);
    static const int enables[] = {IDC_CS_FOLLOW_AUXILIARY, IDC_CS_FOLLOW_VIRTUAL};
    AddEnableControls(enables, 2);
}

void CCSEncoderFollowingDialog::DoDataExchange(CDataExchange* pDX)
{
    CCSPulseSourcePane::DoDataExchange(pDX);
    // DDX_Radio numbers the buttons of the group from the one named here, so m_radio 0 is the
    // auxiliary encoder and 1 the virtual one; SelectSource relies on the same order.
    DDX_Radio(pDX, IDC_CS_FOLLOW_AUXILIARY, m_radio);
}

BOOL CCSEncoderFollowingDialog::OnInitDialog()
{
    CCSPulseSourcePane::OnInitDialog();
    try {
        FollowingEditor* editor = SetUpEditor<FollowingEditor>();
        if (m_commandConfiguration != nullptr) {
            m_commandConfiguration->SetDeadbandEnabled(false);
            m_commandConfiguration->SetGearingEnabled(true);
        }
        int kind = qvx_drive::kSourceAuxiliaryEncoder;
        editor->GetEnum(FollowingEditor::kSource, kind);
        SetCommandSource(kind);
        // Any kind other than the auxiliary encoder selects the virtual button, matching the
        // choice GetSourceCode makes.
        m_radio = kind == qvx_drive::kSourceAuxiliaryEncoder ? 0 : 1;
        if (OffersOneSource())
            EnableControl(IDC_CS_FOLLOW_VIRTUAL, false);
        Refresh();
        ShowCounts();
        UpdateData(FALSE);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return TRUE;
}

// Without an editor the entries stay empty, so the size is 0 and the answer is false, which leaves
// the virtual button enabled.
bool CCSEncoderFollowingDialog::OffersOneSource()
{
    QVXDataEditor::EnumEntries entries;
    if (Editor() != nullptr)
        Editor()->GetEnumEntries(FollowingEditor::kSource, entries);
    return entries.size() == 1;
}

// Repeats the condition from OnInitDialog so that a later enable check gives the same answer for
// the virtual button.
bool CCSEncoderFollowingDialog::IsControlEnabled(int controlId)
{
    if (controlId == IDC_CS_FOLLOW_VIRTUAL && OffersOneSource())
        return false;
    return CCSPulseSourcePane::IsControlEnabled(controlId);
}

void CCSEncoderFollowingDialog::GetSourceCode(int& code)
{
    int kind = qvx_drive::kSourceAuxiliaryEncoder;
    if (Editor() != nullptr)
        Editor()->GetEnum(FollowingEditor::kSource, kind);
    code = kind == qvx_drive::kSourceAuxiliaryEncoder ? kAuxiliaryCode : kVirtualCode;
}

int CCSEncoderFollowingDialog::GetSourceCode()
{
    int code = 0;
    GetSourceCode(code);
    return code;
}

// The editor changes first: if ChangeEnum throws, SetCommandSource is skipped and the error is
// shown.
void CCSEncoderFollowingDialog::SelectSource(int radio, int kind)
{
    try {
        m_radio = radio;
        if (Editor() != nullptr)
            Editor()->ChangeEnum(FollowingEditor::kSource, kind);
        SetCommandSource(kind);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSEncoderFollowingDialog::OnAuxiliaryEncoder()
{
    SelectSource(0, qvx_drive::kSourceAuxiliaryEncoder);
}

void CCSEncoderFollowingDialog::OnVirtualEncoder()
{
    // The virtual encoder is represented by the communication channel kind.
    SelectSource(1, qvx_drive::kSourceCommunicationChannel);
}

void CCSEncoderFollowingDialog::OnKillFocusInputCounts()
{
    try {
        ApplyIntEdit(FollowingEditor::kInputCounts, IDC_CS_FOLLOW_INPUT_COUNTS);
        // Reading the field back makes the box show the value the editor holds, which need not be
        // the text typed.
        ShowFieldInt(FollowingEditor::kInputCounts, IDC_CS_FOLLOW_INPUT_COUNTS);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSEncoderFollowingDialog::OnKillFocusOutputCounts()
{
    try {
        ApplyIntEdit(FollowingEditor::kOutputCounts, IDC_CS_FOLLOW_OUTPUT_COUNTS);
        ShowFieldInt(FollowingEditor::kOutputCounts, IDC_CS_FOLLOW_OUTPUT_COUNTS);
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

void CCSEncoderFollowingDialog::ShowCounts()
{
    ShowFieldInt(FollowingEditor::kInputCounts, IDC_CS_FOLLOW_INPUT_COUNTS);
    ShowFieldInt(FollowingEditor::kOutputCounts, IDC_CS_FOLLOW_OUTPUT_COUNTS);
}

bool CCSEncoderFollowingDialog::Apply()
{
    try {
        // A missing editor counts as success. The counts are shown again even when the editor's
        // Apply returns false.
        const bool applied = Editor() == nullptr || Editor()->Apply();
        ShowCounts();
        return applied;
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
        return false;
    }
}

void CCSEncoderFollowingDialog::Refresh()
{
    // UpdateData needs a window, and this may be called before one exists. Only the radio buttons
    // are updated here; the counts are left to ShowCounts.
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
}

void CCSEncoderFollowingDialog::ClearSource()
{
    if (m_commandConfiguration == nullptr)
        return;
    // OnInitDialog switched gearing on, so it must go off together with the source, or it would
    // stay on for the source type chosen next.
    m_commandConfiguration->SetGearingEnabled(false);
    m_commandConfiguration->SetSource(qvx_drive::kSlotCommandInput,
                                      qvx_drive::ControlSource(qvx_drive::kSourceNone, 0));
}
