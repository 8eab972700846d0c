/*
 * Fills a control board with the signals that devices bind to, and looks up units without handing
 * out a null result. Both functions are inline, so several test sources can include them without
 * duplicate definitions.
 */
#pragma once

#include "app/model/CaptureInput.h"
#include "app/model/CommutationInput.h"
#include "app/model/CommutationTiming.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CurrentSense.h"
#include "app/model/DriveModel.h"
#include "app/model/EncoderInput.h"
#include "app/model/EncoderOutput.h"
#include "app/model/ExtenderBus.h"
#include "app/model/IndexInput.h"
#include "app/model/PWMDirInput.h"
#include "app/model/PWMInput.h"
#include "app/model/StepAndDirInput.h"
#include "app/model/ThermistorInput.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <memory>

namespace qvx_drive::test {

// Gives the board four of each analog and digital input and output and every
// other signal kind (indexes as the board has them).
inline void GiveEverySignal(ControlBoardSettings& board)
{
    // Types here run from 0 to 3, unlike the module types 0, 1, 6 and 7 in the I/O board tests.
    // Four of each gives indexes 0 to 3, enough for the digital devices made there with index 2 or
    // 3.
    for (int type = 0; type < 4; ++type)
        board.SetIoCount(type, 4);
    for (int index = 0; index < 3; ++index)
        board.AddSignal(std::make_unique<CaptureInput>(index));
    board.AddSignal(std::make_unique<CommutationInput>());
    board.AddSignal(std::make_unique<CommutationTiming>());
    board.AddSignal(std::make_unique<CurrentSense>());
    board.AddSignal(std::make_unique<EncoderInput>(0));
    board.AddSignal(std::make_unique<EncoderInput>(1));
    board.AddSignal(std::make_unique<EncoderOutput>());
    for (int index = 0; index < 4; ++index)
        board.AddSignal(std::make_unique<ExtenderBus>(index));
    board.AddSignal(std::make_unique<IndexInput>(0));
    board.AddSignal(std::make_unique<IndexInput>(1));
    board.AddSignal(std::make_unique<PWMInput>());
    board.AddSignal(std::make_unique<PWMDirInput>());
    board.AddSignal(std::make_unique<StepAndDirInput>());
    board.AddSignal(std::make_unique<ThermistorInput>());
}

inline const Unit& RegistryUnit(int unitId)
{
    const Unit* unit = UnitRegistry::Instance().GetUnit(unitId);
    // Static, so the returned reference stays valid after the call when the id is unknown.
    static const Unit kEmpty;
    return unit ? *unit : kEmpty;
}

}  // namespace qvx_drive::test
