/*
 * Connects five gain edits with their sliders, and a preset position, to a PositionLoopEditor, and
 * shows two positions from a publisher. ConfigureAndShow prepares the tables first, because
 * ShowGain needs them to turn a value into a slider position. An edit is applied when it loses
 * focus and a slider in OnHScroll; both then call ShowGain, so the edit and slider follow the
 * value the editor holds. m_shownPosition keeps the place that value gave the slider, by which
 * OnHScroll recognises a real move.
 */
#include "app/loops/PositionLoop.h"

#include "app/editors/PositionLoopEditor.h"
#include "app/editors/PositionStatusPublisher.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/loops/CurrentLoopGroup.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/commander/IDriveClock.h"
#include "app/resources/LoopResources.h"
#include "app/units/NumberText.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {
namespace position_loop {

// This array and the two after it run in parallel: index 2 is kKd, IDC_PL_KD and IDC_PL_KD_SLIDER.
// The focus handlers in the header pass the same indices as plain numbers, so a new order has to
// be made in all of these places.
constexpr int kFields[PositionLoop::kGainCount] = {PositionLoopEditor::kKp, PositionLoopEditor::kKi,
                                                   PositionLoopEditor::kKd, PositionLoopEditor::kVff,
                                                   PositionLoopEditor::kAff};
constexpr int kEdits[PositionLoop::kGainCount] = {IDC_PL_KP, IDC_PL_KI, IDC_PL_KD, IDC_PL_VFF, IDC_PL_AFF};
constexpr int kSliders[PositionLoop::kGainCount] = {IDC_PL_KP_SLIDER, IDC_PL_KI_SLIDER, IDC_PL_KD_SLIDER,
                                                    IDC_PL_VFF_SLIDER, IDC_PL_AFF_SLIDER};
constexpr int kSignificantDigits = 8;

// A position as "%.6g".
std::string PositionText(double value)
{
    return FormatGeneral(value, 6);
}

}  // namespace position_loop
}  // namespace

BEGIN_MESSAGE_MAP(PositionLoop, CQVXEditPane)
ON_EN_SETFOCUS(IDC_PL_KP, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PL_KI, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PL_KD, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PL_VFF, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PL_AFF, &CQVXSetupPane::OnEditSetFocus)
ON_EN_SETFOCUS(IDC_PL_PRESET, &CQVXSetupPane::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_PL_KP, &PositionLoop::OnKillFocusKp)
ON_EN_KILLFOCUS(IDC_PL_KI, &PositionLoop::OnKillFocusKi)
ON_EN_KILLFOCUS(IDC_PL_KD, &PositionLoop::OnKillFocusKd)
ON_EN_KILLFOCUS(IDC_PL_VFF, &PositionLoop::OnKillFocusVff)
ON_EN_KILLFOCUS(IDC_PL_AFF, &PositionLoop::OnKillFocusAff)
ON_EN_KILLFOCUS(IDC_PL_PRESET, &PositionLoop::OnKillFocusPreset)
ON_BN_CLICKED(IDC_PL_SET, &PositionLoop::OnSetPosition)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

PositionLoop::PositionLoop(CWnd* parent) : CQVXEditPane((EnsureLoopResources(), kTemplateId), parent)
{
    // By this point the comma expression in the base initialiser has called EnsureLoopResources,
    // ahead of the base constructor that receives the template id.
    static const int edits[] = {IDC_PL_KP, IDC_PL_KI, IDC_PL_KD, IDC_PL_VFF, IDC_PL_AFF, IDC_PL_PRESET};
    // The counts 6 and 7 in these two calls are the lengths of the arrays and must change with
    // them.
    AddNumericEdits(edits, 6);
    static const int enables[] = {IDC_PL_KP_SLIDER,  IDC_PL_KI_SLIDER, IDC_PL_KD_SLIDER,  IDC_PL_VFF_SLIDER,
                                  IDC_PL_AFF_SLIDER, IDC_PL_SET,       IDC_PL_PRESET_UNIT};
    AddEnableControls(enables, 7);
}

PositionLoop::~PositionLoop() = default;

// Null when no editor is set or when it is of another type, so callers test the result before use.
PositionLoopEditor* PositionLoop::Editor() const
{
    return dynamic_cast<PositionLoopEditor*>(GetEditor());
}

