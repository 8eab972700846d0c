/*
 * Converts encoder codes into list positions and captions, and holds the row table, limits and
 * guarded number conversion that go with them. A type code passes through ListIndexOfType to
 * become a position in kTypeTexts, while CaptionOfOptionCode goes straight from an option code to
 * words. The functions keep no state of their own; g_absRangeInvalid is the one value here that
 * can change.
 */
#pragma once

// The helpers the UniversalEncoderPane files share.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/CommutationCache.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"
#include "app/resources/MotorResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"

namespace universal_encoder_pane {

using namespace kv_resources;

constexpr int kOptionCodeParameter = 0x2C000C;
constexpr int kPositionFeedback0 = 0x2F004B;
constexpr int kPositionFeedback1 = 0x2F004C;
constexpr int kVelocityFeedback0 = 0x2F0049;
constexpr int kVelocityFeedback1 = 0x2F004A;
constexpr int kEncoderPositionSource = 7;
constexpr int kEncoderVelocitySource = 4;
constexpr int kMaxAbsRange = 2147483647;
constexpr int kMaxBits = 38;
constexpr int kMaxWorkingBits = 31;

// The order is that of the list, not of the type codes, so moving a text means changing
// ListIndexOfType too.
const char* const kTypeTexts[] = {"No Encoder", "Absolute Encoder", "Incremental Encoder", "1Vp-p Sin/Cos Encoder",
                                  "Digital / BiSS"};
// Entry i is 2 to the power i, so position 3 reads "8" and position 9 reads "512".
const char* const kInterpolations[] = {"1", "2", "4", "8", "16", "32", "64", "128", "256", "512"};

// The rows of the universal pane: label, control, unit (0: none).
constexpr int kRowIds[6][3] = {
    {IDC_UE_POLARITY_LABEL, IDC_UE_POLARITY, 0},
    {IDC_UE_SERIAL_LABEL, IDC_UE_SERIAL, 0},
    {IDC_UE_ABS_RANGE_LABEL, IDC_UE_ABS_RANGE, IDC_UE_ABS_RANGE_UNIT},
    {IDC_UE_RESOLUTION_LABEL, IDC_UE_RESOLUTION, IDC_UE_RESOLUTION_UNIT},
    {IDC_UE_INTERPOLATION_LABEL, IDC_UE_INTERPOLATION, 0},
    {IDC_UE_INDEX, 0, 0},
};
// The row constants are positions in kRowIds and must follow it when rows are inserted or moved.
constexpr size_t kPolarityRow = 0;
constexpr size_t kSerialRow = 1;
constexpr size_t kAbsRangeRow = 2;
constexpr size_t kInterpolationRow = 4;

// One flag for every universal pane of the process.
bool g_absRangeInvalid = false;

inline bool HasExclusiveAccess()
{
    // Without editing services nobody can hold the access, so the answer is then true.
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

inline int ListIndexOfType(int code)
{
    // Code 2 gives position 1, "Absolute Encoder", and code 0 gives position 2; 3 and unlisted
    // codes share the last branch.
    switch (code) {
    case -1:
        return 0;
    case 0:
        return 2;
    case 2:
        return 1;
    default:
        return 3;
    }
}

inline std::string CaptionOfOptionCode(int optionCode)
{
    switch (optionCode) {
    case 0:
        return "Incremental Encoder";
    case 2:
        return "Absolute Encoder";
    case 3:
        return "1Vp-p Sin/Cos Encoder";
    default:
        return "No Encoder";
    }
}

inline void FillList(CComboBox* list, std::initializer_list<const char*> texts)
{
    if (list == nullptr)
        return;
    // Clearing first makes a repeated call replace the entries instead of appending them.
    list->ResetContent();
    for (const char* text : texts)
        list->AddString(text);
}

inline int TruncatedInt(double value)
{
    // NaN and the infinities have no integer value and become 0.
    if (!std::isfinite(value))
        return 0;
    // The clamp must precede the cast, since converting an out-of-range double to int is
    // undefined: -2.7 gives -2 and 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace universal_encoder_pane
