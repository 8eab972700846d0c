/*
 * Edits the encoder settings of a motor's feedback and shows just the rows that suit its encoder
 * type. OnInitDialog binds the edits, records where each row's controls stand and hands the
 * starting type to SetEncoderType, which rearranges the rows and tells the parent. The "has
 * encoder" box goes through OnHasEncoderClicked, which may refuse, and SetHasEncoder, which clears
 * the feedback. Whether an encoder is in use is shared through CommutationCache, and the validity
 * of the absolute range through a flag outside the object. Most changes land in the feedback at
 * once; Apply sends what remains to the drive.
 */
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
#include "app/motor/UniversalEncoderPaneSupport.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;
using namespace qvx_motor;

using namespace universal_encoder_pane;

// The absolute range and the resolution share their handlers, because the rule in CheckAbsRange
// ties the two together and a change of either can break it.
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

// The flag does not belong to one pane object, so the answer can be asked without a pane and
// outlives the one that set it.
bool CUniversalEncoderPane::IsAbsRangeInvalid()
{
    return universal_encoder_pane::g_absRangeInvalid;
}

// Only the two check boxes travel through UpdateData: TRUE reads them into the members, FALSE
// shows the members. The lists are read in their change handlers and the edits have their own
// bindings.
void CUniversalEncoderPane::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_UE_HAS_ENCODER, m_hasEncoder);
    DDX_Check(pDX, IDC_UE_INDEX, m_index);
}

// A COM error is reported by its description, any other exception by its what() text.
void CUniversalEncoderPane::Report(const std::exception& error)
{
    const auto* comError = dynamic_cast<const _com_error*>(&error);
    AfxMessageBox(comError != nullptr ? comError->Description() : std::string(error.what()), MB_OK | MB_ICONERROR);
}

// Silent until OnInitDialog has finished, so filling the controls does not count as a change.
// Callers pass 1 for a usable change and 0 for a refused one.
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
    // The server calls inside throw on failure. The error is shown and the dialog still opens,
    // with the steps after the failing one left out.
    try {
        CommutationCache::Reset();
        m_absRange.SubclassDlgItem(IDC_UE_ABS_RANGE, this);
        m_resolution.SubclassDlgItem(IDC_UE_RESOLUTION, this);
        m_absRange.SetValidChars("1234567890");
        m_resolution.SetValidChars("1234567890.");
        m_absRange.SetDecimals(0);
        // The range may reach 65535 times the resolution, capped at kMaxAbsRange: a resolution of
        // 2 allows 131070 if the cap is higher. The smaller value is picked as a double, before
        // the conversion to int. A resolution of 0 would give a maximum of 0, hence the lower
        // bound of 1 in the binding below, equal to the minimum.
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
            // Added at the end, so the first three positions stay the same with or without it; the
            // position is what SerialEncoderType stores.
            if (GetInt(universal_encoder_pane::kOptionCodeParameter) == 7)
                serial->AddString("EnDat 2.2");
            serial->SetCurSel(m_feedback->SerialEncoderType);
        }
        for (const int id : {IDC_UE_INTERPOLATION, IDC_UE_POLARITY, IDC_UE_SERIAL}) {
            if (CWnd* list = GetDlgItem(id))
                list->EnableWindow(!m_readOnly);
        }

        // The places must be recorded before SetEncoderType moves anything, since both RestoreRows
        // and the row layout start from them. They are turned into client coordinates because
        // MoveWindow expects those for a child control.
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
        // The saved code stays as it is for the caption shown without an encoder, while the
        // remembered type changes each time the user switches the encoder off.
        m_savedOptionCode = m_feedback->OptionCode;
        m_rememberedType = m_savedOptionCode;
        // Types 0, 2 and 3 have a layout of their own; another option code is shown as no encoder,
        // even when the cache said one is used.
        if (m_hasEncoder == 0)
            SetEncoderType(-1);
        else if (m_savedOptionCode == 0 || m_savedOptionCode == 2 || m_savedOptionCode == 3)
            SetEncoderType(m_savedOptionCode);
        else
            SetEncoderType(-1);
    } catch (const _com_error& error) {
        Report(error);
    }
    // Set after the catch, so the handlers also work when part of the setup has failed.
    m_started = true;
    return TRUE;
}

