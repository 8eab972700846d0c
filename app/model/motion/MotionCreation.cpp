#include "app/model/motion/MotionCreation.h"

namespace qvx_drive {

std::unique_ptr<Index> CreateIndexMove(int category, int indexType, const IndexMoveData& data)
{
    if (category != 1)
        return nullptr;
    return std::make_unique<Index>(indexType, data);
}

std::unique_ptr<Step> CreateSequenceStep(int category, int kind, const void*)
{
    if (category == kHomeStepCategory && kind == kHomeStepKind)
        return std::make_unique<Step>(kind);
    return nullptr;
}

}  // namespace qvx_drive
