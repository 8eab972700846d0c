/*
 * Keeps one copy of the feedback choice and hall table, filled on first use and written back on
 * request. Getters and setters call Load first, so a setter's change can't be overwritten by a
 * later first load. Reset drops only the loaded flag; unwritten changes are lost at the next
 * access.
 */
#include "app/motor/CommutationCache.h"

#include <array>

#include "app/motor/CommutationSettings.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"

using namespace qvx_motor;

namespace {

bool s_encoderUsed = false;
bool s_hallUsed = false;
CommutationSettings::HallAngles s_hallAngles{};
int s_validMask = 255;
bool s_loaded = false;

}  // namespace

namespace CommutationCache {

void Reset()
{
    s_loaded = false;
}

void Load()
{
    if (s_loaded)
        return;
    // Read into locals: a failure part way keeps what the cache held.
    const int device = GetInt(kMotorFeedbackDevice);
    CommutationSettings::HallAngles angles{};
    for (int state = 0; state < 8; ++state)
        angles[state] = GetInt(kHallAngle1 + state);
    const int mask = GetInt(kValidHallStateMask);
    // The device code is a sum, 1 for the encoder and 2 for the halls, so 3 sets both flags. Any
    // other code, such as 4, clears both.
    s_encoderUsed = device == 1 || device == 3;
    s_hallUsed = device == 2 || device == 3;
    s_hallAngles = angles;
    s_validMask = mask;
    s_loaded = true;
}

bool IsEncoderUsed()
{
    Load();
    return s_encoderUsed;
}

bool IsHallSensorUsed()
{
    Load();
    return s_hallUsed;
}

void SetEncoderUsed(bool used)
{
    Load();
    s_encoderUsed = used;
}

void SetHallSensorUsed(bool used)
{
    Load();
    s_hallUsed = used;
}

void WriteFeedbackDevice()
{
    Load();
    SetInt(kMotorFeedbackDevice, (s_hallUsed ? 2 : 0) + (s_encoderUsed ? 1 : 0));
    // The flag asks for this block to be written without merging.
    WriteParameter(kStoredMotorData2Block | kNoMergeRequest);
}

void WriteHallTable()
{
    // An unloaded cache holds no table of this drive: writing it would put
    // zeros over the drive's.
    Load();
    for (int state = 0; state < 8; ++state)
        SetInt(kHallAngle1 + state, s_hallAngles[state]);
    SetInt(kValidHallStateMask, s_validMask);
    WriteParameter(kCurrentLoopControlBlock);
}

void SetHallTable60(bool write)
{
    Load();
    // Angles and mask belong together, so both are replaced before any write.
    s_hallAngles = CommutationSettings::kHallTable60;
    s_validMask = CommutationSettings::kHallMask60;
    if (write)
        WriteHallTable();
}

void SetHallTable120(bool write)
{
    Load();
    s_hallAngles = CommutationSettings::kHallTable120;
    s_validMask = CommutationSettings::kHallMask120;
    if (write)
        WriteHallTable();
}

// Without clear the cached angles survive and only the mask changes. With clear the phasing "0" is
// written at once, even when write is false; write governs the table alone.
void ClearHallTable(bool clear, bool write)
{
    Load();
    if (clear)
        s_hallAngles = CommutationSettings::kClearedHallTable;
    s_validMask = CommutationSettings::kClearedHallMask;
    if (clear)
        WriteMotorHallPhasing("0");
    if (write)
        WriteHallTable();
}

}  // namespace CommutationCache

void WriteMotorCommutationType(const std::string& motorType)
{
    static constexpr std::array<const char*, 5> kTypes{"Brush", "Brushless", "Linear Brushless", "AC Induction",
                                                       "Linear AC Induction"};
    // The code is the position plus one: "Linear Brushless" gives 3. Text that matches no entry
    // keeps 0.
    int code = 0;
    for (std::size_t k = 0; k < kTypes.size(); ++k) {
        if (motorType == kTypes[k])
            code = static_cast<int>(k) + 1;
    }
    SetInt(kMotorCommutationType, code);
    WriteParameter(kStoredMotorData2Block);
}

void WriteMotorHallPhasing(const std::string& text)
{
    // The text must be stored first, since the write sends what is stored.
    SetString(kMotorHallPhasing, text);
    WriteParameter(kMotorHallPhasing);
}