// Four decimals are offered just for a linear motor on a drive that has the floating-point
// resolution parameter; otherwise the field takes whole numbers. The text is refreshed after the
// change of format so that it follows the new one.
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

// An id of 0 marks an empty place in a row. Showing a row does not enable it in read-only mode.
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

// Takes -1 for no encoder or the option code of a type, and brings the rows, caption, check box,
// cache and parent into line with it. A code without a case of its own keeps the visibility of the
// rows as it was and changes just the caption.
void CUniversalEncoderPane::SetEncoderType(int code)
{
    // Every row returns to its recorded place first, so nothing is left where an earlier type had
    // moved it.
    RestoreRows();
    m_type = code;
    if (auto* list = GetDlgItemAs<CComboBox>(IDC_UE_TYPE)) {
        list->ShowWindow(SW_HIDE);
        list->EnableWindow(FALSE);
        list->SetCurSel(universal_encoder_pane::ListIndexOfType(code));
    }
    // Type 0 is a real encoder, so the test is against -1 and not against 0.
    CommutationCache::SetEncoderUsed(code > -1);

    std::string caption;
    std::array<bool, kRows> shown{};
    bool layout = true;
    switch (code) {
    case -1:
        // With the encoder off, the caption still names the kind that the option code had when the
        // pane opened.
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
        // The slot advances for shown rows only, so it never passes the row. If row 1 is hidden
        // and rows 1 and 2 were recorded at tops 30 and 54, row 2 moves by 30 - 54 = -24 into the
        // free place. All controls of a row shift by the same offset and keep their alignment with
        // each other.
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
    // An induction motor with an incremental encoder keeps the box checked and locked, so the user
    // cannot switch the encoder off here.
    if (code == 0 && motor != nullptr && motor->IsACInduction()) {
        m_hasEncoder = 1;
        CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
        GetDlgItem(IDC_UE_HAS_ENCODER)->EnableWindow(FALSE);
    }
    // An absolute encoder cannot be switched off either. The box has to be checked before
    // SetHasEncoder, which begins by reading the boxes back into the members.
    if (code == 2) {
        m_hasEncoder = 1;
        CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
        GetDlgItem(IDC_UE_HAS_ENCODER)->EnableWindow(FALSE);
        SetHasEncoder(true);
    }
    // Sent directly and not through NotifyParent, so the parent also learns the type that
    // OnInitDialog sets.
    if (m_parent != nullptr)
        m_parent->SendMessage(WM_FEEDBACK_TYPE_CHANGED, static_cast<WPARAM>(code), 0);
    // Brings m_hasEncoder and m_index in line with the boxes, some of which were set above without
    // going through the members.
    UpdateData(TRUE);
    SetDlgItemText(IDC_UE_HAS_ENCODER, caption);
    Invalidate();
}

// Switching off wipes the index setting, absolute range, resolution and interpolation in the
// feedback. Switching on again does not bring them back, so they have to be entered anew.
void CUniversalEncoderPane::SetHasEncoder(bool has)
{
    // Reads the boxes first, so that UpdateData(FALSE) below does not overwrite a box with an old
    // member value.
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

// Switching off is checked against the drive's feedback sources and the commutation sensor before
// anything changes; switching on needs no check.
void CUniversalEncoderPane::OnHasEncoderClicked()
{
    try {
        UpdateData(TRUE);
        const bool has = m_hasEncoder == 1;
        if (!has) {
            // Both position feedback selections count, since either one taking the encoder is
            // enough to need it; the velocity test below works alike.
            const bool position =
                GetInt(universal_encoder_pane::kPositionFeedback0) == universal_encoder_pane::kEncoderPositionSource ||
                GetInt(universal_encoder_pane::kPositionFeedback1) == universal_encoder_pane::kEncoderPositionSource;
            const bool velocity =
                GetInt(universal_encoder_pane::kVelocityFeedback0) == universal_encoder_pane::kEncoderVelocitySource ||
                GetInt(universal_encoder_pane::kVelocityFeedback1) == universal_encoder_pane::kEncoderVelocitySource;
            // An empty text means that switching off is allowed. Use as feedback is reported ahead
            // of the commutation rule, which applies when a motor is known, is not of type "Brush"
            // and has no Hall sensor in use.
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
                // The click has already cleared the box, so it is checked again. Returning here
                // leaves the feedback, cache and parent untouched.
                m_hasEncoder = 1;
                CheckDlgButton(IDC_UE_HAS_ENCODER, BST_CHECKED);
                return;
            }
        }
        if (m_parent != nullptr)
            m_parent->SendMessage(WM_ENCODER_USAGE_CHANGED, has ? 1 : 0, 0);
        SetHasEncoder(has);
        if (!has) {
            // Must come before SetEncoderType(-1), which overwrites m_type and would lose the type
            // to return to.
            m_rememberedType = m_type;
            UpdateData(TRUE);
            // Clears any pending entry or message in the two edits, whose rows are about to be
            // hidden.
            m_absRange.ClearPendingAndRedraw();
            m_resolution.ClearPendingAndRedraw();
            UpdateData(FALSE);
            SetEncoderType(-1);
        } else {
            // Before the first switch-off this is the option code found at opening, afterwards the
            // type last shown.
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

// The parent gets two messages: one saying whether the index is available and the general notice
// of a change.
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
    // The position is stored as the type, so "EnDat 2.2", when listed, gives 3.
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

// Returns whether the absolute range may be used. Where the check cannot be made, the answer is
// the result of the last one, kept in the shared flag.
bool CUniversalEncoderPane::CheckAbsRange()
{
    if (m_absRange.GetSafeHwnd() == nullptr)
        return !universal_encoder_pane::g_absRangeInvalid;
    // The edit is disabled when its row is hidden or access is read-only; its text is then not
    // judged, but the parent is still told of the change.
    if (!m_absRange.IsWindowEnabled()) {
        NotifyParent(1);
        return !universal_encoder_pane::g_absRangeInvalid;
    }
    // Decimals are cut off, so 1000.5 counts as 1000 and 0.5 as 0. Leaving at 0 or below also
    // prevents a division by zero in the remainder below.
    const long long resolution = static_cast<long long>(m_resolution.ReadTextValue());
    if (resolution <= 0)
        return !universal_encoder_pane::g_absRangeInvalid;
    const long long range = static_cast<long long>(m_absRange.ReadTextValue());
    // With a resolution of 1000, a range of 4000 leaves no remainder and passes, while 4500 leaves
    // 500 and is refused. The message takes the place of the range text.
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

// A refused range has already been reported with 0 inside CheckAbsRange, so just the good result
// is passed on here.
void CUniversalEncoderPane::OnRangeChange()
{
    if (!m_started)
        return;
    if (CheckAbsRange())
        NotifyParent(1);
}

// The upper limit depends on the resolution, so it is worked out again when either edit is left,
// by the same formula as in OnInitDialog, and the range is then checked once more.
void CUniversalEncoderPane::OnRangeKillFocus()
{
    if (!m_started || m_feedback == nullptr)
        return;
    const int maximum = universal_encoder_pane::TruncatedInt(
        std::min(m_feedback->Resolution * 65535.0, double(universal_encoder_pane::kMaxAbsRange)));
    m_absRange.SetMaximum(std::max(maximum, 1), true);
    CheckAbsRange();
}

// Without an encoder the three commutation counts are set to 0 on the server before their block is
// queued for writing, so the block carries the zeros. The feedback device is written for every
// type. A server error is not caught here: it goes to the caller and skips the remaining steps.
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
