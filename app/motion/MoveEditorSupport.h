/*
 * Gives the move editors one place for their fixed-point formats, field classification, error
 * wording and access to the dynamic values. An editor can classify a field number first, then use
 * the same number to pick the message, the getter and the setter. The three switches must stay in
 * step, since each treats an unlisted number as jerk.
 */
#pragma once

// The helpers the MoveEditors files share.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/model/JoggingSettings.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/motion/MoveEditorContext.h"
#include "app/units/FixedPointFormat.h"
#include "app/units/NumberFormatter.h"

namespace kv_ii::move_editor_support {

// The dwell is held in whole milliseconds below this count.
constexpr double kDwellSteps = 65535.0;
// One count of the dwell in seconds: 65535 counts of 0.001 make 65.535.
constexpr double kDwellStep = 0.001;
// The plot-time record of the user storage area.
constexpr int32_t kPlotTimeType = 2;

inline const FixedPointFormat* PositionFormat()
{
    return GetFixedPointFormat(true, 32, 0);
}
inline const FixedPointFormat* DwellFormat()
{
    // The 16 goes with kDwellSteps, as 65535 is 2^16 - 1; a change to one calls for a look at the
    // other.
    return GetFixedPointFormat(false, 16, 0);
}
inline const FixedPointFormat* JogFormat()
{
    return GetFixedPointFormat(true, 32, 16);
}

inline bool IsDynamicField(int field)
{
    return field >= kFieldVelocity && field <= kFieldJerk;
}
inline bool IsJogSpeedField(int field)
{
    // Accepts 4 to 7; the speed's index is the field less kFieldJogSpeed0, so field 6 is jog speed
    // 2. Field 8 is already the position.
    return field >= kFieldJogSpeed0 && field < kFieldJogSpeed0 + 4;
}

inline const char* DynamicMessage(int field)
{
    switch (field) {
    case kFieldVelocity:
        return "Velocity must be between ";
    case kFieldAcceleration:
        return "Acceleration must be between ";
    case kFieldDeceleration:
        return "Deceleration must be between ";
    default:
        return "Jerk must be between ";
    }
}

inline bool SetDynamic(qvx_drive::DynMove& move, int field, double stored)
{
    switch (field) {
    case kFieldVelocity:
        return move.SetVelocity(stored);
    case kFieldAcceleration:
        return move.SetAcceleration(stored);
    case kFieldDeceleration:
        return move.SetDeceleration(stored);
    // Any number other than the first three lands here, so a field that is not dynamic would
    // overwrite the jerk. Check with IsDynamicField before calling.
    default:
        return move.SetJerk(stored);
    }
}

inline double GetDynamic(const qvx_drive::DynMove& move, int field)
{
    switch (field) {
    case kFieldVelocity:
        return move.GetVelocity();
    case kFieldAcceleration:
        return move.GetAcceleration();
    case kFieldDeceleration:
        return move.GetDeceleration();
    default:
        return move.GetJerk();
    }
}

inline std::string Significant(double value)
{
    std::string text;
    NumberFormatter::Instance().FormatSignificant(value, 3, text);
    return text;
}

template <typename T>
inline T* As(qvx_drive::Move* move)
{
    // Gives null when the move is of another type, which lets callers use the cast itself as the
    // type test.
    return dynamic_cast<T*>(move);
}

}  // namespace kv_ii::move_editor_support
