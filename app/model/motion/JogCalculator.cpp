/*
 * Builds the velocity profiles of a jog, one for each counted speed. Prepare settles the plot time
 * in the jog itself, and Calculate reads it from there, so Prepare has to come first for a new
 * jog. Calculate then ramps up and down and, if time is left, solves again with a cruise in
 * between.
 */
#include "app/model/motion/JogCalculator.h"

#include "app/model/motion/Jog.h"
#include "app/model/motion/PathSolver.h"

#include <algorithm>
#include <cmath>

namespace kv_ii {

bool JogCalculator::Accepts(const qvx_drive::Move* move) const
{
    return move != nullptr && move->GetMoveKind() == qvx_drive::Move::kJogMove &&
           dynamic_cast<const qvx_drive::Jog*>(move) != nullptr;
}

qvx_drive::Jog* JogCalculator::GetJog() const
{
    return dynamic_cast<qvx_drive::Jog*>(m_move);
}

bool JogCalculator::Prepare()
{
    qvx_drive::Jog* jog = GetJog();
    if (jog == nullptr || !jog->IsValid())
        return false;
    // Only a plot time of exactly 0 is replaced, so a later speed change keeps the old one. With a
    // top speed of 10 and ramps of 100 and 50 it becomes 3 * 10 * (0.01 + 0.02) = 0.9.
    if (jog->GetExtraValue() == 0.0) {
        double fastest = 0.0;
        for (uint32_t i = 0; i < jog->GetSpeedCount(); ++i)
            fastest = std::max(fastest, std::abs(jog->GetSpeed(i)));
        jog->SetExtraValue(3 * fastest * (1 / jog->GetAcceleration() + 1 / jog->GetDeceleration()));
    }
    return true;
}

int JogCalculator::GetProfileCount() const
{
    const qvx_drive::Jog* jog = GetJog();
    return jog != nullptr ? static_cast<int>(jog->GetSpeedCount()) : 0;
}

const qvx_path::KnotList* JogCalculator::GetProfile(int index) const
{
    return index >= 0 && index < GetProfileCount() ? &m_profiles[static_cast<std::size_t>(index)] : nullptr;
}

std::string JogCalculator::GetProfileName(int index) const
{
    return index >= 0 && index < GetProfileCount() ? "Jog " + std::to_string(index) : std::string();
}

bool JogCalculator::Calculate()
{
    // All four are cleared, so slots no longer counted keep no old knots, even when the jog turns
    // out invalid.
    for (qvx_path::KnotList& profile : m_profiles)
        profile.Clear();
    const qvx_drive::Jog* jog = GetJog();
    if (jog == nullptr || !jog->IsValid())
        return false;
    const double plotTime = jog->GetExtraValue();
    bool ok = true;
    for (uint32_t i = 0; i < jog->GetSpeedCount(); ++i) {
        const double speed = jog->GetSpeed(i);
        // A speed of 0 leaves its profile empty without counting as a failure.
        if (speed == 0.0)
            continue;
        // The solver runs with this speed as its velocity limit.
        std::unique_ptr<qvx_path::PathSolver> solver =
            CreateProfileSolver(std::abs(speed), jog->GetAcceleration(), jog->GetDeceleration(), jog->GetJerk());
        qvx_path::KnotList& profile = m_profiles[i];
        profile.Push({});
        if (!solver->ChangeVelocity(profile, speed) || !solver->ChangeVelocity(profile, 0.0)) {
            ok = false;
            continue;
        }
        const qvx_path::PathKnot& last = profile.Back();
        // Each extra second of cruise adds the speed to the distance. If ramps to 10 and back end
        // at time 0.3 and position 1.5, a plot time of 0.9 gives a target of 10 * 0.6 + 1.5 = 7.5.
        // A negative speed moves the target the other way.
        if (plotTime > last.time) {
            // Long enough to cruise: the same ramps around a cruise that
            // ends the stop at the plot time.
            const double target = speed * (plotTime - last.time) + last.position;
            profile.Clear(true);
            ok = solver->MoveTo(profile, target) && ok;
        }
    }
    return ok;
}

}  // namespace kv_ii
