/*
 * Describes the feedback and phase detection settings as tables and fills in the serial-encoder
 * defaults. The member table links ids to storage, and small row arrays hold the fields that came
 * in together at some level. The layouts are joined from those arrays, and the level table picks
 * one by firmware level. ApplySerialEncoderDefaults works apart from the tables and changes only
 * members of the object.
 */
#include "server/blocks/MotorFeedbackParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace motor_feedback_parameters {

using B = CMotorFeedbackParameters;

// Ids declared with an integer and kDouble are integers on the wire and scaled doubles in memory;
// the factor is in the layout row. The ids 0x420010 to 0x420014 share one word and 0x420015 to
// 0x420019 another, so setting a bit field changes the whole word too.
constexpr MemberDecl kMembers[] = {
    {0x420000, wire::kU16, wire::kU16, Member<&B::encoderWiringPolarity>},
    {0x420001, wire::kS32, wire::kDouble, Member<&B::maximumPhaseDetectionCurrent>},
    {0x420002, wire::kU32, wire::kU32, Member<&B::maximumPhaseDetectionTimeLimit>},
    {0x420003, wire::kU32, wire::kU32, Member<&B::maximumPhaseDetectionBrakeLimit>},
    {0x420004, wire::kU16, wire::kU16, Member<&B::maximumPhaseDetectionMotion>},
    {0x420005, wire::kU16, wire::kU16, Member<&B::resolverResolution>},
    {0x420006, wire::kU16, wire::kU16, Member<&B::serialEncoderType>},
    {0x420007, wire::kU16, wire::kU16, Member<&B::positionInterpolation>},
    {0x420008, wire::kU16, wire::kU16, Member<&B::encoderStepsPerSinePeriod>},
    {0x420009, wire::kU16, wire::kU16, Member<&B::secondaryPositionInterpolation>},
    {0x42000A, wire::kS32, wire::kDouble, Member<&B::torqueConstantOverInertia>},
    {0x42000B, wire::kU16, wire::kU16, Member<&B::encoderEmulationDivide>},
    {0x42000C, wire::kS16, wire::kDouble, Member<&B::encoderSinCosErrorWindow>},
    {0x42000D, wire::kU16, wire::kU16, Member<&B::encoderEmulationMode>},
    {0x42000E, wire::kU32, wire::kU32, Member<&B::emulatedCountsPerEmulatedIndex>},
    {0x42000F, wire::kS32, wire::kS32, Member<&B::positionOfEmulatedIndex>},
    {0x420010, wire::kU16, wire::kU16, Member<&B::serialEncoderResolution>},
    {0x420011, wire::kU16, wire::kBitField, Member<&B::serialEncoderResolution>},
    {0x420012, wire::kU16, wire::kBitField, Member<&B::serialEncoderResolution>},
    {0x420013, wire::kU16, wire::kBitField, Member<&B::serialEncoderResolution>},
    {0x420014, wire::kU16, wire::kBitField, Member<&B::serialEncoderResolution>},
    {0x420015, wire::kU16, wire::kU16, Member<&B::serialEncoderFormat>},
    {0x420016, wire::kU16, wire::kBitField, Member<&B::serialEncoderFormat>},
    {0x420017, wire::kU16, wire::kBitField, Member<&B::serialEncoderFormat>},
    {0x420018, wire::kU16, wire::kBitField, Member<&B::serialEncoderFormat>},
    {0x420019, wire::kU16, wire::kBitField, Member<&B::serialEncoderFormat>},
};

// No row in this block names a sub-index, so the order of the rows matters: moving one is a change
// of layout, not of style.
constexpr LayoutRow kCommon = Row().Object(0x2032, 0x32).Access(3).Section("Motor Parameters Section");

