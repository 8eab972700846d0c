#include "app/motor/UniversalEncoderPane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using namespace qvx_motor;

namespace {
namespace universal_encoder_pane {

constexpr int kOptionCodeParameter = 0x2C000C;
constexpr int kPositionFeedback0 = 0x2F004B;
constexpr int kPositionFeedback1 = 0x2F004C;
constexpr int kVelocityFeedback0 = 0x2F0049;
constexpr int kVelocityFeedback1 = 0x2F004A;
constexpr int kEncoderPositionSource = 7;
constexpr int kEncoderVelocitySource = 4;
constexpr int kMaxAbsRange = 2147483647;
constexpr int kMaxBits = 38;
constexpr int kMaxWorkingBits = 31;

const char* const kTypeTexts[] = {"No Encoder", "Absolute Encoder", "Incremental Encoder", "1Vp-p Sin/Cos Encoder",
                                  "Digital / BiSS"};
const char* const kInterpolations[] = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512"};

// The rows of the universal pane: label, control, unit (0: none).
constexpr int kRowIds[6][3] = {
    {IDC_UE_POLARITY_LABEL, IDC_UE_POLARITY, 0},
    {IDC_UE_SERIAL_LABEL, IDC_UE_SERIAL, 0},
    {IDC_UE_ABS_RANGE_LABEL, IDC_UE_ABS_RANGE, IDC_UE_ABS_RANGE_UNIT},
    {IDC_UE_RESOLUTION_LABEL, IDC_UE_RESOLUTION, IDC_UE_RESOLUTION_UNIT},
    {IDC_UE_INTERPOLATION_LABEL, IDC_UE_INTERPOLATION, 0},
    {IDC_UE_INDEX, 0, 0},
};
constexpr size_t kPolarityRow = 0;
constexpr size_t kSerialRow = 1;
constexpr size_t kAbsRangeRow = 2;
constexpr size_t kInterpolationRow = 4;

// One flag for every universal pane of the process.
bool g_absRangeInvalid = false;

bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

int ListIndexOfType(int code)
{
    switch (code) {
    case -1:
        return 0;
    case 0:
        return 2;
    case 2:
        return 1;
    default:
        return 3;
    }
}

std::string CaptionOfOptionCode(int optionCode)
{
    switch (optionCode) {
    case 0:
        return "Incremental Encoder";
    case 2:
        return "Absolute Encoder";
    case 3:
        return "1Vp-p Sin/Cos Encoder";
    default:
        return "No Encoder";
    }
}

void FillList(CComboBox* list, std::initializer_list<const char*> texts)
{
    if (list == nullptr)
        return;
    list->ResetContent();
    for (const char* text : texts)
        list->AddString(text);
}

int TruncatedInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace universal_encoder_pane
}  // namespace

// ---------------------------------------------------------------- edits

BEGIN_MESSAGE_MAP(CUpdatingMaskedEdit, CQVXMaskedEdit)
ON_CONTROL_REFLECT(EN_CHANGE, &CUpdatingMaskedEdit::OnChangeThenUpdate)
END_MESSAGE_MAP()

void CUpdatingMaskedEdit::OnChangeThenUpdate()
{
    OnChange();
    if (CWnd* dialog = GetParent())
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_UPDATE), reinterpret_cast<LPARAM>(this));
}

// ---------------------------------------------------------------- universal

BEGIN_MESSAGE_MAP(CUniversalEncoderPane, CDialogEx)
ON_CBN_SELCHANGE(IDC_UE_POLARITY, &CUniversalEncoderPane::OnPolarityChanged)
ON_CBN_SELCHANGE(IDC_UE_SERIAL, &CUniversalEncoderPane::OnSerialChanged)
ON_CBN_SELCHANGE(IDC_UE_INTERPOLATION, &CUniversalEncoderPane::OnInterpolationChanged)
ON_BN_CLICKED(IDC_UE_INDEX, &CUniversalEncoderPane::OnIndexClicked)
ON_BN_CLICKED(IDC_UE_HAS_ENCODER, &CUniversalEncoderPane::OnHasEncoderClicked)
ON_EN_UPDATE(IDC_UE_ABS_RANGE, &CUniversalEncoderPane::OnRangeChange)
ON_EN_UPDATE(IDC_UE_RESOLUTION, &CUniversalEncoderPane::OnRangeChange)
ON_EN_KILLFOCUS(IDC_UE_ABS_RANGE, &CUniversalEncoderPane::OnRangeKillFocus)
ON_EN_KILLFOCUS(IDC_UE_RESOLUTION, &CUniversalEncoderPane::OnRangeKillFocus)
END_MESSAGE_MAP()

