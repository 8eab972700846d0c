/*
 * Describes one stored parameter block of the drive as constant tables and gives its members
 * factory values. The member table ties identifiers to class members, while small groups of layout
 * rows add keys, ranges and accepted values and are joined into one layout per level. Member table
 * and level list meet in one block declaration, which the constructor hands to CParameterData
 * before it runs SetDefaults. A new value therefore needs a member entry, a layout row and a place
 * in the layout of each level that carries it.
 */
#include "server/blocks/StoredSetupSoftwareData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace stored_setup_software_data {

using B = CStoredSetupSoftwareData;

// Identifiers 0x24002B to 0x24002E lead to the same member and are the only entries whose two wire
// types differ: a 16-bit word taken as a bit field. Array members use an index, so 0x240014 is
// driveWords[0] and 0x24001A is driveWords[6].
constexpr MemberDecl kMembers[] = {
    {0x240000, wire::kFloat, wire::kFloat, Member<&B::nominalBusVoltage>},
    {0x240001, wire::kFloat, wire::kFloat, Member<&B::spareFloat>},
    {0x240002, wire::kU16, wire::kU16, Member<&B::configuratorValue>},
    {0x240003, wire::kU16, wire::kU16, Member<&B::motorCommutationValue>},
    {0x240004, wire::kU16, wire::kU16, Member<&B::analogOutputSignal>},
    {0x240005, wire::kU16, wire::kU16, Member<&B::feedbackAvailability>},
    {0x240006, wire::kU16, wire::kU16, Member<&B::enableExternalBrake>},
    {0x240007, wire::kText, wire::kText, MemberAt<&B::spareTexts>(0)},
    {0x240008, wire::kText, wire::kText, MemberAt<&B::spareTexts>(1)},
    {0x240009, wire::kText, wire::kText, MemberAt<&B::spareTexts>(2)},
    {0x24000A, wire::kText, wire::kText, MemberAt<&B::spareTexts>(3)},
    {0x24000B, wire::kText, wire::kText, MemberAt<&B::spareTexts>(4)},
    {0x24000C, wire::kText, wire::kText, MemberAt<&B::spareTexts>(5)},
    {0x24000D, wire::kU16, wire::kU16, MemberAt<&B::spareWords>(0)},
    {0x24000E, wire::kU16, wire::kU16, MemberAt<&B::spareWords>(1)},
    {0x24000F, wire::kU16, wire::kU16, MemberAt<&B::spareWords>(2)},
    {0x240010, wire::kU16, wire::kU16, MemberAt<&B::spareWords>(3)},
    {0x240011, wire::kU16, wire::kU16, Member<&B::crcValue>},
    {0x240012, wire::kU16, wire::kU16, Member<&B::captureSignals>},
    {0x240013, wire::kU16, wire::kU16, Member<&B::captureSignals2>},
    {0x240014, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(0)},
    {0x240015, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(1)},
    {0x240016, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(2)},
    {0x240017, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(3)},
    {0x240018, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(4)},
    {0x240019, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(5)},
    {0x24001A, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(6)},
    {0x24001B, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(7)},
    {0x24001C, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(8)},
    {0x24001D, wire::kU16, wire::kU16, MemberAt<&B::driveWords>(9)},
    {0x24001E, wire::kU16, wire::kU16, Member<&B::captureOneSetResetSource>},
    {0x24001F, wire::kU16, wire::kU16, Member<&B::captureTwoSetResetSource>},
    {0x240020, wire::kU16, wire::kU16, Member<&B::captureThreeSetResetSource>},
    {0x240021, wire::kFloat, wire::kFloat, Member<&B::customHallsDeviation>},
    {0x240022, wire::kU16, wire::kU16, Member<&B::auxEncoderPresent>},
    {0x240023, wire::kU16, wire::kU16, Member<&B::auxEncoderType>},
    {0x240024, wire::kDouble, wire::kDouble, Member<&B::auxEncoderLineCount>},
    {0x240025, wire::kText, wire::kText, Member<&B::auxEncoderLabel>},
    {0x240026, wire::kU16, wire::kU16, Member<&B::auxEncoderPolarity>},
    {0x240027, wire::kU16, wire::kU16, Member<&B::auxIndexPresent>},
    {0x240028, wire::kU16, wire::kU16, Member<&B::auxIndexCount>},
    {0x240029, wire::kU16, wire::kU16, Member<&B::orvaneOption>},
    {0x24002A, wire::kU16, wire::kU16, Member<&B::emulatedEncoderIndexPeriodUser>},
    {0x24002B, wire::kU16, wire::kBitField, Member<&B::gainConfigSwitchStateWord>},
    {0x24002C, wire::kU16, wire::kBitField, Member<&B::gainConfigSwitchStateWord>},
    {0x24002D, wire::kU16, wire::kBitField, Member<&B::gainConfigSwitchStateWord>},
    {0x24002E, wire::kU16, wire::kBitField, Member<&B::gainConfigSwitchStateWord>},
    {0x24002F, wire::kText, wire::kText, Member<&B::digitalAbsoluteEncoderManufacturer>},
    {0x240030, wire::kU16, wire::kU16, Member<&B::selectedNetworkProtocol>},
};

