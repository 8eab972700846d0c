#pragma once

#include "app/model/motion/Index.h"
#include "app/model/motion/Step.h"

#include <memory>

namespace qvx_drive {

// A new index move of the type (0 to 3) with the data; null for a first
// argument other than 1 (the index moves' category).
std::unique_ptr<Index> CreateIndexMove(int category, int indexType, const IndexMoveData& data);

// The home move step is category 0, kind 1.
constexpr int kHomeStepCategory = 0;
constexpr int kHomeStepKind = 1;

// A new step of the category and kind. So far only the home move step is
// made (it carries no data); null for every other step.
std::unique_ptr<Step> CreateSequenceStep(int category, int kind, const void* data);

}  // namespace qvx_drive
