// The project text of the current loop control and commutation blocks: the
// keys an independent INI reader finds at each firmware level, in order,
// and the values read back bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "server/blocks/CommutationParameters.h"
#include "server/blocks/CurrentLoopControlData.h"
#include "server/blocks/EncoderData.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "tests/server/blocks/BlockLevels.h"
#include "tests/server/projectfiles/ProjectTextReader.h"
#include "tests/server/projectfiles/TempFolder.h"

namespace {

using projecttext::IndependentKeys;
using projecttext::Values;

const UnitScalingTable kUnits;
const std::string kCurrent = "Current Section";
const std::string kCommutation = "Commutation Section";

// One set is written and a second, fresh one is read into, so a value can reach the second set
// through the project file alone.
struct Blocks {
    CCurrentLoopControlData loop;
    CCommutationParameters commutation;
    CEncoderData encoder;  // writes into the commutation section as well

    // The order matters: the save follows it, which puts the encoder keys behind those of the
    // commutation block, and the read-back picks the first two entries by index. The pointers lead
    // into this object and hold only while it lives and stays in place.
    std::vector<CParameterData*> All() { return {&loop, &commutation, &encoder}; }
    void Apply(uint32_t level)
    {
        for (CParameterData* b : All())
            ApplyFirmwareLevel(*b, level);
    }
    // Values of their own, each inside its rule; the doubles with bits
    // that a short decimal text would lose.
    void Fill()
    {
        loop.torqueLoopProportionalGain = 63.0 / 7.0;
        loop.torqueLoopIntegralGain = 1.0 / 3.0;
        loop.torqueTargetOffset = 0.1;
        loop.fluxTargetOffset = 1.0 / 7.0;
        loop.peakCurrentLimit = 12.0 / 7.0;
        loop.peakCurrentHoldTime = 1234;
        loop.continuousCurrentLimit = 0.3;
        loop.peakToContinuousTransitionTime = 4321;
        loop.motorPolePairs = 4;
        loop.ratedLineCurrent = 2.0 / 3.0;
        loop.noLoadMagnetizationCurrent = 0.2;
        loop.ratedLineFrequency = 1;
        loop.ratedRotorBaseSpeed = 3000;
        loop.fieldWeakeningThresholdSpeed = 2500;
        loop.motorType = 13;
        loop.auxiliaryCommutationMode = 4;
        loop.encoderDirection = 2;
        loop.synchronizationMode = 7;
        // Fits a signed 32-bit number but not a float: rounded to 24 significant bits it would
        // come back as 2000000000.
        loop.encoderCountsPerElectricalCycle = 2000000001;
        uint32_t n = 1;
        // Gives 1007, 2007 and so on up to 8007, so two fields exchanged on the way through the
        // text would show.
        for (uint32_t* v : {&loop.nullTorqueHallSynchronizationAngle1, &loop.nullTorqueHallSynchronizationAngle2,
                            &loop.nullTorqueIndexSynchronizationAngle1, &loop.nullTorqueIndexSynchronizationAngle2,
                            &loop.nullTorqueAngleAtEncoderZero, &loop.maxSynchronizationPhaseAngleError,
                            &loop.maxSynchronizationPhaseAngleAdjustment, &loop.electricalCycleAdjustCount})
            *v = 1000 * n++ + 7;
        loop.encoderCountsAdjustAmount = 321;
        loop.validHallStateMask = 126;
        // Runs from 11 to 56011; from index 5 on the angles are above 32767 and would not survive
        // a signed 16-bit conversion.
        for (uint32_t i = 0; i < 8; ++i)
            loop.hallAngles[i] = 8000 * i + 11;
        loop.fluxRefProportionalGain = 1000.0 / 3.0;
        loop.fluxRefIntegralGain = 5.0 / 9.0;
        loop.phaseDetectControl = 2;
        loop.ratedLineFrequencyVariable = 50;
        loop.phaseOffset = -1234;
        loop.currentLimitingControl = 1;
        loop.torqueAtCommandWindow = 7.0 / 3.0;

        commutation.commutationMode = 6;
        commutation.auxiliaryCommutationMode = 3;
        commutation.commutationFeedbackPolarity = 1;
        commutation.synchronizationMode = 2;
        commutation.phaseSyncFaultRecoveryMode = 1;
        commutation.rotationDirection = 0;
        commutation.encoderCountsPerElectricalCycle = 2147483647;
        commutation.nullTorqueHallSynchronizationAngle1 = 65535;
        commutation.nullTorqueIndexSynchronizationAngle2 = 17;
        commutation.maxSynchronizationPhaseAngleError = 1;
        commutation.encoderCountsAdjustAmount = 30000;
        commutation.electricalCycleAdjustCount = 9;
        commutation.validHallStateMask = 63;
        for (uint32_t i = 0; i < 8; ++i)
            commutation.hallAngles[i] = 7000 * i + 3;
    }
};

// Each key arrives as section, tab, name. The compared length takes in the tab, so a section whose
// name merely begins with the same words does not match. File order is kept because the test
// compares whole lists.
std::vector<std::string> SectionOf(const std::vector<std::string>& keys, const std::string& section)
{
    std::vector<std::string> lines;
    for (const std::string& k : keys)
        if (k.compare(0, section.size() + 1, section + "\t") == 0)
            lines.push_back(k);
    return lines;
}

// The first keys of a block's laid-out fields in a section, in field order.
std::vector<std::string> KeysOf(const CParameterData& block, const std::string& section)
{
    std::vector<std::string> keys;
    // The test for an empty name list has to come before front(), which is undefined on an empty
    // container.
    for (const ParameterBinding& field : block.FieldList())
        if (field.section == section && !field.keyNames.empty())
            keys.push_back(section + "\t" + std::string(field.keyNames.front()));
    return keys;
}

TEST(CommutationProjectText, KeysPerLevelAndValuesReadBackBitForBit)
{
    // Spelled out here instead of taken from the block, so a renamed or reordered field fails. The
    // comparison is to the letter, down to the small o in Flux_Target_offset.
    const std::vector<std::string> level1Keys = {
        kCurrent + "\tTorque_Loop_Proportional_Gain",
        kCurrent + "\tTorque_Loop_Integral_Gain",
        kCurrent + "\tTorque_Target_Offset",
        kCurrent + "\tFlux_Target_offset",
        kCurrent + "\tPeak_Current_Limit",
        kCurrent + "\tPeak_Current_Hold_Time",
        kCurrent + "\tContinuous_Current_Limit",
        kCurrent + "\tPeak_to_Continuous_Current_Tansition_Time",
    };
    struct Case {
        uint32_t level;
        std::size_t currentKeys;
        // Whether the commutation block is expected to write keys of its own; the encoder keys are
        // expected in either case.
        bool commutation;
    };
    // Level 2 has to give the same keys as level 1. The count falls from 40 at level 25 to 39 at
    // level 28 because the pole pairs leave the layout.
    for (const Case& c : {Case{1, 8, true}, Case{2, 8, true}, Case{3, 38, false}, Case{25, 40, false},
                          Case{28, 39, false}, Case{50, 41, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        TempFolder folder;
        const std::string path = folder.Path("commutation.kdf");
        Blocks written;
        written.Apply(c.level);
        written.Fill();
        {
            // The scope ends the writing file object before anything is read, so the checks below
            // work from what was saved to disk.
            CProjectIniFile file;
            file.Open(path);
            for (CParameterData* b : written.All())
                ASSERT_TRUE(b->FormatTextEntries(file, kUnits));
            ASSERT_TRUE(file.Save().ok);
        }

        bool ran = false;
        const std::vector<std::string> keys = IndependentKeys(path, ran);
        // Without the independent reader the key checks are skipped, while the read-back below
        // still runs.
        if (ran) {
            const std::vector<std::string> current = SectionOf(keys, kCurrent);
            EXPECT_EQ(current, KeysOf(written.loop, kCurrent));
            // The comparison above takes its expectation from the block itself, so a field missing
            // from the layout would pass there; the fixed count catches it.
            EXPECT_EQ(current.size(), c.currentKeys);
            if (c.level < 3) {
                EXPECT_EQ(current, level1Keys);
            } else {
                // Zero-based: the 20th key up to level 27, the 19th from 28 on, where no pole
                // pairs stand ahead of it.
                EXPECT_EQ(current.at(c.level >= 28 ? 18 : 19),
                          kCurrent + "\tEncoder_Counts/Cycles_Per_Electrical_Cycle");
                // Two ids and an alias share this value, yet the section may hold it once.
                EXPECT_EQ(std::count(current.begin(), current.end(), kCurrent + "\tSynchronization_Mode"), 1);
            }
            std::vector<std::string> commutation =
                c.commutation ? KeysOf(written.commutation, kCommutation) : std::vector<std::string>{};
            EXPECT_EQ(commutation.size(), c.commutation ? 25u : 0u);
            const std::vector<std::string> encoder = KeysOf(written.encoder, kCommutation);
            commutation.insert(commutation.end(), encoder.begin(), encoder.end());
            EXPECT_EQ(SectionOf(keys, kCommutation), commutation);
        }

        CProjectIniFile file;
        file.Open(path);
        ASSERT_TRUE(file.Load());
        Blocks read;
        read.Apply(c.level);
        std::vector<CParameterData*> w = written.All();
        std::vector<CParameterData*> r = read.All();
        // Stops before the encoder block, which Fill leaves alone; for that one the keys are
        // checked and not the values.
        for (std::size_t i = 0; i < 2; ++i) {
            std::string messages;
            EXPECT_TRUE(r[i]->ReadTextEntries(file, messages, kUnits)) << messages;
            EXPECT_EQ(messages, "");
            // Values are compared as 64-bit words, so a double that is off in its last bit already
            // fails.
            const std::map<uint32_t, uint64_t> before = Values(*w[i]);
            const std::map<uint32_t, uint64_t> after = Values(*r[i]);
            std::size_t compared = 0;
            for (const auto& [id, entry] : r[i]->Entries()) {
                // An entry without an address at this level, or without a section, has no line in
                // the text to come back from.
                if (entry.address == 0 || entry.binding.section.empty())
                    continue;
                EXPECT_EQ(after.at(id), before.at(id)) << std::hex << id;
                ++compared;
            }
            // Guards the loop against passing by skipping: at level 3 the loop block must have
            // compared 38 values.
            EXPECT_EQ(compared, r[i]->FieldList().size());
        }
    }
}

}  // namespace