// Accepted lists in the order the drive keeps them: the first value is the
// one a project is corrected to.
constexpr ValueCell kConfiguratorLevel1[] = {0,  1,  2,  3,  4,  5,  6,  7,  18, 19, 20,
                                             21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// Differs from the level 1 list only by the added 31. Values 8 to 17 are absent from both, and a
// project holding one of them is corrected to 0, not to the factory value 1.
constexpr ValueCell kConfigurator[] = {0, 1, 2, 3, 4, 5, 6, 7, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
// Descending order matters because the first entry is the correction value: a project value of 10,
// which is not listed, becomes 36, although SetDefaults starts from 0.
constexpr ValueCell kCommutationValues[] = {36, 35, 34, 33, 20, 19, 18, 17, 7, 6, 5, 4, 3, 2, 1, 0};
// With 0 in front, a bad switch value is corrected to 0, which is also the factory value of the
// members that use this list.
constexpr ValueCell kZeroOne[] = {0, 1};

// Shared by both head groups, so a change of limits here reaches level 1 and the later levels
// alike.
constexpr LayoutRow kBusVoltage = Row(0x240000).Keys("nominal_bus_voltage").Range(1.0f, 2000.0f);
// The lower limit is 1.0, so the member cannot be cleared to zero like the other spares;
// SetDefaults gives it exactly 1.0.
constexpr LayoutRow kSpareFloat = Row(0x240001).Range(1.0f, 3.4e38f);
constexpr LayoutRow kHeadLevel1[] = {
    kBusVoltage,
    kSpareFloat,
    Row(0x240002).Keys("configurator_value").Accept(kConfiguratorLevel1),
    Row(0x240003).Keys("Motor_Commutation_Value").Accept(kCommutationValues),
    Row(0x240004).Keys("Analog_Output_Signal"),
};
// Opens the layouts from level 3 on. It repeats the level 1 head except for the configurator list,
// so a change to the other rows has to be made in both groups.
constexpr LayoutRow kHead[] = {
    kBusVoltage,
    kSpareFloat,
    Row(0x240002).Keys("configurator_value").Accept(kConfigurator),
    Row(0x240003).Keys("Motor_Commutation_Value").Accept(kCommutationValues),
    Row(0x240004).Keys("Analog_Output_Signal"),
};
constexpr LayoutRow kFeedbackAvailability[] = {Row(0x240005).Keys("Feedback_Availability")};
constexpr LayoutRow kExternalBrake[] = {Row(0x240006).Keys("Enable_External_Brake").Accept(kZeroOne)};
// Level 10 carries these two words without keys; from level 12 the keyed group below takes their
// place for the same members.
constexpr LayoutRow kCaptureUnkeyed[] = {Row(0x240012), Row(0x240013)};
// The key spelling is data, not a label: changing a letter changes the name the value goes by.
constexpr LayoutRow kCapture[] = {Row(0x240012).Keys("Caputre_Signals"), Row(0x240013).Keys("Caputre_Signals_2")};
// No range or accepted list is given, so the factory value 0xFFFF, the largest a 16-bit word
// holds, breaks no rule here.
constexpr LayoutRow kCaptureSources[] = {
    Row(0x24001E).Keys("Caputre_One_Set_Reset_Source"),
    Row(0x24001F).Keys("Caputre_Two_Set_Reset_Source"),
    Row(0x240020).Keys("Caputre_Three_Set_Reset_Source"),
};
// Zero lies outside the range; the factory value of 5.0 lies inside it.
constexpr LayoutRow kHallsDeviation[] = {Row(0x240021).Keys("Custom_Halls_Deviation").Range(1.0f, 360.0f)};
// The line count may go up to 4294967295, the largest unsigned 32-bit number, which a double holds
// exactly and a float would round. Zero lines pass the range, but an index count of zero does not.
constexpr LayoutRow kAuxEncoder[] = {
    Row(0x240022).Keys("AuxEncoderPresent").Accept(kZeroOne),
    Row(0x240023).Keys("AuxEncoderType").Accept(kZeroOne),
    Row(0x240024).Keys("AuxEncoderLineCount").Range(0.0, 4294967295.0),
    Row(0x240025).Keys("AuxEncoderLabel"),
    Row(0x240026).Keys("AuxEncoderPolarity").Accept(kZeroOne),
    Row(0x240027).Keys("AuxIndexPresent").Accept(kZeroOne),
    Row(0x240028).Keys("AuxIndexCount").Range(1, 2000000),
};
constexpr LayoutRow kOrvane[] = {Row(0x240029).Keys("Orvane_Option")};
constexpr LayoutRow kIndexPeriod[] = {Row(0x24002A).Keys("Emulated_Encoder_Index_Period_User")};
// One field: bits 0, 1 and 2 and the whole word of one member.
constexpr LayoutRow kGainUnkeyed[] = {
    Row(0x24002B).Bits(0, 0),
    Row(0x24002C).SameField().Bits(1, 1),
    Row(0x24002D).SameField().Bits(2, 2),
    Row(0x24002E).SameField(),
};
// Keyed form of the group above, used from level 52. The four rows share one key as well as one
// field: a word of 5 reads as 1 in bit 0, 0 in bit 1, 1 in bit 2, and 5 in the last row. The first
// row opens the field, so it must stay ahead of the rows marked SameField.
constexpr LayoutRow kGain[] = {
    Row(0x24002B).Bits(0, 0).Keys("Gain_Config_Switch_State_Word"),
    Row(0x24002C).SameField().Bits(1, 1).Keys("Gain_Config_Switch_State_Word"),
    Row(0x24002D).SameField().Bits(2, 2).Keys("Gain_Config_Switch_State_Word"),
    Row(0x24002E).SameField().Keys("Gain_Config_Switch_State_Word"),
};
constexpr LayoutRow kManufacturer[] = {Row(0x24002F).Keys("Digital_Absolute_Encoder_Manufacturer")};
constexpr LayoutRow kNetworkProtocol[] = {Row(0x240030).Keys("Selected_Network_Protocol")};

// What the drive keeps for itself, without keys.
constexpr LayoutRow kTexts07To0A[] = {Row(0x240007), Row(0x240008), Row(0x240009), Row(0x24000A)};
// The unkeyed rows are cut into small groups because the levels take them up and drop them
// separately.
constexpr LayoutRow kText0B[] = {Row(0x24000B)};
constexpr LayoutRow kText0C[] = {Row(0x24000C)};
constexpr LayoutRow kWords0DTo0E[] = {Row(0x24000D), Row(0x24000E)};
// Needed by level 6 alone, which keeps 0x24000D but no longer 0x24000E.
constexpr LayoutRow kWord0D[] = {Row(0x24000D)};
constexpr LayoutRow kWord0F[] = {Row(0x24000F)};
constexpr LayoutRow kWord10[] = {Row(0x240010)};
constexpr LayoutRow kWords14To17[] = {Row(0x240014), Row(0x240015), Row(0x240016), Row(0x240017)};
constexpr LayoutRow kWord18[] = {Row(0x240018)};
constexpr LayoutRow kWord19[] = {Row(0x240019)};
constexpr LayoutRow kWord1A[] = {Row(0x24001A)};
constexpr LayoutRow kWords1BTo1D[] = {Row(0x24001B), Row(0x24001C), Row(0x24001D)};

// Levels 7 to 21 carry the checksum without a key; from level 30 the keyed row replaces it. Either
// way it is the last row of its layout.
constexpr LayoutRow kCrcUnkeyed[] = {Row(0x240011)};
constexpr LayoutRow kCrc[] = {Row(0x240011).Keys("Stored_Setup_Software_Data_Crc_Value")};

// A row without an identifier holds the settings common to a whole layout. The two constants below
// each extend the previous one, so a change here reaches every level.
constexpr LayoutRow kCommon = Row().Object(0x20E1, 0xE1).Access(3).Section("Software Parameters Section");
constexpr LayoutRow kCommonBlock = kCommon.BlockTransfer();
// Used from level 7 on, the same levels that carry the checksum row.
constexpr LayoutRow kCommonChecked = kCommonBlock.WholeBlock();

// The only layout built on kCommon itself, without block transfer, and the only one with no spare
// rows.
constexpr auto kLevel1 = MakeLayout(kCommon, kHeadLevel1);
// Adds the six spare texts and four spare words behind the head.
constexpr auto kLevel3 =
    MakeLayout(kCommonBlock, JoinRows(kHead, kTexts07To0A, kText0B, kText0C, kWords0DTo0E, kWord0F, kWord10));
// Feedback availability comes in, and spare words 0x24000F and 0x240010 go out.
constexpr auto kLevel4 =
    MakeLayout(kCommonBlock, JoinRows(kHead, kFeedbackAvailability, kTexts07To0A, kText0B, kText0C, kWords0DTo0E));
// The brake switch comes in and spare word 0x24000E goes out. New keyed rows are placed ahead of
// the spares, so row order is not identifier order.
constexpr auto kLevel6 = MakeLayout(
    kCommonBlock, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kTexts07To0A, kText0B, kText0C, kWord0D));
// First layout with the checksum; it takes over from the last spare word, 0x24000D.
constexpr auto kLevel7 = MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kTexts07To0A,
                                                             kText0B, kText0C, kCrcUnkeyed));
