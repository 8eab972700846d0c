// The encoder data and the two stored motor sets in project text: the checks
// a project value must pass, a saved project at the levels where the keys
// change (each key once, exactly the level's keys in "Commutation Section"
// and "Motor Parameters Section", as an independent INI reader finds them),
// and opening it again restores every keyed value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/store/DriveParameterStore.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"
#include "tests/server/stored/StoredSetTestSupport.h"

namespace {
namespace stored_motor_sets_project_text_test {

using storedset::MemoryProject;

// One default-constructed table serves the format, read and pack calls here, so text is written
// and read back under the same scaling.
const UnitScalingTable kNoUnits;
const std::string kCommutation = "Commutation Section";
const std::string kMotor = "Motor Parameters Section";

// Turns the level's firmware text into one that ApplyFirmwareVersion takes. For a text starting
// with "X " it keeps what stands before the second space and appends ".0", so "X 2048 abc" and "X
// 2048" both give "X 2048.0". Other texts, an empty one included, come back unchanged.
std::string StoreVersionText(uint32_t level)
{
    std::string text = FirmwareTextOfLevel(level);
    // rfind with position 0 can match at the start alone, which makes it a prefix test. The search
    // for the second space then begins at index 2, behind the prefix.
    if (text.rfind("X ", 0) == 0)
        text = text.substr(0, text.find(' ', 2)) + ".0";
    return text;
}

// One project line with its text exchanged: the level picks the key names and the rules, key and
// text form the line, and id picks the member that MemberValue reads afterwards.
struct ValidationCase {
    const char* name;
    uint32_t level;
    bool encoder;  // else the second motor set
    const char* key;
    const char* text;
    bool accepted;
    uint32_t id;
    int64_t value;  // the member afterwards (its old value when refused)
};

// The member behind an id the validation cases use.
double MemberValue(CEncoderData& block, uint32_t id)
{
    // An id without a branch answers -1e9, which no case expects, so a wrong id in a row fails
    // instead of passing as a plausible 0. A double holds every 32-bit integer exactly, so
    // -2147483647 still compares exactly.
    return id == 0x180001 ? block.encoderIndexOffset : -1e9;
}

double MemberValue(CStoredMotorData2& block, uint32_t id)
{
    switch (id) {
    case 0x2D0003:
        return block.motorFeedbackDevice;
    case 0x2D0004:
        return block.motorCommutationType;
    case 0x2D0005:
        return block.hallsClockwiseSynchronizationCount;
    case 0x2D0006:
        return block.hallCounterClockwiseSynchronizationCount;
    case 0x2D0007:
        return block.encoderClockwiseSynchronizationCount;
    case 0x2D0008:
        return block.encoderCounterClockwiseSynchronizationCount;
    case 0x2D0049:
        return block.motorNumberOfIndices;
    case 0x2D004A:
        return block.motorMaximumTemperature;
    case 0x2D005A:
        // The array starts at id 0x4B, so id 0x5A is element 15.
        return block.auxEncoderSelections[0x5A - 0x4B];
    case 0x2D0077:
        return block.resolverCyclesPerRev;
    case 0x2D0078:
        return block.resolverMultiSpeed;
    default:
        return -1e9;
    }
}

// Each case formats a fresh block, exchanges one line of that text and reads the result into a
// second fresh block. The other lines stay as the block wrote them, so the outcome depends on the
// exchanged line.
TEST(StoredMotorSetsProjectText, ProjectValuesAreCheckedByTheLevelsRules)
{
    // Refused rows expect what a fresh block holds once its layout is applied, such as 1 for the
    // resolver cycles or 100 for the maximum temperature. The rows pair values on both sides of a
    // limit: 22 cycles pass and 23 do not; commutation type 4 is refused at level 1 while 5 passes
    // at level 30.
    const ValidationCase cases[] = {
        {"lowest index offset", 3, true, "E_Index_Offset", "-2147483648", false, 0x180001, 0},
        {"lowest index offset, long name", 1, true, "Encoder_Index_Offset", "-2147483648", false, 0x180001, 0},
        {"index offset one above", 30, true, "E_Index_Offset", "-2147483647", true, 0x180001, -2147483647},
        {"resolver cycles 23", 53, false, "Resolver_Cycles_Per_Rev", "23", false, 0x2D0077, 1},
        {"resolver cycles 22", 53, false, "Resolver_Cycles_Per_Rev", "22", true, 0x2D0077, 22},
        {"resolver speed 23", 53, false, "Resolver_Multi_Speed", "23", false, 0x2D0078, 0},
        {"commutation 6 from layout 2", 2, false, "Motor_Commutation_Type", "6", false, 0x2D0004, 1},
        {"commutation 6 at level 53", 53, false, "Motor_Commutation_Type", "6", false, 0x2D0004, 1},
        {"commutation 5 from layout 2", 30, false, "Motor_Commutation_Type", "5", true, 0x2D0004, 5},
        {"commutation 4 under layout 1", 1, false, "Motor_Commutation_Type", "4", false, 0x2D0004, 1},
        {"commutation 3 under layout 1", 1, false, "Motor_Commutation_Type", "3", true, 0x2D0004, 3},
        {"halls clockwise -1", 53, false, "H_CW_S_Count", "-1", true, 0x2D0005, -1},
        {"halls counter-clockwise -1", 30, false, "H_CCW_S_Count", "-1", true, 0x2D0006, -1},
        {"encoder clockwise -1", 7, false, "E_C_S_Count", "-1", true, 0x2D0007, -1},
        {"encoder counter-clockwise -1, long name", 1, false, "Encoder_Counter-Clockwise_Synchronization_Count", "-1",
         true, 0x2D0008, -1},
        {"synchronization -2", 53, false, "H_CW_S_Count", "-2", false, 0x2D0005, 0},
        {"index count 70000", 53, false, "Motor_number_of_Indices", "70000", true, 0x2D0049, 70000},
        {"index count 0", 53, false, "Motor_number_of_Indices", "0", false, 0x2D0049, 1},
        {"index count above two million", 1, false, "Motor_number_of_Indices", "2000001", false, 0x2D0049, 1},
        {"selection 23", 21, false, "Aux_Encoder_Two_Minus_Selection_Four", "23", false, 0x2D005A, 0},
        {"feedback device 5", 30, false, "Motor_Feedback_Device", "5", false, 0x2D0003, 0},
        {"temperature above its range", 30, false, "Motor_Maximum_temperature", "99999.5", false, 0x2D004A, 100},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both block types are built on each pass because MemberValue is overloaded on the
        // concrete type, while the formatting and reading go through the common base.
        CEncoderData encoderWritten;
        CStoredMotorData2 motorWritten;
        CEncoderData encoderRead;
        CStoredMotorData2 motorRead;
        // The two block types are siblings, so a conditional expression has no common type for
        // them until one operand is cast to the base.
        CParameterData& written = c.encoder ? static_cast<CParameterData&>(encoderWritten) : motorWritten;
        CParameterData& read = c.encoder ? static_cast<CParameterData&>(encoderRead) : motorRead;
        const std::string& section = c.encoder ? kCommutation : kMotor;
        // Writer and reader need the same level: the key names change with it, as from
        // Encoder_Index_Offset at level 1 to E_Index_Offset at level 3.
        written.ApplySectionLayout(c.level, true);
        read.ApplySectionLayout(c.level, true);
        MemoryProject file;
        ASSERT_TRUE(written.FormatTextEntries(file, kNoUnits));
        bool replaced = false;
        for (std::string& line : file.sections[section]) {
            // The comparison takes in the "=", so a key that is merely the beginning of a longer
            // key does not match. A line shorter than that compares unequal.
            if (line.compare(0, std::strlen(c.key) + 1, std::string(c.key) + "=") == 0) {
                line = std::string(c.key) + "=" + c.text;
                replaced = true;
            }
        }
        // A key that the level does not write would leave the text unchanged, and the case would
        // then test the block's own values. The assertion ends the whole test, not just this case.
        ASSERT_TRUE(replaced);
        std::string messages;
        EXPECT_EQ(read.ReadTextEntries(file, messages, kNoUnits), c.accepted) << messages;
        // Messages and result must agree: a refusal says something, and an accepted text leaves
        // the string empty.
        EXPECT_EQ(messages.empty(), c.accepted) << messages;
        const double value = c.encoder ? MemberValue(encoderRead, c.id) : MemberValue(motorRead, c.id);
        EXPECT_EQ(value, static_cast<double>(c.value));
    }
}

// An index count a project holds beyond the word passes its check and goes
// to the drive as the largest word; the project keeps its value.
TEST(StoredMotorSetsProjectText, AnAcceptedIndexCountAboveTheWordIsSentAsTheLargestWord)
{
    CDriveParameterStore store;
    ASSERT_EQ(store.ApplyFirmwareVersion(StoreVersionText(1), false), 1);
    // Held to the end of the test, because the block is formatted, read and packed directly rather
    // than through a project call of the store.
    std::lock_guard guard(store.StoreLock());
    MemoryProject file;
    ASSERT_TRUE(store.storedMotorData2.FormatTextEntries(file, kNoUnits));
    for (std::string& line : file.sections[kMotor])
        if (line.rfind("Motor_number_of_Indices=", 0) == 0)
            line = "Motor_number_of_Indices=70000";
    std::string messages;
    ASSERT_TRUE(store.storedMotorData2.ReadTextEntries(file, messages, kNoUnits)) << messages;
    const ByteList image = store.GetPackedBytes(CStoredMotorData2::kBlockId);
    // Asserted before the bytes are indexed, since a shorter image would be read past its end at
    // 242 and 243.
    ASSERT_EQ(image.size(), 248u);
    // The word is sent low byte first. 70000 is 0x11170, so plain truncation would send 0x1170
    // (4464); the expected 0xFFFF shows that the value is limited instead.
    EXPECT_EQ(image[242] | (image[243] << 8), 0xFFFF);
    // Formatting again after the packing shows that the limit applies to the outgoing bytes and
    // leaves the member at 70000.
    MemoryProject saved;
    ASSERT_TRUE(store.storedMotorData2.FormatTextEntries(saved, kNoUnits));
    EXPECT_EQ(saved.Value(kMotor, "Motor_number_of_Indices"), "70000");
}

// Two unit texts get the same byte 0xB5, and just the maximum speed units are replaced, so the
// repair belongs to that member and is no general filter on unit texts.
TEST(StoredMotorSetsProjectText, TheDerivedValuesRepairTheMaximumSpeedUnits)
{
    CDriveParameterStore store;
    // A hex escape runs on for as long as hex digits follow. It ends here because "s" is none; a
    // letter from a to f in that place would become part of the escape.
    store.storedMotorData2.motorMaximumSpeedUnits = "mm\xB5s";
    store.storedMotorData2.motorTorqueConstantUnits = "N\xB5m";
    store.UpdateDerivedValues();
    EXPECT_EQ(store.storedMotorData2.motorMaximumSpeedUnits, "Bad EE prom read");
    EXPECT_EQ(store.storedMotorData2.motorTorqueConstantUnits, "N\xB5m");
}

// The keyed values of a block that travel in a field of their own (of two
// ids on one field the lower one), floating values and texts exactly.
std::map<uint32_t, std::string> KeyedValues(CParameterData& block)
{
    std::map<uint32_t, std::string> values;
    std::set<uint32_t> fields;
    for (const auto& [id, entry] : block.Entries()) {
        // The order of the tests matters: an entry reaches the insert only with an address and a
        // key name, so an entry without a key cannot claim a field and hide the keyed one. The
        // first keyed entry met on a sub-index keeps it.
        if (entry.address == 0 || entry.binding.keyNames.empty() || !fields.insert(entry.subIndex).second)
            continue;
        std::string text;
        float f = 0.0f;
        uint32_t raw = 0;
        uint32_t bits = 0;
        // The prefixes "text", "float" and "word" keep values of different kinds apart. A text or
        // floating entry whose typed getter fails falls through to the raw value.
        if (entry.binding.wireType == wire::kText && block.GetTextValue(id, text) == kBlockOk) {
            values[id] = "text " + text;
        } else if (entry.binding.wireType == wire::kFloat && block.GetFloatValue(id, f) == kBlockOk) {
            // The bit pattern is compared, because std::to_string prints six decimals and would
            // hide small differences between two floats.
            std::memcpy(&bits, &f, sizeof f);
            values[id] = "float " + std::to_string(bits);
        } else if (block.GetRawValue(id, raw) == kBlockOk) {
            values[id] = "word " + std::to_string(raw);
        } else {
            // The id is still recorded, so a value that one block can give and the other cannot
            // shows up as a difference between the maps.
            values[id] = "(no value)";
        }
    }
    return values;
}

// Values of the project's own, inside every rule of every level.
void SetProjectValues(CDriveParameterStore& store)
{
    // Taken here and released on return, so a caller need not hold the lock.
    std::lock_guard guard(store.StoreLock());
    CEncoderData& encoder = store.encoderData;
    // Levels 1 and 30 save a key for the resolution named Encoder_Resolution or E_Res, and level
    // 53 saves Encoder_Res_F. Both members get one number, which a float holds exactly.
    encoder.encoderResolution = 8192;
    encoder.encoderResF = 8192.0f;
    encoder.encoderIndexOffset = -1234;
    encoder.encoderMultiTurnCount = 12;
    encoder.crcValue = 0x1357;
    encoder.versionId = 3;
    CStoredMotorData& motor = store.storedMotorData;
    motor.motorManufacturer = "Maker";
    motor.motorModel = "M-200";
    motor.motorFeedbackModel = "Resolver";
    // The fractions used here, such as 0.75, 12.5 and 6.25, are exact in binary and short in
    // decimal, which suits the bit-for-bit comparison in KeyedValues after a trip through text.
    motor.motorTorqueConstant = 0.75f;
    motor.motorMaximumCurrent = 12.5f;
    motor.motorContinuousRatedCurrent = 6.25f;
    motor.motorMaximumSpeed = 6000.0f;
    motor.motorNumberOfPoles = 10.0f;
    motor.motorPower = 400;
    motor.tModelR2 = motor.tModelX1 = motor.tModelX2 = motor.tModelXm = 0.5f;
    motor.motorEfficiency = 90.0f;
    motor.crcValue = 0x2468;
    motor.versionId = 4;
    CStoredMotorData2& motor2 = store.storedMotorData2;
    motor2.motorPolePitchUnits = "mm";
    motor2.motorMaximumSpeedUnits = "\xB0/s";
    motor2.motorFeedbackDevice = 2;
    motor2.motorCommutationType = 2;
    // Four different counts, so that values exchanged between the synchronization keys would be
    // noticed.
    motor2.hallsClockwiseSynchronizationCount = 321;
    motor2.hallCounterClockwiseSynchronizationCount = 322;
    motor2.encoderClockwiseSynchronizationCount = 323;
    motor2.encoderCounterClockwiseSynchronizationCount = 324;
    motor2.phaseAngleErrors[0] = 100;
    motor2.phaseAngleErrors[3] = 400;
    // The remainder keeps the selections within 0 to 22, as 23 is refused for a selection in the
    // validation cases. Element 22 gets 22 and element 23 starts again at 0.
    for (uint32_t i = 0; i < 60; ++i)
        motor2.signalSelections[i] = i % 23;
    motor2.motorNumberOfIndices = 4;
    motor2.motorMaximumTemperature = 80.0f;
    // These run the other way, from 22 at element 0 down to 0 at element 22, then 22 again at
    // element 23.
    for (uint32_t i = 0; i < 24; ++i)
        motor2.auxEncoderSelections[i] = 22 - i % 23;
    motor2.resolverCyclesPerRev = 2;
    motor2.resolverMultiSpeed = 4;
    // This text has no place in a project: the level test looks for it in the saved file and
    // expects an empty text in the store that opens the file.
    motor2.texts[0] = "not in the project";
    motor2.words[0] = 5;
    // The three blocks carry different checksums and version ids, so a value that ends up in the
    // wrong block does not compare equal.
    motor2.crcValue = 0xBEEF;
    motor2.versionId = 7;
}

// SaveProject fills the container and file.Save() then writes the text to disk. If the store
// reports a failure, the second step is skipped and the result is false.
bool Save(CDriveParameterStore& store, const std::string& path)
{
    CProjectIniFile file;
    file.Open(path);
    const ProjectSaveResult saved = store.SaveProject(file, 0);
    return saved.result.ok && file.Save().ok;
}

// The two lists are checked against different things: mustHave against the keys that the encoder
// and motor blocks format, mustLack against the whole text of the saved file.
struct ProjectLevel {
    uint32_t level;
    std::vector<std::string> mustHave;
    std::vector<std::string> mustLack;
};

}  // namespace stored_motor_sets_project_text_test
}  // namespace