CUniversalEncoderPane::CUniversalEncoderPane(CMotorFeedbackObject* feedback, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_UNIVERSAL_ENCODER_PANE), parent),
      m_feedback(feedback),
      m_parent(parent),
      m_readOnly(!universal_encoder_pane::HasExclusiveAccess())
{
}

CUniversalEncoderPane::~CUniversalEncoderPane() = default;

UINT CUniversalEncoderPane::TemplateId()
{
    EnsureMotorResources();
    return IDD_UNIVERSAL_ENCODER_PANE;
}

bool CUniversalEncoderPane::IsAbsRangeInvalid()
{
    return universal_encoder_pane::g_absRangeInvalid;
}

void CUniversalEncoderPane::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_UE_HAS_ENCODER, m_hasEncoder);
    DDX_Check(pDX, IDC_UE_INDEX, m_index);
}

void CUniversalEncoderPane::Report(const std::exception& error)
{
    const auto* comError = dynamic_cast<const _com_error*>(&error);
    AfxMessageBox(comError != nullptr ? comError->Description() : std::string(error.what()), MB_OK | MB_ICONERROR);
}

void CUniversalEncoderPane::NotifyParent(WPARAM pending)
{
    if (m_parent != nullptr && m_started)
        m_parent->SendMessage(WM_DATA_CHANGED, pending, 0);
}

BOOL CUniversalEncoderPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_feedback == nullptr)
        return TRUE;
    try {
        CommutationCache::Reset();
        m_absRange.SubclassDlgItem(IDC_UE_ABS_RANGE, this);
        m_resolution.SubclassDlgItem(IDC_UE_RESOLUTION, this);
        m_absRange.SetValidChars("1234567890");
        m_resolution.SetValidChars("1234567890.");
        m_absRange.SetDecimals(0);
        const int absMaximum = universal_encoder_pane::TruncatedInt(
            std::min(m_feedback->Resolution * 65535.0, double(universal_encoder_pane::kMaxAbsRange)));
        m_absRange.BindInt(this, &m_feedback->StepsPerRevolution, 1, std::max(absMaximum, 1), "Abs Range", m_readOnly);
        m_resolution.BindDouble(this, &m_feedback->Resolution, 1, universal_encoder_pane::kMaxAbsRange, "Resolution",
                                m_readOnly);
        UpdateResolutionFormat();

        universal_encoder_pane::FillList(GetDlgItemAs<CComboBox>(IDC_UE_TYPE),
                                         {universal_encoder_pane::kTypeTexts[0], universal_encoder_pane::kTypeTexts[1],
                                          universal_encoder_pane::kTypeTexts[2], universal_encoder_pane::kTypeTexts[3],
                                          universal_encoder_pane::kTypeTexts[4]});
        auto* interpolation = GetDlgItemAs<CComboBox>(IDC_UE_INTERPOLATION);
        if (interpolation != nullptr) {
            interpolation->ResetContent();
            for (const char* text : universal_encoder_pane::kInterpolations)
                interpolation->AddString(text);
            interpolation->SetCurSel(m_feedback->PositionInterpolation);
        }
        auto* polarity = GetDlgItemAs<CComboBox>(IDC_UE_POLARITY);
        universal_encoder_pane::FillList(polarity, {"Inverted", "Standard"});
        if (polarity != nullptr)
            polarity->SetCurSel(m_feedback->EncoderDirection0);
        auto* serial = GetDlgItemAs<CComboBox>(IDC_UE_SERIAL);
        universal_encoder_pane::FillList(serial, {"Unassigned", "Hiperface", "EnDat"});
        if (serial != nullptr) {
            if (GetInt(universal_encoder_pane::kOptionCodeParameter) == 7)
                serial->AddString("EnDat 2.2");
            serial->SetCurSel(m_feedback->SerialEncoderType);
        }
        for (const int id : {IDC_UE_INTERPOLATION, IDC_UE_POLARITY, IDC_UE_SERIAL}) {
            if (CWnd* list = GetDlgItem(id))
                list->EnableWindow(!m_readOnly);
        }

        for (size_t row = 0; row < kRows; ++row) {
            for (size_t i = 0; i < 3; ++i) {
                if (CWnd* control = universal_encoder_pane::kRowIds[row][i] != 0
                                        ? GetDlgItem(universal_encoder_pane::kRowIds[row][i])
                                        : nullptr) {
                    control->GetWindowRect(&m_rowRects[row][i]);
                    ScreenToClient(&m_rowRects[row][i]);
                }
            }
        }
        m_index = m_feedback->SyncCountsSet ? 1 : 0;

        m_hasEncoder = CommutationCache::IsEncoderUsed() ? 1 : 0;
        UpdateData(FALSE);
        if (m_hasEncoder == 0) {
            for (size_t row = 0; row < kRows; ++row)
                ShowRow(row, false);
        }
        m_savedOptionCode = m_feedback->OptionCode;
        m_rememberedType = m_savedOptionCode;
        if (m_hasEncoder == 0)
            SetEncoderType(-1);
        else if (m_savedOptionCode == 0 || m_savedOptionCode == 2 || m_savedOptionCode == 3)
            SetEncoderType(m_savedOptionCode);
        else
            SetEncoderType(-1);
    } catch (const _com_error& error) {
        Report(error);
    }
    m_started = true;
    return TRUE;
}

