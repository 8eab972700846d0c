/*
 * Turns the move being edited into a velocity plot and a table of stage distances and times. A
 * move arriving in Update goes to RebuildCalculator, which keeps or replaces the calculator and
 * its condition form, and Recalculate then draws the result if the calculator can be prepared. A
 * value changed in the form comes back through the parameterless Update, which recalculates
 * without touching the form. The form is a sibling window under the pane's parent, so its
 * position, enabling and lifetime are handled here by hand. Nothing is plotted until OnInitDialog
 * has created the plot.
 */
#include "app/motion/MoveCalcsDlg.h"

#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/editing/QVXSetupView.h"
#include "app/model/motion/MoveCalculator.h"
#include "app/motion/AbsIdxCondForm.h"
#include "app/motion/JogCondForm.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/RegCondForm.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ResourceTable.h"

using namespace kv_resources;

namespace {

// Row numbers of the details list; they have to match the order in which ShowData inserts the
// stage names.
constexpr int kRowAccel = 0;
constexpr int kRowVelocity = 1;
constexpr int kRowDecel = 2;
constexpr int kRowTotal = 3;
constexpr int kFormJog = 135;
constexpr int kFormRegistration = 136;
constexpr int kFormAbsolute = 666;

std::string Significant(double value, int digits)
{
    std::string text;
    NumberFormatter::Instance().FormatSignificant(value, digits, text);
    return text;
}

std::string DistanceHeader(const std::string& position)
{
    return "Dist. [" + position + "]";
}

}  // namespace

CMoveCalcsDlg::CMoveCalcsDlg(CWnd* parent, kv_ii::ICalculatorUnits* units, kv_ii::IMoveEditorContext* context)
    : CQVXSetupPane(IDD_MOVE_CALCS, parent),
      m_units(units != nullptr ? units : &kv_ii::GetApplicationCalculatorUnits()),
      m_context(context)
{
    RegisterMotionResources();
}

// The form goes first because it keeps a plain pointer to m_calculator. Unsubscribing before
// DestroyWindow keeps anything the form reports while closing from reaching this half-destroyed
// pane.
CMoveCalcsDlg::~CMoveCalcsDlg()
{
    // The host view may be on its way out: it was told by OnClosePane.
    if (m_form != nullptr) {
        m_form->RemoveCalcSubscriber(this);
        m_form->DestroyWindow();
        m_form.reset();
    }
}

int CMoveCalcsDlg::GetTemplateId()
{
    return IDD_MOVE_CALCS;
}

BOOL CMoveCalcsDlg::OnInitDialog()
{
    const BOOL result = CQVXSetupPane::OnInitDialog();
    // The plot takes the place the template keeps for it.
    CRect rect(0, 0, 0, 0);
    if (CWnd* place = GetDlgItem(IDC_MC_PLOT)) {
        place->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // The placeholder is destroyed before the plot is created because both use IDC_MC_PLOT,
        // and FitToWidth later looks the plot up by that number.
        place->DestroyWindow();
    }
    m_plotCreated = m_plot.Create(WS_CHILD | WS_VISIBLE, rect, this, IDC_MC_PLOT) != FALSE;
    ShowData();
    return result;
}

void CMoveCalcsDlg::OnInitPane()
{
    m_host = GetParent();
}

void CMoveCalcsDlg::OnClosePane()
{
    // Takes the form off the view while the view still exists. The form itself lives on until the
    // destructor, whose second RemoveCalcSubscriber then finds nothing to remove.
    if (m_form != nullptr) {
        if (auto* view = dynamic_cast<CQVXSetupView*>(m_host)) {
            view->RemoveChildPane(m_form.get());
        }
        m_form->RemoveCalcSubscriber(this);
    }
}

CListCtrl* CMoveCalcsDlg::Details() const
{
    return GetDlgItemAs<CListCtrl>(IDC_MC_DETAILS);
}

void CMoveCalcsDlg::ShowData()
{
    if (!m_plotCreated) {
        return;
    }
    m_plot.SetLegendShown(FALSE);
    m_plot.SetMouseZoomPan(FALSE);
    m_plot.SetXAxisTitle("Time [s]");
    m_plot.SetYAxisTitle("Velocity [" + m_velocityText + "]");
    m_plot.SetXAxisGrid(TRUE);
    m_plot.SetYAxisGrid(TRUE);
    if (CListCtrl* list = Details(); list != nullptr && list->GetItemCount() == 0) {
        list->InsertColumn(0, "Stage", LVCFMT_LEFT, 50);
        list->InsertColumn(1, DistanceHeader(m_positionText), LVCFMT_RIGHT, 70);
        list->InsertColumn(2, "Time [s]", LVCFMT_RIGHT, 60);
        int row = 0;
        for (const char* stage : {"Accel", "Velocity", "Decel", "Total"}) {
            list->InsertItem(row++, stage);
        }
    }
    // Dashes come first: Recalculate writes rows when it finds a stage, so a failed calculation
    // would otherwise leave old figures standing.
    Clear();
    Update();
}