// Text 0x24000C goes for good, and sixteen words come in: two capture words, the four spare words
// again and ten drive words.
constexpr auto kLevel10 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCaptureUnkeyed, kTexts07To0A,
                                        kText0B, kWords0DTo0E, kWord0F, kWord10, kWords14To17, kWord18, kWord19,
                                        kWord1A, kWords1BTo1D, kCrcUnkeyed));
// The capture words get their keys, and three set/reset sources replace the three drive words
// 0x24001B to 0x24001D.
constexpr auto kLevel12 =
    MakeLayout(kCommonChecked,
               JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources, kTexts07To0A, kText0B,
                        kWords0DTo0E, kWord0F, kWord10, kWords14To17, kWord18, kWord19, kWord1A, kCrcUnkeyed));
// The halls deviation comes in and drive word 0x24001A goes out.
constexpr auto kLevel15 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kTexts07To0A, kText0B, kWords0DTo0E, kWord0F, kWord10,
                                        kWords14To17, kWord18, kWord19, kCrcUnkeyed));
// The seven auxiliary encoder rows come in and text 0x24000B goes out.
constexpr auto kLevel21 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kTexts07To0A, kWords0DTo0E, kWord0F, kWord10,
                                        kWords14To17, kWord18, kWord19, kCrcUnkeyed));
