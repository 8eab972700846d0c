#pragma once

#include "app/model/motion/Index.h"
#include "app/model/motion/Step.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace qvx_drive {

// A new index of the type (0 absolute, 1 relative, 2 rotary, 3
// registration) with the number and its defaults; null for a move kind
// other than 1 (index) or another type.
std::unique_ptr<Index> CreateIndexMove(uint32_t moveKind, uint32_t indexType, int32_t number);
// A new index of the same kind, type and number with the values of
// `index`; null where CreateIndexMove makes none.
std::unique_ptr<Index> CopyIndexMove(const Index& index);

// The home step is category 0, kind 1.
constexpr uint32_t kHomeStepCategory = kMotionCategory;
constexpr uint32_t kHomeStepKind = kHomeKind;

// A new step of the category and kind as the sequence editor adds it, with
// the editor's two arguments: the second picks the bit set of a bit-set
// wait or calculation, the register of a register wait or calculation, and
// a bit-set test's source (source B when the first argument is not 0, else
// source A). A Move step comes without its move. Null for a pair the
// editor does not add.
std::unique_ptr<Step> CreateSequenceStep(uint32_t category, uint32_t kind, std::pair<int32_t, int32_t> arguments = {});

}  // namespace qvx_drive