void CUniversalEncoderPane::UpdateResolutionFormat()
{
    if (m_feedback == nullptr || m_resolution.GetSafeHwnd() == nullptr)
        return;
    CMotorDataObject* motor = m_feedback->GetMotor();
    const bool fine = motor != nullptr && motor->IsLinear() && IsAvailable(kEncoderResolutionFloat);
    m_resolution.SetDecimals(fine ? 4 : 0);
    m_resolution.RefreshText();
    SetDlgItemText(IDC_UE_RESOLUTION_UNIT, m_feedback->GetResolutionUnits());
}

void CUniversalEncoderPane::ShowRow(size_t row, bool show)
{
    for (const int id : universal_encoder_pane::kRowIds[row]) {
        CWnd* control = id != 0 ? GetDlgItem(id) : nullptr;
        if (control == nullptr)
            continue;
        if (id == IDC_UE_ABS_RANGE) {
            m_absRange.ShowWindow(show ? SW_SHOW : SW_HIDE);
            m_absRange.EnableWindow(show && !m_readOnly);
        } else if (id == IDC_UE_RESOLUTION) {
            m_resolution.ShowWindow(show ? SW_SHOW : SW_HIDE);
            m_resolution.EnableWindow(show && !m_readOnly);
        } else {
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
            control->EnableWindow(show && !m_readOnly);
        }
    }
}

void CUniversalEncoderPane::RestoreRows()
{
    for (size_t row = 0; row < kRows; ++row) {
        for (size_t i = 0; i < 3; ++i) {
            if (CWnd* control = universal_encoder_pane::kRowIds[row][i] != 0
                                    ? GetDlgItem(universal_encoder_pane::kRowIds[row][i])
                                    : nullptr)
                control->MoveWindow(m_rowRects[row][i]);
        }
    }
}