// 0x240029 replaces drive word 0x240019, and the checksum gets its key.
constexpr auto kLevel30 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kOrvane, kTexts07To0A, kWords0DTo0E, kWord0F,
                                        kWord10, kWords14To17, kWord18, kCrc));
// The index period replaces drive word 0x240018.
constexpr auto kLevel31 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kOrvane, kIndexPeriod, kTexts07To0A, kWords0DTo0E,
                                        kWord0F, kWord10, kWords14To17, kCrc));
// The last four drive words go, and text 0x24000B returns; a row dropped at one level can come
// back at a later one.
constexpr auto kLevel36 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kOrvane, kIndexPeriod, kTexts07To0A, kText0B,
                                        kWords0DTo0E, kWord0F, kWord10, kCrc));
// The gain word comes in, still without keys, and spare word 0x240010 goes out.
constexpr auto kLevel50 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kOrvane, kIndexPeriod, kGainUnkeyed, kTexts07To0A,
                                        kText0B, kWords0DTo0E, kWord0F, kCrc));
// The gain rows get their keys, and the manufacturer text replaces text 0x24000B.
constexpr auto kLevel52 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kOrvane, kIndexPeriod, kGain, kManufacturer,
                                        kTexts07To0A, kWords0DTo0E, kWord0F, kCrc));
