/*
 * Describes seven position fields and their unit labels as tables for CLimitEditView, and adds a
 * check box that switches the limits off. OnInitialUpdate creates the PositionLimitsEditor that
 * the other methods reach through GetEditor. The box means the opposite of the editor's
 * kLimitsEnabled value, so InitView and OnDisableLimits each invert it. Closing the page cancels
 * the editor.
 */
#include "app/config/DriveConfPositionLimitsView.h"

#include "app/editors/PositionLimitsEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr const char* kTitle = "Position Limits";
// As a printf format this gives eight significant digits, padded on the left to twelve characters:
// 1234.56789 becomes 1234.5679 after three spaces.
constexpr const char* kFormat = "%12.8g";
constexpr int kDigits = 8;
using E = PositionLimitsEditor;

constexpr CLimitEditView::FieldBox kFields[] = {
    {E::kInHomeWindow, IDC_POS_IN_HOME, kDigits, kFormat},
    {E::kInPositionWindow, IDC_POS_IN_POSITION, kDigits, kFormat},
    {E::kFollowingErrorWindow, IDC_POS_FOLLOWING_ERROR, kDigits, kFormat},
    {E::kMaxMeasured, IDC_POS_MAX_MEASURED, kDigits, kFormat},
    {E::kMinMeasured, IDC_POS_MIN_MEASURED, kDigits, kFormat},
    {E::kMaxTarget, IDC_POS_MAX_TARGET, kDigits, kFormat},
    {E::kMinTarget, IDC_POS_MIN_TARGET, kDigits, kFormat},
};

// Every label takes its unit from kInPositionWindow, so all seven show the same one.
constexpr CLimitEditView::UnitLabel kUnits[] = {
    {IDC_POS_IN_HOME_UNIT, E::kInPositionWindow},         {IDC_POS_IN_POSITION_UNIT, E::kInPositionWindow},
    {IDC_POS_FOLLOWING_ERROR_UNIT, E::kInPositionWindow}, {IDC_POS_MAX_MEASURED_UNIT, E::kInPositionWindow},
    {IDC_POS_MIN_MEASURED_UNIT, E::kInPositionWindow},    {IDC_POS_MAX_TARGET_UNIT, E::kInPositionWindow},
    {IDC_POS_MIN_TARGET_UNIT, E::kInPositionWindow},
};

UINT EnsureTemplate()
{
    EnsureLimitResources();
    return IDD_POSITION_LIMITS;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDriveConfPositionLimitsView)

BEGIN_MESSAGE_MAP(CDriveConfPositionLimitsView, CLimitEditView)
LIMIT_FIELD_EDIT(IDC_POS_IN_HOME)
LIMIT_FIELD_EDIT(IDC_POS_IN_POSITION)
LIMIT_FIELD_EDIT(IDC_POS_FOLLOWING_ERROR)
LIMIT_FIELD_EDIT(IDC_POS_MAX_MEASURED)
LIMIT_FIELD_EDIT(IDC_POS_MIN_MEASURED)
LIMIT_FIELD_EDIT(IDC_POS_MAX_TARGET)
LIMIT_FIELD_EDIT(IDC_POS_MIN_TARGET)
ON_BN_CLICKED(IDC_POS_DISABLE, &CDriveConfPositionLimitsView::OnDisableLimits)
END_MESSAGE_MAP()

CDriveConfPositionLimitsView::CDriveConfPositionLimitsView() : CLimitEditView(EnsureTemplate(), kFields, kUnits)
{
    static const int enables[] = {IDC_POS_DISABLE};
    AddEnableControls(enables, 1);
}

CDriveConfPositionLimitsView::~CDriveConfPositionLimitsView() = default;

void CDriveConfPositionLimitsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    IEditingServices* services = GetEditingServices();
    auto* editor = new PositionLimitsEditor(services != nullptr ? services->GetDriveAdapter() : nullptr,
                                            services != nullptr ? services->GetTransferManager() : nullptr);
    // The translation is set before Open, so the editor already has it when it opens.
    editor->SetUserUnitsTranslation(GetUserUnitsTranslation());
    editor->Open();
    editor->SetWindow(this);
    SetEditor(editor);
    CLimitEditView::OnInitialUpdate();
}

void CDriveConfPositionLimitsView::InitView()
{
    // Starting at 1 leaves the box unchecked when there is no editor to ask. A stored 0 gives
    // m_disable 1, a checked box.
    int enabled = 1;
    if (QVXDataEditor* editor = GetEditor())
        editor->GetEnum(E::kLimitsEnabled, enabled);
    m_disable = enabled == 0 ? 1 : 0;
    // Loading the box is not an edit, so the page starts with nothing pending.
    SetPendingFlag(false);
    SetHelpContext(kHelpTopic, kHelpId);
}

void CDriveConfPositionLimitsView::DoDataExchange(CDataExchange* pDX)
{
    CLimitEditView::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_POS_DISABLE, m_disable);
}

void CDriveConfPositionLimitsView::OnDisableLimits()
{
    // Brings the new check state into m_disable first; a checked box then sends 0 to the editor,
    // an unchecked one 1.
    UpdateData(TRUE);
    if (QVXDataEditor* editor = GetEditor())
        editor->ChangeEnum(E::kLimitsEnabled, m_disable != 0 ? 0 : 1);
}

void CDriveConfPositionLimitsView::OnCloseView()
{
    // A missing editor makes the cast null, and closing then does nothing.
    if (auto* editor = dynamic_cast<TransferEditor*>(GetEditor()))
        editor->Cancel();
}