void CUniversalEncoderPane::SetEncoderType(int code)
{
    RestoreRows();
    m_type = code;
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_UE_TYPE)) {
        list->ShowWindow(SW_HIDE);
        list->EnableWindow(FALSE);
        list->SetCurSel(universal_encoder_pane::ListIndexOfType(code));
    }
    CommutationCache::SetEncoderUsed(code > -1);

    std::string caption;
    std::array<bool, kRows> shown{};
    bool layout = true;
    switch (code) {
    case -1:
        caption = universal_encoder_pane::CaptionOfOptionCode(m_savedOptionCode);
        m_hasEncoder = 0;
        CheckDlgButton(IDC_UE_HAS_ENCODER, BST_UNCHECKED);
        break;
    case 0:
        shown.fill(true);
        shown[universal_encoder_pane::kSerialRow] = shown[universal_encoder_pane::kAbsRangeRow] =
            shown[universal_encoder_pane::kInterpolationRow] = false;
        caption = "Incremental Encoder";
        break;
    case 2:
        shown.fill(true);
        caption = "Absolute Encoder";
        break;
    case 3:
        shown.fill(true);
        shown[universal_encoder_pane::kAbsRangeRow] = shown[universal_encoder_pane::kSerialRow] = false;
        caption = "1Vp-p Sin/Cos Encoder";
        break;
    default:
        layout = false;
        caption = "No Encoder";
        break;
    }
    if (CWnd* box = GetDlgItem(IDC_UE_HAS_ENCODER))
        box->EnableWindow(!m_readOnly);
    if (layout) {
        // Shown rows take the places of the first rows, in order: no gaps.
        size_t slot = 0;
        for (size_t row = 0; row < kRows; ++row) {
            ShowRow(row, shown[row]);
            if (!shown[row])
                continue;
            // Rows line up by their controls (the index row is its box).
            const size_t main = universal_encoder_pane::kRowIds[row][1] != 0 ? 1 : 0;
            const size_t slotMain = universal_encoder_pane::kRowIds[slot][1] != 0 ? 1 : 0;
            const int offset = m_rowRects[slot][slotMain].top - m_rowRects[row][main].top;
            for (size_t i = 0; i < 3; ++i) {
                CWnd* control = universal_encoder_pane::kRowIds[row][i] != 0
                                    ? GetDlgItem(universal_encoder_pane::kRowIds[row][i])
                                    : nullptr;
                if (control == nullptr)
                    continue;
                CRect rect = m_rowRects[row][i];
                rect.OffsetRect(0, offset);
                control->MoveWindow(rect);
            }
            ++slot;
        }
    }
    CMotorDataObject* motor = m_feedback != nullptr ? m_feedback->GetMotor() : nullptr;
    if (code == 0 && motor != nullptr && motor->IsACInduction()) {
        m_hasEncoder = 1;
        CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
        GetDlgItem(IDC_UE_HAS_ENCODER)->EnableWindow(FALSE);
    }
    if (code == 2) {
        m_hasEncoder = 1;
        CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
        GetDlgItem(IDC_UE_HAS_ENCODER)->EnableWindow(FALSE);
        SetHasEncoder(true);
    }
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_FEEDBACK_TYPE_CHANGED, static_cast<WPARAM>(code), 0);
    UpdateData(TRUE);
    SetDlgItemText(IDC_UE_HAS_ENCODER, caption);
    Invalidate();
}

void CUniversalEncoderPane::SetHasEncoder(bool has)
{
    UpdateData(TRUE);
    CommutationCache::SetEncoderUsed(has);
    if (!has && m_feedback != nullptr) {
        m_feedback->SyncCountsSet = false;
        m_feedback->StepsPerRevolution = 0;
        m_feedback->Resolution = 0.0;
        m_feedback->PositionInterpolation = 0;
        m_index = 0;
    }
    UpdateData(FALSE);
    m_absRange.RefreshText();
    m_resolution.RefreshText();
}

