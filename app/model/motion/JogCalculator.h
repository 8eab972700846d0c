#pragma once

#include "app/model/motion/MoveCalculator.h"

#include <array>

namespace qvx_drive {
class Jog;
}

namespace kv_ii {

// One profile per counted jog speed: up to the speed, cruising until the
// plot time (kept in the jog's extra value) and down again; a jog shorter
// than its ramps only ramps up and back.
class JogCalculator : public MoveCalculator {
public:
    static constexpr int kProfiles = 4;

    using MoveCalculator::MoveCalculator;

    bool Accepts(const qvx_drive::Move* move) const override;
    int GetConditionFormId() const override { return 135; }
    // False for a jog that is not valid; a plot time of 0 becomes three
    // times the ramps' time of the highest counted speed.
    bool Prepare() override;
    bool Calculate() override;
    int GetProfileCount() const override;
    const qvx_path::KnotList* GetProfile(int index) const override;
    // "Jog 0", "Jog 1", ...; empty from the speed count on.
    std::string GetProfileName(int index) const override;

private:
    qvx_drive::Jog* GetJog() const;

    std::array<qvx_path::KnotList, kProfiles> m_profiles;
};

}  // namespace kv_ii