// A scale of 2^-16 makes raw 65536 the value 1.0. The upper limit of the torque constant over
// inertia, 32768 - 2^-16, is raw 2147483647, the largest signed 32-bit number. Its initial
// 1.53e-05 is about one raw step.
constexpr LayoutRow kLevel1Rows[] = {
    Row(0x420000).Keys("Encoder_Wiring_Polarity").Range(0, 1),
    Row(0x420001).Keys("Maximum_Phase_Detection_Current").Scale(PowerOfTwo(-16)).Unit(0).Range(0.0, 99999.0),
    Row(0x420002).Keys("Maximum_Phase_Detection_Time_Limit").Range(0u, 4294967295u),
    Row(0x420003).Keys("Maximum_Phase_Detection_Brake_Limit").Range(0u, 4294967295u),
    Row(0x420004).Keys("Maximum_Phase_Detection_Motion").Range(0, 65535),
    Row(0x420005).Keys("Resolver_Resolution").Range(0, 1),
    Row(0x420006).Keys("Serial_Encoder_Type").Range(0, 2),
    Row(0x420007).Keys("Position_Interpolation").Range(0, 12),
    Row(0x420008).Keys("Encoder_Steps_Per_Encoder_Sine_Period").Range(0, 65535),
    Row(0x420009).Keys("Secondary_Encoder_Position_Interpolation").Range(0, 12),
    Row(0x42000A).Keys("Torque_Constant_Over_Inertia").Scale(PowerOfTwo(-16)).Range(0.0, 32768.0 - PowerOfTwo(-16)),
};
constexpr LayoutRow kEmulationDivide[] = {
    Row(0x42000B).Keys("Encoder_Emulation_Divide").Range(0, 32),
};
constexpr LayoutRow kSinCosWindow[] = {
    Row(0x42000C).Keys("Encoder_SinCos_Error_Window").Scale(PowerOfTwo(-14)).Range(0.0, 1.0),
};
// The index position travels before the counts per index.
constexpr LayoutRow kEmulation[] = {
    Row(0x42000D).Keys("Encoder_Emulation_Mode").Range(0, 2),
    Row(0x42000F).Keys("Encoder_Position_Of_Emulated_Index").Range(-2147483647, 2147483647),
    Row(0x42000E).Keys("Encoder_Emulated_Counts_Per_Emulated_Index").Range(0u, 1073741824u),
};
// Each word and its bit fields share the word's sub-index and key.
constexpr LayoutRow kSerialEncoderWords[] = {
    Row(0x420010).Keys("Serial_Encoder_Resolution").Range(0, 65535),
    Row(0x420011).SameField().Keys("Serial_Encoder_Resolution").Bits(8, 14).Range(0, 65535),
    Row(0x420012).SameField().Keys("Serial_Encoder_Resolution").Bits(7, 7).Range(0, 65535),
    Row(0x420013).SameField().Keys("Serial_Encoder_Resolution").Bits(15, 15).Range(0, 65535),
    Row(0x420014).SameField().Keys("Serial_Encoder_Resolution").Bits(0, 6).Range(0, 65535),
    Row(0x420015).Keys("Serial_Encoder_Format").Range(0, 65535),
    Row(0x420016).SameField().Keys("Serial_Encoder_Format").Bits(0, 6).Range(0, 65535),
    Row(0x420017).SameField().Keys("Serial_Encoder_Format").Bits(8, 14).Range(0, 65535),
    Row(0x420018).SameField().Keys("Serial_Encoder_Format").Bits(15, 15).Range(0, 65535),
    Row(0x420019).SameField().Keys("Serial_Encoder_Format").Bits(7, 7).Range(0, 65535),
};

// The layouts of this block hold 11, 12, 13, 16 and 26 rows. They share the arrays above, so an
// edit to one array reaches each layout that joins it.
constexpr auto kLevel1 = MakeLayout(kCommon, kLevel1Rows);
constexpr auto kLevel14 = MakeLayout(kCommon, JoinRows(kLevel1Rows, kEmulationDivide));
constexpr auto kLevel23 = MakeLayout(kCommon, JoinRows(kLevel1Rows, kEmulationDivide, kSinCosWindow));
// The error window returns here, ahead of the emulation rows, although levels 24 to 28 go without
// it.
constexpr auto kLevel29 = MakeLayout(kCommon, JoinRows(kLevel1Rows, kEmulationDivide, kSinCosWindow, kEmulation));
// The 26 rows cover only 18 separate fields, since eight of them are bit fields inside the two
// serial-encoder words.
constexpr auto kLevel52 =
    MakeLayout(kCommon, JoinRows(kLevel1Rows, kEmulationDivide, kSinCosWindow, kEmulation, kSerialEncoderWords));

// Level 24 drops the sine-cosine error window again; level 54 keeps 52's.
constexpr LayoutLevel kLevels[] = {{1, kLevel1},   {14, kLevel14}, {23, kLevel23}, {24, kLevel14},
                                   {29, kLevel29}, {52, kLevel52}, {54, kLevel52}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace motor_feedback_parameters
}  // namespace

CMotorFeedbackParameters::CMotorFeedbackParameters() : CParameterData(motor_feedback_parameters::kTables) {}

// Writes four members and leaves the rest alone; nothing is sent from here. Any type other than 6
// or 7 ends with the base values.
void CMotorFeedbackParameters::ApplySerialEncoderDefaults(uint32_t feedbackType)
{
    // The base values come first so that nothing is left from an earlier call: after type 7 has
    // set the format to 254, a call with type 6 brings it back to 16.
    serialEncoderType = 1;
    positionInterpolation = 0;
    serialEncoderResolution = 16;
    serialEncoderFormat = 16;
    if (feedbackType == 6) {
        serialEncoderType = 3;
        positionInterpolation = 8;
    } else if (feedbackType == 7) {
        serialEncoderType = 4;
        positionInterpolation = 8;
        // 254 is 0xFE, so the field of bits 0 to 6 (0x420016) becomes 126, bit 7 (0x420019)
        // becomes 1 and the upper byte's fields become 0.
        serialEncoderFormat = 254;
    }
}