void CUniversalEncoderPane::OnHasEncoderClicked()
{
    try {
        UpdateData(TRUE);
        const bool has = m_hasEncoder == 1;
        if (!has) {
            const bool position =
                GetInt(universal_encoder_pane::kPositionFeedback0) == universal_encoder_pane::kEncoderPositionSource ||
                GetInt(universal_encoder_pane::kPositionFeedback1) == universal_encoder_pane::kEncoderPositionSource;
            const bool velocity =
                GetInt(universal_encoder_pane::kVelocityFeedback0) == universal_encoder_pane::kEncoderVelocitySource ||
                GetInt(universal_encoder_pane::kVelocityFeedback1) == universal_encoder_pane::kEncoderVelocitySource;
            std::string refusal;
            if (velocity)
                refusal = position ? "Cannot disable the encoder - it is being used for Position and Velocity Feedback."
                                   : "Cannot disable the encoder - it is being used for Velocity Feedback.";
            else if (position)
                refusal = "Cannot disable the encoder - it is being used for Position Feedback.";
            else if (CMotorDataObject* motor = m_feedback != nullptr ? m_feedback->GetMotor() : nullptr;
                     motor != nullptr && motor->GetTypeName() != "Brush" && !CommutationCache::IsHallSensorUsed())
                refusal = "Cannot disable both encoder and commutation sensor.";
            if (!refusal.empty()) {
                AfxMessageBox(refusal, MB_OK | MB_ICONWARNING);
                m_hasEncoder = 1;
                CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
                return;
            }
        }
        if (m_parent != nullptr)
            m_parent->SendMessage(WM_ENCODER_USAGE_CHANGED, has ? 1 : 0, 0);
        SetHasEncoder(has);
        if (!has) {
            m_rememberedType = m_type;
            UpdateData(TRUE);
            m_absRange.ClearPendingAndRedraw();
            m_resolution.ClearPendingAndRedraw();
            UpdateData(FALSE);
            SetEncoderType(-1);
        } else {
            SetEncoderType(m_rememberedType);
            // The box says what the user chose, whatever the type shows.
            m_hasEncoder = 1;
            CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
            CommutationCache::SetEncoderUsed(true);
        }
        UpdateData(FALSE);
        NotifyParent(1);
    } catch (const _com_error& error) {
        Report(error);
    }
}

void CUniversalEncoderPane::OnIndexClicked()
{
    UpdateData(TRUE);
    if (m_feedback != nullptr)
        m_feedback->SyncCountsSet = m_index == 1;
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_INDEX_SYNC_AVAILABLE, m_index == 1 ? 1 : 0, 0);
    NotifyParent(1);
}

void CUniversalEncoderPane::OnPolarityChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_UE_POLARITY); list != nullptr && m_feedback != nullptr)
        m_feedback->EncoderDirection0 = list->GetCurSel();
    NotifyParent(1);
}

void CUniversalEncoderPane::OnSerialChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_UE_SERIAL); list != nullptr && m_feedback != nullptr)
        m_feedback->SerialEncoderType = list->GetCurSel();
    NotifyParent(1);
}

void CUniversalEncoderPane::OnInterpolationChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_UE_INTERPOLATION); list != nullptr && m_feedback != nullptr)
        m_feedback->PositionInterpolation = list->GetCurSel();
    NotifyParent(1);
}

bool CUniversalEncoderPane::CheckAbsRange()
{
    if (m_absRange.GetSafeHwnd() == nullptr)
        return !universal_encoder_pane::g_absRangeInvalid;
    if (!m_absRange.IsWindowEnabled()) {
        NotifyParent(1);
        return !universal_encoder_pane::g_absRangeInvalid;
    }
    const long long resolution = static_cast<long long>(m_resolution.ReadTextValue());
    if (resolution <= 0)
        return !universal_encoder_pane::g_absRangeInvalid;
    const long long range = static_cast<long long>(m_absRange.ReadTextValue());
    if (range % resolution != 0) {
        m_absRange.SetValueText(
            "Abs Range must be greater than Resolution and must be an integer multiple of Resolution.");
        universal_encoder_pane::g_absRangeInvalid = true;
        NotifyParent(0);
        return false;
    }
    if (universal_encoder_pane::g_absRangeInvalid)
        NotifyParent(1);
    m_absRange.ClearPendingAndRedraw();
    universal_encoder_pane::g_absRangeInvalid = false;
    return true;
}

void CUniversalEncoderPane::OnRangeChange()
{
    if (!m_started)
        return;
    if (CheckAbsRange())
        NotifyParent(1);
}