void CMoveCalcsDlg::Update(kv_ii::MoveSource*, qvx_drive::Move* move)
{
    m_move = move;
    if (move != nullptr) {
        RebuildCalculator(move);
    }
    if (m_calculator != nullptr && m_calculator->Prepare()) {
        // Shown after Prepare and before plotting, so that a default filled in by Prepare is
        // visible beside the curve it produces.
        if (m_form != nullptr) {
            m_form->ShowConditions();
        }
        Recalculate();
    } else {
        Clear();
    }
}

// The form calls this from inside its own edit handler, so it must not rebuild or drop the form;
// the handler refreshes its edit itself afterwards.
void CMoveCalcsDlg::Update()
{
    if (m_calculator != nullptr && m_calculator->Prepare()) {
        Recalculate();
    } else {
        Clear();
    }
}

void CMoveCalcsDlg::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    m_positionText = position;
    m_velocityText = velocity;
    if (CListCtrl* list = Details(); list != nullptr && list->GetColumnCount() > 1) {
        if (QTreeWidget* tree = list->Tree()) {
            tree->headerItem()->setText(1, Cp1252ToQString(DistanceHeader(position)));
        }
    }
    if (m_plotCreated) {
        m_plot.SetYAxisTitle("Velocity [" + velocity + "]");
    }
    SetDlgItemText(IDC_MC_MAX_VELOCITY_UNIT, velocity);
    if (m_form != nullptr) {
        m_form->SetUnitTexts(position, velocity);
    }
    Update();
}

void CMoveCalcsDlg::DropForm()
{
    if (m_form == nullptr) {
        return;
    }
    m_form->RemoveCalcSubscriber(this);
    if (auto* view = dynamic_cast<CQVXSetupView*>(m_host)) {
        view->RemoveChildPane(m_form.get());
    }
    m_form->DestroyWindow();
    m_form.reset();
}

// Reuses calculator and form as long as the calculator accepts the new move, so switching between
// such moves just calls SetMove and SetCalculator. A refused move discards both, and the kind of
// form is then chosen anew. When no calculator can be made the pane has no form either, and Update
// clears it.
void CMoveCalcsDlg::RebuildCalculator(qvx_drive::Move* move)
{
    if (m_calculator != nullptr && !m_calculator->Accepts(move)) {
        m_calculator.reset();
        DropForm();
    }
    if (m_calculator != nullptr) {
        m_calculator->SetMove(move);
    } else {
        m_calculator = m_factory ? m_factory(move, m_units) : kv_ii::CreateMoveCalculator(move, m_units);
    }
    if (m_calculator == nullptr) {
        DropForm();
        return;
    }
    if (m_form != nullptr) {
        m_form->SetCalculator(m_calculator.get());
    } else {
        CreateForm();
    }
}

void CMoveCalcsDlg::CreateForm()
{
    CWnd* parent = GetParent();
    switch (m_calculator->GetConditionFormId()) {
    case kFormJog:
        m_form = std::make_unique<CJogCondForm>(parent);
        break;
    case kFormRegistration:
        m_form = std::make_unique<CRegCondForm>(parent);
        break;
    case kFormAbsolute:
        m_form = std::make_unique<CAbsIdxCondForm>(parent);
        break;
    default:
        return;
    }
    m_form->SetContext(m_context);
    if (!m_form->CreatePane(parent)) {
        m_form.reset();
        return;
    }
    // A form made while the pane is disabled has to start disabled too, as it is not the pane's
    // child.
    m_form->SetControlsEnabled(IsWindowEnabled() != FALSE);
    m_form->SetUnitTexts(m_positionText, m_velocityText);
    m_form->SetCalculator(m_calculator.get());
    if (CWnd* place = GetDlgItem(IDC_MC_FORM_PLACE); place != nullptr && parent != nullptr) {
        CRect rect;
        // The placeholder lies in this pane but the form in the parent, so the rectangle goes
        // through screen coordinates.
        place->GetWindowRect(&rect);
        parent->ScreenToClient(&rect);
        m_form->MoveWindow(rect);
    }
    m_form->ShowWindow(SW_SHOW);
    if (auto* view = dynamic_cast<CQVXSetupView*>(m_host)) {
        view->AddChildPane(m_form.get());
    }
    // Subscribing comes last because it calls Update at once, which needs the form and the
    // calculator in place.
    m_form->AddCalcSubscriber(this);
}