void PositionLoop::SetStatusPublisher(PositionStatusPublisher* publisher)
{
    // Deletes the publisher held before. After a null, ShowPositionStatus blanks both positions
    // and disables "Set".
    m_publisher.reset(publisher);
}

void PositionLoop::DoDataExchange(CDataExchange* pDX)
{
    CQVXEditPane::DoDataExchange(pDX);
    for (int i = 0; i < kGainCount; ++i) {
        DDX_Control(pDX, position_loop::kSliders[i], m_sliders[i]);
    }
}

BOOL PositionLoop::OnInitDialog()
{
    CQVXEditPane::OnInitDialog();
    m_count = 500;
    try {
        if (PositionLoopEditor* editor = Editor()) {
            editor->Snapshot();
        }
        NotifyChanged(false);
        RefreshPane();
    } catch (const _com_error& error) {
        // A COM failure while the pane is filled is reported and goes no further, so
        // initialisation still finishes with TRUE.
        ReportLoopComError(error);
    }
    return TRUE;
}

bool PositionLoop::IsControlEnabled(int controlId)
{
    // These two do not depend on the loop feature. For "Set" this is not the last word:
    // RefreshPane and ShowPositionStatus can still disable it.
    if (controlId == IDC_PL_SET || controlId == IDC_PL_PRESET) {
        return true;
    }
    return loop_panes::HasLoopFeature(1);
}

void PositionLoop::RefreshPane()
{
    ConfigureAndShow();
    CComPtr<IPellix> pellix;
    IEditingServices* services = GetEditingServices();
    if (services != nullptr) {
        services->GetPellix(pellix);
    }
    // Stays 0 when there is no server, so the test below treats that case like a missing
    // connection.
    LONG status = 0;
    if (pellix) {
        qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status), IID_IPellix);
    }
    if (status == 0 || services == nullptr || !services->HasExclusiveAccess()) {
        if (CWnd* set = GetDlgItem(IDC_PL_SET)) {
            set->EnableWindow(FALSE);
        }
    }
    UpdateData(FALSE);
}

void PositionLoop::ConfigureAndShow()
{
    PositionLoopEditor* editor = Editor();
    // A slider and its table get the same m_count, because positions pass between them in both
    // directions.
    for (int i = 0; i < kGainCount; ++i) {
        loop_panes::ConfigureSlider(m_sliders[i], m_count);
        if (editor != nullptr) {
            editor->ConfigureSlider(position_loop::kFields[i], m_tables[i], m_count);
        }
    }
    std::string units;
    if (editor != nullptr) {
        editor->GetFieldUnits(PositionLoopEditor::kPreset, units);
    }
    for (int id : {IDC_PL_PRESET_UNIT, IDC_PL_MEASURED_UNIT, IDC_PL_TARGET_UNIT}) {
        SetDlgItemText(id, units);
    }
    for (int i = 0; i < kGainCount; ++i) {
        ShowGain(i);
    }
    ShowPreset();
    ShowPositionStatus();
}

void PositionLoop::ShowGain(int index)
{
    ShowFieldDouble(position_loop::kFields[index], position_loop::kSignificantDigits, "%4.4g",
                    position_loop::kEdits[index]);
    double value = 0.0;
    // If the editor cannot give the value, the slider and the remembered position stay as they
    // were.
    if (Editor() != nullptr && Editor()->GetDouble(position_loop::kFields[index], value)) {
        m_shownPosition[index] = m_tables[index].PositionOf(value);
        if (m_sliders[index].GetSafeHwnd() != nullptr) {
            m_sliders[index].SetPos(m_shownPosition[index]);
        }
    }
}

void PositionLoop::ShowPreset()
{
    ShowFieldDouble(PositionLoopEditor::kPreset, position_loop::kSignificantDigits, "%g", IDC_PL_PRESET);
}

void PositionLoop::ShowPositionStatus()
{
    if (m_publisher == nullptr) {
        SetDlgItemText(IDC_PL_MEASURED, "");
        SetDlgItemText(IDC_PL_TARGET, "");
        if (CWnd* set = GetDlgItem(IDC_PL_SET)) {
            set->EnableWindow(FALSE);
        }
        return;
    }
    double value = 0.0;
    // A failed read leaves the text that is already shown; the target below is handled the same
    // way.
    if (m_publisher->GetDouble(PositionStatusPublisher::kMeasured, value)) {
        SetDlgItemText(IDC_PL_MEASURED, position_loop::PositionText(value));
    }
    if (m_publisher->GetDouble(PositionStatusPublisher::kTarget, value)) {
        SetDlgItemText(IDC_PL_TARGET, position_loop::PositionText(value));
    }
    // The reload follows the reads, so what it brings in appears at the next call.
    m_publisher->Reload();
}