// The network protocol replaces spare word 0x24000F, leaving four spare texts and two spare words.
constexpr auto kLevel54 =
    MakeLayout(kCommonChecked, JoinRows(kHead, kFeedbackAvailability, kExternalBrake, kCapture, kCaptureSources,
                                        kHallsDeviation, kAuxEncoder, kOrvane, kIndexPeriod, kGain, kManufacturer,
                                        kNetworkProtocol, kTexts07To0A, kWords0DTo0E, kCrc));

// Each number must stand beside its own layout, in ascending order. Numbers left out, such as 5 or
// 8, have no layout of their own.
constexpr LayoutLevel kLevels[] = {
    {1, kLevel1},   {3, kLevel3},   {4, kLevel4},   {6, kLevel6},   {7, kLevel7},
    {10, kLevel10}, {12, kLevel12}, {15, kLevel15}, {21, kLevel21}, {30, kLevel30},
    {31, kLevel31}, {36, kLevel36}, {50, kLevel50}, {52, kLevel52}, {54, kLevel54},
};

// The identifier, member table and defaults flag hold for all levels; only the layout changes from
// one to the next. The flag goes with the SetDefaults override below.
constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
    .hasDefaults = true,
});

}  // namespace stored_setup_software_data
}  // namespace

// The tables are compile-time constants with static storage, so they outlive every object built on
// them.
CStoredSetupSoftwareData::CStoredSetupSoftwareData() : CParameterData(stored_setup_software_data::kTables)
{
    // A virtual call inside a constructor runs this class's version, so an override in a derived
    // class would not take part here.
    SetDefaults(0, 0, 0);
}

// The three arguments are unnamed and ignored, so the result is the same for any values passed. A
// new factory value should lie within the range or accepted list of its row above.
void CStoredSetupSoftwareData::SetDefaults(uint32_t, uint32_t, uint32_t)
{
    nominalBusVoltage = 350.5f;
    spareFloat = 1.0f;
    configuratorValue = 1;
    motorCommutationValue = 0;
    analogOutputSignal = 1;
    feedbackAvailability = 0;
    enableExternalBrake = 0;
    // The loops go by reference so that the array elements themselves are cleared, whatever the
    // array size.
    for (std::string& text : spareTexts)
        text.clear();
    for (uint32_t& word : spareWords)
        word = 0;
    // Only cleared, not calculated from the values set here.
    crcValue = 0;
    captureSignals = 1;
    captureSignals2 = 2;
    captureOneSetResetSource = captureTwoSetResetSource = captureThreeSetResetSource = 0xFFFF;
    customHallsDeviation = 5.0f;
    auxEncoderPresent = 0;
    auxEncoderType = 0;
    auxEncoderLineCount = 2000.0;
    auxEncoderLabel = "Lines / Rev";
    auxEncoderPolarity = 0;
    auxIndexPresent = 0;
    auxIndexCount = 1;
    orvaneOption = 0;
    emulatedEncoderIndexPeriodUser = 0;
    // Clears the three single-bit rows too, since they are views of this one word.
    gainConfigSwitchStateWord = 0;
    selectedNetworkProtocol = 0;
}