void CMoveCalcsDlg::Recalculate()
{
    if (!m_plotCreated) {
        return;
    }
    m_plot.BeginUpdate();
    m_plot.RemoveAllChannels();
    if (m_calculator != nullptr && m_calculator->Calculate()) {
        PlotProfiles();
        PlotMarkers();
    }
    m_plot.EndUpdate();
}

void CMoveCalcsDlg::SetRow(int row, const std::string& distance, const std::string& time)
{
    if (CListCtrl* list = Details()) {
        list->SetItemText(row, 1, distance);
        list->SetItemText(row, 2, time);
    }
}

// Draws each profile as a channel, while the table and the peak velocity come from profile 0
// alone. A segment is judged by the acceleration of its earlier knot. With no unit conversion,
// knots at 0 s (velocity 0, acceleration 10), 1 s (10, 0), 3 s (10, -10) and 4 s (velocity 0) give
// Accel 1 s, Velocity 2 s, Decel 1 s, Total 4 s and a peak of 10.
void CMoveCalcsDlg::PlotProfiles()
{
    double largestY = 0.0;
    double smallestY = 0.0;
    double largestX = 0.0;
    const auto stage = [&](int row, const qvx_path::PathKnot& a, const qvx_path::PathKnot& b) {
        SetRow(row, Significant(m_calculator->ToUserPosition(b.position - a.position, true), 3),
               Significant(b.time - a.time, 2));
    };
    for (int i = 0; i < m_calculator->GetProfileCount(); ++i) {
        const qvx_path::KnotList* profile = m_calculator->GetProfile(i);
        if (profile == nullptr || profile->IsEmpty()) {
            continue;
        }
        const int channel = m_plot.AddChannel();
        m_plot.SetChannelTitle(channel, m_calculator->GetProfileName(i));
        bool cruised = false;
        const qvx_path::PathKnot& first = profile->Front();
        for (std::size_t k = 0; k < profile->Size(); ++k) {
            const qvx_path::PathKnot& knot = profile->At(k);
            const double y = m_calculator->ToUserVelocity(knot.velocity);
            m_plot.AddPoint(channel, knot.time, y);
            largestY = std::max(largestY, y);
            smallestY = std::min(smallestY, y);
            largestX = std::max(largestX, knot.time);
            if (i != 0 || k == 0) {
                continue;
            }
            const qvx_path::PathKnot& before = profile->At(k - 1);
            // The first segment counts as acceleration whatever its sign. A move in the negative
            // direction starts with -10 and brakes with 10, so the product -100 still marks the
            // deceleration. When several segments match one stage, the last one's figures stay.
            if (&before == &first) {
                stage(kRowAccel, first, knot);
            } else if (before.acceleration * first.acceleration < 0.0) {
                stage(kRowDecel, before, knot);
                const std::string peak = Significant(m_calculator->ToUserVelocity(before.velocity), 3);
                if (GetDlgItemText(IDC_MC_MAX_VELOCITY) != peak) {
                    SetDlgItemText(IDC_MC_MAX_VELOCITY, peak);
                }
            } else if (before.acceleration == 0.0 && before.velocity != 0.0) {
                stage(kRowVelocity, before, knot);
                cruised = true;
            }
        }
        if (i == 0) {
            stage(kRowTotal, first, profile->Back());
            // A profile without a constant-velocity segment gets dashes here, which also removes
            // the figures of an earlier move.
            if (!cruised) {
                SetRow(kRowVelocity, "-", "-");
            }
        }
    }
    // The X span is rounded up to the axis's tick step for the time shown.
    m_plot.SetXAxisMinimum(0.0);
    m_plot.SetXAxisSpan(largestX > 0.0 ? largestX : 1.0);
    const int increment = std::max(1, m_plot.GetXAxisSpanIncrement());
    // Adding one to the floor puts the end beyond the last knot: with a step of 5, 12 s gives 15
    // and exactly 15 s gives 20. The lower limit of 1 above keeps a step of 0 from dividing.
    m_plot.SetXAxisSpan(increment * (std::floor(largestX / increment) + 1.0));
    m_plot.SetYAxisMinimum(smallestY);
    // A third of the range is added as headroom: -10 to 20 gives a span of 40 and a top of 30. An
    // all-zero profile keeps the former span.
    if (largestY > smallestY) {
        m_plot.SetYAxisSpan((largestY - smallestY) * 4.0 / 3.0);
    }
}

