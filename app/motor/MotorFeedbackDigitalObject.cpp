/*
 * Moves a digital absolute encoder's data-word layout, bit counts and manufacturer between this
 * object's members and the drive's cached parameters. Reading fetches these first and then lets
 * the base class read the settings common to the feedback classes. Writing goes the other way
 * round the same path, but first derives Resolution from the single-turn bits or the linear line
 * count, because the base class computes the counts per electrical cycle from it. The resolution
 * field of the pages therefore holds bits or lines, while Resolution itself holds counts.
 */
#include "app/motor/MotorFeedbackDigitalObject.h"

#include <cmath>

#include "app/model/transfer/ParameterConversion.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"

using namespace qvx_motor;
using qvx_drive::Rounding;
using qvx_drive::ToParameterInt;

CMotorFeedbackDigitalObject::CMotorFeedbackDigitalObject() = default;

CMotorFeedbackDigitalObject::~CMotorFeedbackDigitalObject() = default;

void CMotorFeedbackDigitalObject::ReadFromDrive()
{
    ReadFormatFlag15();
    ReadFormatFlag7();
    ReadFormatField8();
    ReadFormatField0();
    ReadMultiTurnBits();
    ReadSingleTurnBits();
    ReadEncoderManufacturer();
    // The base class sets Resolution from the cycle counts and, for a linear motor,
    // LinearLineCount too. The members read above do not depend on it.
    CMotorFeedbackObject::ReadFromDrive();
}

void CMotorFeedbackDigitalObject::WriteToDrive()
{
    // ldexp gives the fraction of a negative exponent.
    Resolution = MotorIsLinear() ? LinearLineCount * 4.0 : std::ldexp(1.0, SingleTurnBits);
    // Resolution is already replaced at this point, so a value assigned to it from outside does
    // not survive a write; SingleTurnBits or LinearLineCount must be changed instead. With 17
    // single-turn bits it becomes 131072.
    WriteFormatFlag15();
    WriteFormatFlag7();
    WriteFormatField8();
    WriteFormatField0();
    WriteMultiTurnBits(OptionCode);
    WriteSingleTurnBits();
    WriteEncoderManufacturer();
    // Comes last because the base class ends with the block writes, and the setters above must
    // have run by then.
    CMotorFeedbackObject::WriteToDrive();
}

std::string CMotorFeedbackDigitalObject::GetResolutionUnits()
{
    if (!MotorIsLinear())
        return "Bits/Rev";
    // A linear unit text without "mm" is taken as inches.
    return PolePitchUnitsContain("mm") ? "Lines/mm" : "Lines/in";
}

double CMotorFeedbackDigitalObject::ResolutionForVelocityCounts(double counts)
{
    // The divider's list index is its power of two.
    const double positionCounts = std::ldexp(counts, PositionInterpolation > 0 ? PositionInterpolation : 0);
    // Four counts make a line. With 4096 counts and a PositionInterpolation of 2 there are 16384
    // position counts, which gives 4096 lines here or 14 bits for a rotary motor.
    if (MotorIsLinear())
        return positionCounts / 4.0;
    return positionCounts > 0.0 ? std::log2(positionCounts) : 0.0;
}

double CMotorFeedbackDigitalObject::ResolutionFieldValue()
{
    // This has to be the same quantity that ResolutionForVelocityCounts returns, so that the two
    // can be compared.
    return MotorIsLinear() ? LinearLineCount : SingleTurnBits;
}

void CMotorFeedbackDigitalObject::ReadSingleTurnBits()
{
    SingleTurnBits = GetInt(kSerialEncoderSingleTurnBits);
}

void CMotorFeedbackDigitalObject::WriteSingleTurnBits()
{
    SetInt(kSerialEncoderSingleTurnBits, SingleTurnBits);
}

void CMotorFeedbackDigitalObject::ReadMultiTurnBits()
{
    MultiTurnBits = GetInt(kSerialEncoderMultiTurnBits);
    // Saturates for a count beyond an int; 0 for a negative exponent.
    TurnCount = ToParameterInt(std::ldexp(1.0, MultiTurnBits), Rounding::kTruncate);
}

void CMotorFeedbackDigitalObject::WriteMultiTurnBits(int optionCode)
{
    // MultiTurnBits itself stays unchanged; only the written value can differ from it.
    int bits = MultiTurnBits;
    // Option code 6 works from the number of turns: 5000 turns give 12 bits, as the fraction of
    // 12.29 is dropped. A count of zero or less has no logarithm and writes 0 bits.
    if (optionCode == 6)
        bits = TurnCount > 0 ? ToParameterInt(Log2(TurnCount), Rounding::kTruncate) : 0;
    SetInt(kSerialEncoderMultiTurnBits, bits);
}

void CMotorFeedbackDigitalObject::ReadFormatField0()
{
    FormatField0 = GetInt(kSerialEncoderFormatField0);
}

void CMotorFeedbackDigitalObject::WriteFormatField0()
{
    SetInt(kSerialEncoderFormatField0, FormatField0);
}

void CMotorFeedbackDigitalObject::ReadFormatField8()
{
    FormatField8 = GetInt(kSerialEncoderFormatField8);
}

void CMotorFeedbackDigitalObject::WriteFormatField8()
{
    SetInt(kSerialEncoderFormatField8, FormatField8);
}

void CMotorFeedbackDigitalObject::ReadFormatFlag7()
{
    FormatFlag7 = GetInt(kSerialEncoderFormatFlag7);
}

void CMotorFeedbackDigitalObject::WriteFormatFlag7()
{
    SetInt(kSerialEncoderFormatFlag7, FormatFlag7);
}

void CMotorFeedbackDigitalObject::ReadFormatFlag15()
{
    FormatFlag15 = GetInt(kSerialEncoderFormatFlag15);
}

void CMotorFeedbackDigitalObject::WriteFormatFlag15()
{
    SetInt(kSerialEncoderFormatFlag15, FormatFlag15);
}

void CMotorFeedbackDigitalObject::ReadEncoderManufacturer()
{
    EncoderManufacturer = GetString(kEncoderManufacturer);
}

void CMotorFeedbackDigitalObject::WriteEncoderManufacturer()
{
    SetString(kEncoderManufacturer, EncoderManufacturer);
}
