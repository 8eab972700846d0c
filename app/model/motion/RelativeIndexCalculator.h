#pragma once

#include "app/model/motion/IndexCalculator.h"

namespace kv_ii {

// One profile of a relative index: from position 0 by its distance, then the dwell.
class RelativeIndexCalculator : public IndexCalculator {
public:
    using IndexCalculator::IndexCalculator;

    bool Accepts(const qvx_drive::Move* move) const override;
    int GetConditionFormId() const override { return 0; }
    // Whether the index is valid.
    bool Prepare() override;
    bool Calculate() override;
    int GetProfileCount() const override { return 1; }
    const qvx_path::KnotList* GetProfile(int index) const override { return index == 0 ? &m_profile : nullptr; }
    std::string GetProfileName(int index) const override { return index == 0 ? "Motion" : ""; }

private:
    qvx_path::KnotList m_profile;
};

}  // namespace kv_ii