void PositionLoop::OnKillFocusGain(int index)
{
    try {
        // ShowGain follows so that the pane returns to the editor's value whatever was typed. If
        // applying throws, that step is skipped and only the error is reported.
        ApplyDoubleEdit(position_loop::kFields[index], position_loop::kEdits[index]);
        ShowGain(index);
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void PositionLoop::OnKillFocusPreset()
{
    try {
        ApplyDoubleEdit(PositionLoopEditor::kPreset, IDC_PL_PRESET);
        ShowPreset();
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void PositionLoop::OnSetPosition()
{
    if (m_setting) {
        return;
    }
    m_setting = true;
    try {
        CComPtr<IPellix> pellix;
        if (IEditingServices* services = GetEditingServices()) {
            services->GetPellix(pellix);
        }
        if (!pellix) {
            qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
        }
        qvx_drive::IDriveClock& clock = loop_panes::Clock();
        // The leading 0 makes the 1 a real change even if the bit was already set, and the last 0
        // clears it again. The pauses come before the second and third writes, 200 ms in all.
        const LONG pulse[] = {0, 1, 0};
        for (std::size_t i = 0; i < std::size(pulse); ++i) {
            if (i != 0) {
                clock.SleepMilliseconds(kSetPauseMs);
            }
            PARAMETER_ERRORS error{};
            qvx::com::ThrowIfFailed(pellix->SetParameterValueInt(kPresetBitCode, pulse[i], &error), IID_IPellix);
            LONG result = 0;
            qvx::com::ThrowIfFailed(pellix->WriteParameterToDrive(kPresetBitCode, &result), IID_IPellix);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
    // Reached after a reported error too, so a failed sequence does not block the next one.
    // Clearing the flag after the report means that a click while the report is open is ignored.
    m_setting = false;
}

void PositionLoop::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    // A null pScrollBar means the window's own scroll bar and not a control; id 0 then stands for
    // no slider, and the message goes to the base class.
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    int index = -1;
    for (int i = 0; i < kGainCount; ++i) {
        if (position_loop::kSliders[i] == id) {
            index = i;
        }
    }
    if (index < 0) {
        CQVXEditPane::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    try {
        bool applied = false;
        const int position = m_sliders[index].GetPos();
        // A slider position is a whole number, so a typed value may lie between two steps. Without
        // the comparison, a message from a slider that has not moved would replace that value with
        // the table's. If the value stands at 200, a message at 200 applies nothing and one at 201
        // applies ValueAt(201).
        if (nSBCode != loop_panes::kEndKeyCode && position != m_shownPosition[index] && GetEditor() != nullptr) {
            GetEditor()->ChangeDouble(position_loop::kFields[index], m_tables[index].ValueAt(position));
            applied = true;
        }
        ShowGain(index);
        // The parent is told after ShowGain, so it finds the pane already up to date when it
        // handles the message.
        if (applied) {
            NotifyChanged(true);
        }
    } catch (const _com_error& error) {
        ReportLoopComError(error);
    }
}

void PositionLoop::OnTimerTick()
{
    // An enabled pane is not reloaded, since that could overwrite what the user is entering.
    if (!IsPaneEnabled() && Editor() != nullptr) {
        Editor()->Reload();
        for (int i = 0; i < kGainCount; ++i) {
            ShowGain(i);
        }
        ShowPreset();
    }
    ShowPositionStatus();
}

void PositionLoop::RevertEdits()
{
    // A disabled pane has nothing to take back: it follows the drive on the timer.
    if (!IsPaneEnabled() || Editor() == nullptr) {
        return;
    }
    Editor()->Revert();
    NotifyChanged(false);
}

void PositionLoop::NotifyChanged(bool changed)
{
    // SendMessage returns only when the parent has handled the change, so the parent's code runs
    // inside the caller's step.
    if (CWnd* parent = GetParent()) {
        parent->SendMessage(WM_DATA_CHANGED, changed ? 1 : 0, 0);
    }
}