// For each level the keys are first collected from the blocks in memory, then compared with the
// saved file, then with an independent reader's listing. Last, a second store opens the file and
// its values are compared with the source.
TEST(StoredMotorSetsProjectText, EachLevelSavesItsKeysOnceAndOpensToTheSameValues)
{
    // Level 1 uses the long key names, level 30 the short ones with the checksum keys, and level
    // 53 adds the version ids and the resolver keys.
    const stored_motor_sets_project_text_test::ProjectLevel cases[] = {
        {1,
         {"Encoder_Resolution", "Encoder_Index_Offset", "Motor_Manufacturer", "Motor_Torque_Constant_Units",
          "Halls_Clockwise_Synchronization_Count", "Encoder_Synchronization_Phase_Angle_Error_Adjustment",
          "Motor_C_Selection_Three", "Motor_Maximum_temperature"},
         {"E_Res", "H_CW_S_Count", "Motor_C_Selection_Four", "Motor_Power", "Encoder_Data_Crc_Value",
          "Stored_Motor_Parameters_Data_Crc_Value", "Stored_Motor_2_Parameters_Data_Crc_Value",
          "Aux_Encoder_One_Plus_Selection_One"}},
        {30,
         {"E_Res", "E_Index_Offset", "H_CW_S_Count", "E_S_P_A_Error_Adj", "Motor_C_Selection_Four",
          "Hall_Three_Minus_Selection_One", "Aux_encoder_Index_Minus_Selection_Three", "TModel_Xm",
          "Encoder_Data_Crc_Value", "Stored_Motor_Parameters_Data_Crc_Value",
          "Stored_Motor_2_Parameters_Data_Crc_Value"},
         {"Encoder_Resolution", "Halls_Clockwise_Synchronization_Count", "Resolver_Cycles_Per_Rev",
          "Encoder_Version_Id", "Stored_Motor_Parameters_Version_Id", "Stored_Motor_2_Parameters_Version_Id",
          "Encoder_Res_F"}},
        {53,
         {"Encoder_Res_F", "Encoder_Version_Id", "Stored_Motor_Parameters_Version_Id",
          "Stored_Motor_2_Parameters_Version_Id", "Resolver_Cycles_Per_Rev", "Resolver_Multi_Speed",
          "Encoder_Multi_Turn_Count"},
         {"E_Res", "Encoder_Resolution", "Hall_Synchronization_Phase_Angle_Error"}},
    };
    for (const stored_motor_sets_project_text_test::ProjectLevel& c : cases) {
        const std::string version = stored_motor_sets_project_text_test::StoreVersionText(c.level);
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + version);
        ASSERT_FALSE(version.empty());
        TempFolder folder;
        const std::string path = folder.Path("motor.kdf");
        CDriveParameterStore source;
        ASSERT_EQ(source.ApplyFirmwareVersion(version, false), 1);
        stored_motor_sets_project_text_test::SetProjectValues(source);

        // What every block of the store writes into the two sections; no
        // two blocks write one key.
        std::map<std::string, std::vector<std::string>> expected;
        // Maps a key to the sections it was seen in. A repeat within one section fails at the
        // insert; the same key in both sections passes there but is caught by the count over the
        // file's text.
        std::map<std::string, std::set<std::string>> writers;
        std::vector<std::string> ownKeys;
        // The table has empty slots, so a null block is skipped rather than taken as an error.
        for (uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
            CParameterData* block = source.BlockAt(index);
            if (block == nullptr)
                continue;
            // A new project for each block keeps its lines apart from those of the blocks before
            // it, which would otherwise be counted again.
            stored_motor_sets_project_text_test::MemoryProject keys;
            std::lock_guard guard(source.StoreLock());
            ASSERT_TRUE(block->FormatTextEntries(keys, stored_motor_sets_project_text_test::kNoUnits)) << index;
            for (const std::string& section :
                 {stored_motor_sets_project_text_test::kCommutation, stored_motor_sets_project_text_test::kMotor}) {
                for (const std::string& line : keys.sections[section]) {
                    const std::string key = line.substr(0, line.find('='));
                    expected[section].push_back(key);
                    EXPECT_TRUE(writers[key].insert(section).second) << key << " written twice";
                    // The index is the upper part of an id: 0x180001 lies in slot 0x18 and
                    // 0x2D0003 in slot 0x2D.
                    if (index == 0x18 || index == 0x1E || index == 0x2D)
                        ownKeys.push_back(key);
                }
            }
        }
        // Looked up among the keys of these blocks, so a key of that name written by another block
        // does not satisfy the case.
        for (const std::string& key : c.mustHave) {
            EXPECT_NE(std::find(ownKeys.begin(), ownKeys.end(), key), ownKeys.end()) << key;
        }
        ASSERT_TRUE(stored_motor_sets_project_text_test::Save(source, path));

        // Each key once in the file; keys of other levels not at all.
        const std::string text = folder.Read("motor.kdf");
        for (const auto& [section, keys] : expected) {
            for (const std::string& key : keys) {
                std::size_t count = 0;
                // The newline ties the match to the start of a line and the "=" to the end of the
                // key. Each search resumes one character after the last hit, and npos ends the
                // loop.
                for (std::size_t at = text.find("\n" + key + "="); at != std::string::npos;
                     at = text.find("\n" + key + "=", at + 1))
                    ++count;
                EXPECT_EQ(count, 1u) << key;
            }
        }
        for (const std::string& key : c.mustLack) {
            EXPECT_EQ(text.find("\n" + key + "="), std::string::npos) << key;
        }
        EXPECT_EQ(text.find("not in the project"), std::string::npos);

        // What an independent reader finds in the two sections.
        bool ran = false;
        // When the reader reports through ran that it did not run, the comparison is left out and
        // the test goes on.
        const std::vector<std::string> listing = projecttext::IndependentKeys(path, ran);
        if (ran) {
            for (const auto& [section, keys] : expected) {
                std::vector<std::string> found;
                // A listing line is the section, a tab and the key, so the key starts one
                // character after the section's length.
                for (const std::string& line : listing)
                    if (line.rfind(section + "\t", 0) == 0)
                        found.push_back(line.substr(section.size() + 1));
                // The expected keys are in block table order, so both lists are sorted. They stay
                // vectors, not sets, so a key listed twice still makes a difference.
                std::vector<std::string> sortedExpected = keys;
                std::sort(found.begin(), found.end());
                std::sort(sortedExpected.begin(), sortedExpected.end());
                EXPECT_EQ(found, sortedExpected) << section;
            }
        }

        // Opening the project restores every keyed value.
        CDriveParameterStore reader;
        // The version is applied before the open, so that the reader has the layout whose key
        // names are in the file.
        ASSERT_EQ(reader.ApplyFirmwareVersion(version, false), 1);
        {
            CProjectIniFile file;
            file.Open(path);
            const ProjectResult read = reader.OpenProject(file);
            ASSERT_TRUE(read.ok) << read.messages;
        }
        // Both stores are read below, so both locks are held. The guards are declared after the
        // stores and are therefore released before the stores are destroyed.
        std::lock_guard sourceGuard(source.StoreLock());
        std::lock_guard readerGuard(reader.StoreLock());
        EXPECT_EQ(stored_motor_sets_project_text_test::KeyedValues(reader.encoderData),
                  stored_motor_sets_project_text_test::KeyedValues(source.encoderData));
        EXPECT_EQ(stored_motor_sets_project_text_test::KeyedValues(reader.storedMotorData),
                  stored_motor_sets_project_text_test::KeyedValues(source.storedMotorData));
        EXPECT_EQ(stored_motor_sets_project_text_test::KeyedValues(reader.storedMotorData2),
                  stored_motor_sets_project_text_test::KeyedValues(source.storedMotorData2));
        // Two empty maps would also be equal; the lower bound shows that the comparison above
        // covered the block's keyed fields.
        EXPECT_GE(stored_motor_sets_project_text_test::KeyedValues(reader.storedMotorData2).size(), 74u);
        EXPECT_EQ(reader.storedMotorData2.texts[0], "");
    }
}
