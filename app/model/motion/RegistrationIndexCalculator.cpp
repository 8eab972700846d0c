/*
 * Builds the curves for an index that searches for a capture. Prepare tests the simulated capture
 * distance against the search and the window, while Calculate plans the seeking profile and, from
 * the capture's state on it, the post-capture one. The getters hand out pointers to the lists
 * Calculate fills, so it has to run first, and a later run changes what they point to.
 */
#include "app/model/motion/RegistrationIndexCalculator.h"

#include "app/model/motion/PathSolver.h"
#include "app/model/motion/RegistrationIndex.h"

namespace kv_ii {

bool RegistrationIndexCalculator::Accepts(const qvx_drive::Move* move) const
{
    return IsIndexOfType(move, qvx_drive::Index::kRegistration) &&
           dynamic_cast<const qvx_drive::RegistrationIndex*>(move);
}

bool RegistrationIndexCalculator::Prepare()
{
    const auto* index = dynamic_cast<const qvx_drive::RegistrationIndex*>(m_move);
    if (index == nullptr || !index->IsValid())
        return false;
    const double d = index->GetDisplayValue();
    // Multiplying by the sign of the capture distance lets one test serve both directions: a
    // capture at -4 in a window from -2 to -6 is tested as 2 <= 4 <= 6.
    const double s = d > 0 ? 1.0 : -1.0;
    if (index->GetWindowStatus() == qvx_drive::RegistrationIndex::kWindowEnabled &&
        !(s * index->GetWindowStart() <= s * d && s * d <= s * index->GetWindowEnd()))
        return false;
    // This also refuses a capture on the far side of the start: with a search of -10 and a capture
    // at 4, -10 >= 4 fails.
    return s * index->GetSearchDistance() >= s * d;
}

bool RegistrationIndexCalculator::Calculate()
{
    // Cleared before the first return, so a refused move leaves no curves or markers of an earlier
    // run.
    m_seeking.Clear();
    m_postCapture.Clear();
    m_captures.clear();
    m_window.clear();
    const auto* move = dynamic_cast<const qvx_drive::RegistrationIndex*>(m_move);
    if (move == nullptr || !move->IsValid())
        return false;
    const qvx_drive::RegistrationIndex& index = *move;

    std::unique_ptr<qvx_path::PathSolver> solver = CreateProfileSolver(index);
    m_seeking.Push({0.0, 0.0, 0.0, 0.0});
    if (!solver->MoveTo(m_seeking, index.GetSearchDistance()))
        return false;
    AppendDwell(m_seeking);

    const double d = index.GetDisplayValue();
    // At 0 neither a capture nor the window is marked, and the seeking profile is the whole
    // result.
    if (d != 0.0) {
        qvx_path::PathSample sample;
        if (qvx_path::FindPositionSample(m_seeking, d, sample, solver->GetProfileKind()))
            m_captures.push_back(sample);
        if (index.GetWindowStatus() == qvx_drive::RegistrationIndex::kWindowEnabled) {
            for (double edge : {index.GetWindowStart(), index.GetWindowEnd()}) {
                if (qvx_path::FindPositionSample(m_seeking, edge, sample, solver->GetProfileKind()))
                    m_window.push_back(sample);
            }
        }
    }
    if (m_captures.empty())
        return true;
    const qvx_path::PathSample capture = m_captures.front();
    // Times rise along the profile in either direction, so no sign is needed here. A capture
    // outside the window still counts as success, with the post-capture profile left empty.
    if (!m_window.empty() && (capture.time < m_window.front().time || capture.time > m_window.back().time))
        return true;

    // Taking over the capture's time and motion state joins the two curves without a jump. A
    // capture at 4 with an offset of 3 ends at 7.
    m_postCapture.Push({capture.time, capture.position, capture.velocity, capture.acceleration});
    const bool moved = solver->MoveTo(m_postCapture, capture.position + index.GetOffset());
    if (moved)
        AppendDwell(m_postCapture);
    return moved;
}

const qvx_path::KnotList* RegistrationIndexCalculator::GetProfile(int index) const
{
    switch (index) {
    case 0:
        return &m_seeking;
    case 1:
        return &m_postCapture;
    default:
        return nullptr;
    }
}

std::string RegistrationIndexCalculator::GetProfileName(int index) const
{
    switch (index) {
    case 0:
        return "Seeking";
    case 1:
        return "Post Capture";
    default:
        return {};
    }
}

const MarkerSet* RegistrationIndexCalculator::GetMarkerSet(int index) const
{
    switch (index) {
    case 0:
        return &m_captures;
    case 1:
        return &m_window;
    default:
        return nullptr;
    }
}

std::string RegistrationIndexCalculator::GetMarkerSetName(int index) const
{
    switch (index) {
    case 0:
        return "Captures";
    case 1:
        return "Window";
    default:
        return {};
    }
}

int RegistrationIndexCalculator::GetMarkerSetStyle(int index) const
{
    switch (index) {
    case 0:
        return kCaptureStyle;
    case 1:
        return kWindowStyle;
    default:
        return -1;
    }
}

}  // namespace kv_ii