void CUniversalEncoderPane::OnRangeKillFocus()
{
    if (!m_started || m_feedback == nullptr)
        return;
    const int maximum = universal_encoder_pane::TruncatedInt(
        std::min(m_feedback->Resolution * 65535.0, double(universal_encoder_pane::kMaxAbsRange)));
    m_absRange.SetMaximum(std::max(maximum, 1), true);
    CheckAbsRange();
}

void CUniversalEncoderPane::Apply()
{
    if (m_type == -1) {
        SetInt(kEncoderCountsPerElectricalCycle, 0);
        SetInt(kElectricalCycleAdjustCount, 0);
        SetInt(kEncoderCountsAdjustAmount, 0);
        WriteParameter(kCurrentLoopControlBlock);
    }
    CommutationCache::WriteFeedbackDevice();
}

// ---------------------------------------------------------------- EnDat 2.2

BEGIN_MESSAGE_MAP(CUniversalEncoderEnDat_2_2_Pane, CDialogEx)
ON_CBN_SELCHANGE(IDC_ED_POLARITY, &CUniversalEncoderEnDat_2_2_Pane::OnPolarityChanged)
ON_CBN_SELCHANGE(IDC_ED_DIVIDER, &CUniversalEncoderEnDat_2_2_Pane::OnDividerChanged)
ON_EN_UPDATE(IDC_ED_MULTI_TURN, &CUniversalEncoderEnDat_2_2_Pane::OnMultiTurnChanged)
ON_EN_UPDATE(IDC_ED_SINGLE_TURN, &CUniversalEncoderEnDat_2_2_Pane::OnSingleTurnChanged)
ON_EN_UPDATE(IDC_ED_WORKING_SINGLE, &CUniversalEncoderEnDat_2_2_Pane::OnWorkingChanged)
END_MESSAGE_MAP()

CUniversalEncoderEnDat_2_2_Pane::CUniversalEncoderEnDat_2_2_Pane(CMotorFeedbackObject* feedback, CWnd* parent)
    : CDialogEx((EnsureMotorResources(), IDD_ENDAT_PANE), parent),
      m_feedback(dynamic_cast<CMotorFeedbackDigitalObject*>(feedback)),
      m_parent(parent),
      m_readOnly(!universal_encoder_pane::HasExclusiveAccess())
{
}

CUniversalEncoderEnDat_2_2_Pane::~CUniversalEncoderEnDat_2_2_Pane() = default;

UINT CUniversalEncoderEnDat_2_2_Pane::TemplateId()
{
    EnsureMotorResources();
    return IDD_ENDAT_PANE;
}

CQVXMaskedEdit& CUniversalEncoderEnDat_2_2_Pane::Edit(int id)
{
    switch (id) {
    case IDC_ED_SINGLE_TURN:
        return m_singleTurn;
    case IDC_ED_MULTI_TURN:
        return m_multiTurn;
    case IDC_ED_WORKING_SINGLE:
        return m_workingSingle;
    default:
        return m_lineCount;
    }
}

bool CUniversalEncoderEnDat_2_2_Pane::IsLinear() const
{
    CMotorDataObject* motor = m_feedback != nullptr ? m_feedback->GetMotor() : nullptr;
    return motor != nullptr && motor->IsLinear();
}

void CUniversalEncoderEnDat_2_2_Pane::NotifyParent(WPARAM pending)
{
    if (m_parent != nullptr && m_started)
        m_parent->SendMessage(WM_DATA_CHANGED, pending, reinterpret_cast<LPARAM>(this));
}

