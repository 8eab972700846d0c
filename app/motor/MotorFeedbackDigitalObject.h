#pragma once

#include "app/motor/MotorFeedbackObject.h"

// A digital absolute encoder: the bit layout of its data word and its
// manufacturer; its resolution is 2 to the power of the single-turn bits.
class CMotorFeedbackDigitalObject : public CMotorFeedbackObject {
public:
    CMotorFeedbackDigitalObject();
    ~CMotorFeedbackDigitalObject() override;

    void WriteToDrive() override;
    void ReadFromDrive() override;
    std::string GetResolutionUnits() override;
    // Single-turn bits of a rotary motor's encoder, lines a length unit of
    // a linear one's; the velocity divider takes its share of the counts.
    double ResolutionForVelocityCounts(double counts) override;
    double ResolutionFieldValue() override;

    void ReadSingleTurnBits();
    void WriteSingleTurnBits();
    // Also sets TurnCount.
    void ReadMultiTurnBits();
    // For option code 6 the bits are taken from TurnCount.
    void WriteMultiTurnBits(int optionCode);
    void ReadFormatField0();
    void WriteFormatField0();
    void ReadFormatField8();
    void WriteFormatField8();
    void ReadFormatFlag7();
    void WriteFormatFlag7();
    void ReadFormatFlag15();
    void WriteFormatFlag15();
    void ReadEncoderManufacturer();
    void WriteEncoderManufacturer();

    int SingleTurnBits = 0;
    int MultiTurnBits = 0;
    int TurnCount = 0;
    int FormatFlag7 = 0;
    int FormatFlag15 = 0;
    int FormatField0 = 0;
    int FormatField8 = 0;
    std::string EncoderManufacturer;
};