void CMoveCalcsDlg::PlotMarkers()
{
    for (int i = 0; i < m_calculator->GetMarkerSetCount(); ++i) {
        const kv_ii::MarkerSet* markers = m_calculator->GetMarkerSet(i);
        if (markers == nullptr) {
            continue;
        }
        const int channel = m_plot.AddChannel();
        m_plot.SetChannelTitle(channel, m_calculator->GetMarkerSetName(i));
        m_plot.SetChannelMarkersOnly(channel);
        for (const qvx_path::PathSample& sample : *markers) {
            m_plot.AddPoint(channel, sample.time, m_calculator->ToUserVelocity(sample.velocity));
        }
    }
}

void CMoveCalcsDlg::Clear()
{
    if (m_plotCreated) {
        m_plot.RemoveAllChannels();
    }
    for (int row = kRowAccel; row <= kRowTotal; ++row) {
        SetRow(row, "-", "-");
    }
    SetDlgItemText(IDC_MC_MAX_VELOCITY, "-");
}

// ---- the pane for its room ----

namespace {

// The plot's smallest width, in dialog units.
constexpr int kSmallestPlot = 100;

const DlgControl* FindCalcsControl(const DlgTemplate& pane, int id)
{
    for (const DlgControl& control : pane.controls) {
        if (control.id == id)
            return &control;
    }
    return nullptr;
}

}  // namespace

// The template's width less what the plot can give up, in pixels. With a template 300 units wide
// and a plot of 160, 60 units are spare and the result is about the pixel width of 240 units; a
// plot of 100 or less gives up nothing.
int CMoveCalcsDlg::GetMinimumWidth() const
{
    const DlgTemplate* pane = CResourceTable::Instance().FindDialog(IDD_MOVE_CALCS);
    const DlgControl* plot = pane ? FindCalcsControl(*pane, IDC_MC_PLOT) : nullptr;
    if (!plot)
        return 0;
    CRect full(0, 0, pane->cx, pane->cy);
    MapDialogRect(&full);
    CRect spare(0, 0, std::max(0, plot->cx - kSmallestPlot), 0);
    MapDialogRect(&spare);
    return full.Width() - spare.Width();
}

// Control positions are computed from the template, not from the current windows, so repeated
// calls do not add up.
void CMoveCalcsDlg::FitToWidth(int width)
{
    const DlgTemplate* pane = CResourceTable::Instance().FindDialog(IDD_MOVE_CALCS);
    const DlgControl* plot = pane ? FindCalcsControl(*pane, IDC_MC_PLOT) : nullptr;
    if (!plot || !GetSafeHwnd())
        return;
    CRect full(0, 0, pane->cx, pane->cy);
    MapDialogRect(&full);
    // The amount to take off the plot. With a template of 600 pixels and a minimum of 480, a width
    // of 550 gives 50, 400 gives 120 and 700 gives 0.
    const int dx = std::clamp(full.Width() - width, 0, full.Width() - GetMinimumWidth());
    CRect plotRect(plot->x, plot->y, plot->x + plot->cx, plot->y + plot->cy);
    MapDialogRect(&plotRect);
    for (const DlgControl& control : pane->controls) {
        CWnd* window = GetDlgItem(control.id);
        if (!window)
            continue;
        CRect rect(control.x, control.y, control.x + control.cx, control.y + control.cy);
        MapDialogRect(&rect);
        if (control.id == IDC_MC_PLOT)
            rect.right -= dx;
        else if (rect.left >= plotRect.right)
            rect.OffsetRect(-dx, 0);
        window->MoveWindow(rect);
    }
    CRect placed;
    GetWindowRect(&placed);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&placed);
    MoveWindow(CRect(placed.left, placed.top, placed.left + full.Width() - dx, placed.bottom));
    // The condition form stands on its placeholder, in the host's coordinates.
    CWnd* place = GetDlgItem(IDC_MC_FORM_PLACE);
    CWnd* formParent = m_form ? m_form->GetParent() : nullptr;
    if (place && formParent && m_form->GetSafeHwnd()) {
        CRect rect;
        place->GetWindowRect(&rect);
        formParent->ScreenToClient(&rect);
        m_form->MoveWindow(rect);
    }
}