BOOL CUniversalEncoderEnDat_2_2_Pane::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckDlgButton(IDC_ED_ABSOLUTE, BST_CHECKED);
    GetDlgItem(IDC_ED_ABSOLUTE)->EnableWindow(FALSE);
    if (m_feedback == nullptr)
        return TRUE;
    auto* polarity = GetDlgItemAs<CComboBox>(IDC_ED_POLARITY);
    universal_encoder_pane::FillList(polarity, {"Inverted", "Standard"});
    auto* divider = GetDlgItemAs<CComboBox>(IDC_ED_DIVIDER);
    if (divider != nullptr) {
        divider->ResetContent();
        for (const char* text : universal_encoder_pane::kInterpolations)
            divider->AddString(text);
        divider->SetCurSel(m_feedback->PositionInterpolation);
        divider->EnableWindow(!m_readOnly);
    }
    if (polarity != nullptr) {
        polarity->SetCurSel(m_feedback->EncoderDirection0);
        polarity->EnableWindow(!m_readOnly);
    }
    m_feedback->FormatFlag15 = 0;
    m_feedback->FormatFlag7 = 1;
    m_feedback->SerialEncoderType = 4;
    if (m_feedback->SingleTurnBits < 0 || m_feedback->SingleTurnBits > 31)
        m_feedback->SingleTurnBits = 1;
    if (m_feedback->FormatField0 < 0 || m_feedback->FormatField0 > 64)
        m_feedback->FormatField0 = 1;
    if (m_feedback->FormatField8 < 0 || m_feedback->FormatField8 > 64)
        m_feedback->FormatField8 = 1;
    const int total = m_feedback->FormatField8 + m_feedback->FormatField0;
    char text[32];
    std::snprintf(text, sizeof text, "%i", total - m_feedback->SingleTurnBits);
    SetDlgItemText(IDC_ED_WORKING_MULTI, text);
    std::snprintf(text, sizeof text, "= %i", total);
    SetDlgItemText(IDC_ED_TOTAL, text);

    m_multiTurn.SubclassDlgItem(IDC_ED_MULTI_TURN, this);
    m_singleTurn.SubclassDlgItem(IDC_ED_SINGLE_TURN, this);
    m_workingSingle.SubclassDlgItem(IDC_ED_WORKING_SINGLE, this);
    m_lineCount.SubclassDlgItem(IDC_ED_LINE_COUNT, this);
    for (CQVXMaskedEdit* edit :
         std::initializer_list<CQVXMaskedEdit*>{&m_multiTurn, &m_singleTurn, &m_workingSingle, &m_lineCount}) {
        edit->SetValidChars("1234567890");
        edit->SetDecimals(0);
    }
    m_multiTurn.BindInt(this, &m_feedback->FormatField8, 0, 64, "Bits", m_readOnly);
    m_singleTurn.BindInt(this, &m_feedback->FormatField0, 0, 64, "Bits", m_readOnly);
    m_workingSingle.BindInt(this, &m_feedback->SingleTurnBits, 0, 31, "Bits", m_readOnly);
    m_lineCount.BindInt(this, &m_feedback->LinearLineCount, 1, 1073741824, "Lines", m_readOnly);
    ShowLayout();
    m_started = true;
    return TRUE;
}

void CUniversalEncoderEnDat_2_2_Pane::ShowLayout()
{
    if (m_feedback == nullptr || m_lineCount.GetSafeHwnd() == nullptr)
        return;
    const bool linear = IsLinear();
    for (CUpdatingMaskedEdit* edit : {&m_singleTurn, &m_multiTurn}) {
        edit->ShowWindow(linear ? SW_HIDE : SW_SHOW);
        edit->EnableWindow(!linear && !m_readOnly);
    }
    if (CWnd* working = GetDlgItem(IDC_ED_WORKING_MULTI)) {
        working->ShowWindow(linear ? SW_HIDE : SW_SHOW);
        working->EnableWindow(!linear);
    }
    m_workingSingle.ShowWindow(linear ? SW_HIDE : SW_SHOW);
    m_workingSingle.EnableWindow(!linear && !m_readOnly);
    for (const int id :
         {IDC_ED_RESOLUTION_LABEL, IDC_ED_SINGLE_LABEL, IDC_ED_SINGLE_UNIT, IDC_ED_MULTI_LABEL, IDC_ED_MULTI_UNIT,
          IDC_ED_WORKING_LABEL, IDC_ED_WORKING_SINGLE_LABEL, IDC_ED_WORKING_SINGLE_UNIT, IDC_ED_WORKING_MULTI_LABEL,
          IDC_ED_WORKING_MULTI_UNIT, IDC_ED_TOTAL}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(linear ? SW_HIDE : SW_SHOW);
    }
    m_lineCount.ShowWindow(linear ? SW_SHOW : SW_HIDE);
    m_lineCount.EnableWindow(linear && !m_readOnly);
    if (CWnd* unit = GetDlgItem(IDC_ED_LINE_UNIT))
        unit->ShowWindow(linear ? SW_SHOW : SW_HIDE);
    if (linear)
        UpdateLineUnits();
    Apply();
}

