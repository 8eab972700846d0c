/*
 * Gives the typed move behind a calculator, so that a form can work with an absolute index, a
 * registration index or a jog without casting by itself. The three helpers share one rule: no
 * calculator, or a move of another type, gives null, which callers have to test.
 */
#pragma once

// The helpers the move condition forms share.

#include <algorithm>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/AbsoluteIndexCalculator.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/JogCalculator.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RegistrationIndexCalculator.h"
#include "app/motion/MoveEditorContext.h"
#include "app/resources/MotionResources.h"
#include "app/units/NumberFormatter.h"

namespace move_condition_form_support {

using namespace kv_resources;

inline qvx_drive::AbsoluteIndex* AbsoluteOf(kv_ii::MoveCalculator* calculator)
{
    // The cast also turns a null pointer into null, so a calculator without a move needs no test
    // of its own.
    return calculator != nullptr ? dynamic_cast<qvx_drive::AbsoluteIndex*>(calculator->GetMove()) : nullptr;
}

inline qvx_drive::RegistrationIndex* RegistrationOf(kv_ii::MoveCalculator* calculator)
{
    return calculator != nullptr ? dynamic_cast<qvx_drive::RegistrationIndex*>(calculator->GetMove()) : nullptr;
}

inline qvx_drive::Jog* JogOf(kv_ii::MoveCalculator* calculator)
{
    return calculator != nullptr ? dynamic_cast<qvx_drive::Jog*>(calculator->GetMove()) : nullptr;
}

}  // namespace move_condition_form_support