void CUniversalEncoderEnDat_2_2_Pane::UpdateLineUnits()
{
    CMotorDataObject* motor = m_feedback != nullptr ? m_feedback->GetMotor() : nullptr;
    const bool millimetres = motor != nullptr && motor->PolePitchUnits.find("mm") != std::string::npos;
    SetDlgItemText(IDC_ED_LINE_UNIT, millimetres ? "Lines/mm" : "Lines/in");
}

void CUniversalEncoderEnDat_2_2_Pane::Apply()
{
    if (m_feedback == nullptr || !IsLinear())
        return;
    m_feedback->FormatField8 = 8;
    m_feedback->FormatField0 = 28;
    m_feedback->SingleTurnBits = 28;
    m_feedback->MultiTurnBits = 3;
}

void CUniversalEncoderEnDat_2_2_Pane::CheckResolution(int source)
{
    if (m_feedback == nullptr || m_singleTurn.GetSafeHwnd() == nullptr)
        return;
    const int m = universal_encoder_pane::TruncatedInt(m_multiTurn.ReadTextValue());
    const int s = universal_encoder_pane::TruncatedInt(m_singleTurn.ReadTextValue());
    const long long total = static_cast<long long>(m) + s;
    char text[200];
    if (total > universal_encoder_pane::kMaxBits) {
        std::snprintf(text, sizeof text,
                      "The sum of the Encoder Resolution Multiturn and Singleturn bits cannot be greater than %u",
                      static_cast<unsigned>(universal_encoder_pane::kMaxBits));
        if (source == 0) {
            m_multiTurn.SetValueText(text);
            m_singleTurn.ClearPendingAndRedraw();
        } else if (source == 1) {
            m_singleTurn.SetValueText(text);
            m_multiTurn.ClearPendingAndRedraw();
        }
        m_workingSingle.ClearPendingAndRedraw();
        NotifyParent(0);
        return;
    }
    m_multiTurn.ClearPendingAndRedraw();
    m_singleTurn.ClearPendingAndRedraw();
    const int shown = static_cast<int>(std::min<long long>(total, universal_encoder_pane::kMaxWorkingBits));
    std::snprintf(text, sizeof text, "= %u", static_cast<unsigned>(shown));
    SetDlgItemText(IDC_ED_TOTAL, text);
    const int working = universal_encoder_pane::TruncatedInt(m_workingSingle.ReadTextValue());
    if (working > s) {
        std::snprintf(text, sizeof text,
                      "The Working Resolution Singleturn bits cannot be greater than the encoder Resolution "
                      "Singleturn bits %u.",
                      static_cast<unsigned>(std::max(s, 0)));
        m_workingSingle.SetValueText(text);
        NotifyParent(0);
        return;
    }
    m_workingSingle.ClearPendingAndRedraw();
    const int multi = std::max(0, std::min(shown - working, m));
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(multi));
    SetDlgItemText(IDC_ED_WORKING_MULTI, text);
    m_feedback->MultiTurnBits = multi;
    NotifyParent(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnPolarityChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_ED_POLARITY); list != nullptr && m_feedback != nullptr)
        m_feedback->EncoderDirection0 = list->GetCurSel();
    NotifyParent(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnDividerChanged()
{
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_ED_DIVIDER); list != nullptr && m_feedback != nullptr)
        m_feedback->PositionInterpolation = list->GetCurSel();
    NotifyParent(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnMultiTurnChanged()
{
    if (m_started)
        CheckResolution(0);
}

void CUniversalEncoderEnDat_2_2_Pane::OnSingleTurnChanged()
{
    if (m_started)
        CheckResolution(1);
}

void CUniversalEncoderEnDat_2_2_Pane::OnWorkingChanged()
{
    if (m_started)
        CheckResolution(2);
}
