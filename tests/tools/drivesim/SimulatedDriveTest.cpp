#include "tools/drivesim/SimulatedDrive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/drivesim/BlockCatalog.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/SimFrame.h"

namespace {
namespace simulated_drive_test {

using Bytes = std::vector<std::uint8_t>;
using drivesim::DriveSetup;
using drivesim::SimulatedDrive;

// A read request of `words` words of block `index`, to drive `address`.
Bytes ReadFrame(std::uint8_t address, std::uint8_t index, std::uint8_t words)
{
    return drivesim::FrameMessage(
        {address, static_cast<std::uint8_t>(drivesim::kOperationRead | 0x04), index, 0, words}, {});
}

// The status an answer frame carries; -1 when the drive stayed silent.
int StatusOf(const std::optional<Bytes>& answer)
{
    return answer && answer->size() >= 4 ? ((*answer)[3] & 0x0F) : -1;
}

std::uint16_t Word(const Bytes& image, std::size_t word)
{
    return static_cast<std::uint16_t>(image.at(2 * word) | image.at(2 * word + 1) << 8);
}

TEST(SimulatedDrive, TheDefaultDriveRunsItsApplicationWithItsNameLinkBlockAndEveryBehaviour)
{
    SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    // What a connection reads first: one word of the operational mode.
    EXPECT_EQ(StatusOf(sim.AnswerFrame(ReadFrame(0x3F, 0x81, 1))), drivesim::kStatusSuccess);
    EXPECT_EQ(Word(sim.GetBlockImage(0x81).value_or(Bytes{}), 0), DriveSetup::kApplicationMode);
    const Bytes user = sim.GetBlockImage(0x0B).value_or(Bytes{});
    ASSERT_GE(user.size(), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(user.data())), "Simulated Drive");
    const Bytes link = sim.GetBlockImage(0x05).value_or(Bytes{});
    ASSERT_EQ(link.size(), 8u);
    EXPECT_EQ(Word(link, 0), 63);
    EXPECT_EQ(Word(link, 1), DriveSetup::kBaudCode115200);
    // It answers every address.
    EXPECT_EQ(StatusOf(sim.AnswerFrame(ReadFrame(9, 0x81, 1))), drivesim::kStatusSuccess);
    EXPECT_NE(drive.Memory(), nullptr);
    EXPECT_NE(drive.Storage(), nullptr);
    EXPECT_NE(drive.Procedures(), nullptr);
    EXPECT_NE(drive.Boot(), nullptr);
    EXPECT_NE(drive.Scope(), nullptr);
    EXPECT_NE(drive.Faults(), nullptr);
    EXPECT_NE(drive.Pvt(), nullptr);

    SimulatedDrive bare(DriveSetup::Bare());
    EXPECT_EQ(bare.Memory(), nullptr);
    EXPECT_EQ(bare.Boot(), nullptr);
    EXPECT_EQ(bare.Pvt(), nullptr);
    EXPECT_EQ(StatusOf(bare.Sim().AnswerFrame(ReadFrame(0x3F, 0x81, 1))), drivesim::kStatusSuccess);
}

TEST(SimulatedDrive, DrivesOnOneLineAnswerOnlyAtTheirOwnAddressAndTheLinkBlockSaysWhich)
{
    DriveSetup first;
    first.address = 4;
    first.motorType = 3;
    DriveSetup second = first;
    second.address = 5;
    second.name = "Second";
    SimulatedDrive a(first);
    SimulatedDrive b(second);
    a.Sim().AddDriveOnLine(&b.Sim());

    EXPECT_EQ(Word(a.Sim().GetBlockImage(0x05).value_or(Bytes(8, 0)), 0), 4);
    EXPECT_EQ(Word(b.Sim().GetBlockImage(0x05).value_or(Bytes(8, 0)), 2), 5);
    // The motor type sits after seven currents, two flux gains and five
    // motor words at the newest level.
    EXPECT_EQ(Word(a.Sim().GetBlockImage(0x34).value_or(Bytes(40, 0)), 16), 3);
    const std::size_t before = b.Sim().Journal().size();
    EXPECT_EQ(StatusOf(a.Sim().AnswerFrame(ReadFrame(4, 0x81, 1))), drivesim::kStatusSuccess);
    EXPECT_EQ(StatusOf(a.Sim().AnswerFrame(ReadFrame(5, 0x0B, 16))), drivesim::kStatusSuccess);
    EXPECT_EQ(b.Sim().Journal().size(), before + 1) << "the second drive answered its own address";
    EXPECT_EQ(StatusOf(a.Sim().AnswerFrame(ReadFrame(6, 0x81, 1))), -1) << "no drive has address 6";
}

// The present status words (serial index 0x02) as a read of them answers.
Bytes PresentStatus(drivesim::DriveSimulator& sim)
{
    sim.NoteAccess(0x02, false);
    return sim.GetBlockImage(0x02).value_or(Bytes(16, 0));
}

TEST(SimulatedDrive, TheStatusWordsShowCommandedStopsASensorErrorAndARunningPhaseDetection)
{
    SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
    drivesim::DriveProcedures& procedures = *drive.Procedures();
    Bytes status = PresentStatus(sim);
    EXPECT_EQ(Word(status, 3) & 0x1800, 0);
    EXPECT_EQ(Word(status, 5) & 0x40, 0);
    EXPECT_EQ(Word(status, 2) & 0x40, 0);

    procedures.SetCommandedDynamicBraking(true);
    procedures.SetCommandedQuickStop(true);
    procedures.SetFeedbackSensorError(true);
    status = PresentStatus(sim);
    EXPECT_EQ(Word(status, 3) & 0x1000, 0x1000);
    EXPECT_EQ(Word(status, 5) & 0x40, 0x40);
    EXPECT_EQ(Word(status, 2) & 0x40, 0x40);
    procedures.SetCommandedDynamicBraking(false);
    procedures.SetCommandedQuickStop(false);
    procedures.SetFeedbackSensorError(false);
    status = PresentStatus(sim);
    EXPECT_EQ(Word(status, 3) & 0x1000, 0);
    EXPECT_EQ(Word(status, 5) & 0x40, 0);
    EXPECT_EQ(Word(status, 2) & 0x40, 0);

    // Bit 11 of the fourth word while phase detection runs: from the rising
    // request bit to the third history read that ends it.
    procedures.SetPhaseDetectReads(3);
    Bytes control = sim.GetBlockImage(drivesim::DriveProfile::kAmplifierEnableIndex).value_or(Bytes(4, 0));
    control.at(0) = 0x04;
    sim.SetBlockImage(drivesim::DriveProfile::kAmplifierEnableIndex, control);
    sim.NoteAccess(drivesim::DriveProfile::kAmplifierEnableIndex, true);
    EXPECT_TRUE(procedures.PhaseDetectRunning());
    EXPECT_EQ(Word(PresentStatus(sim), 3) & 0x0800, 0x0800);
    sim.NoteAccess(0x03, false);
    sim.NoteAccess(0x03, false);
    EXPECT_EQ(Word(PresentStatus(sim), 3) & 0x0800, 0x0800);
    sim.NoteAccess(0x03, false);
    EXPECT_FALSE(procedures.PhaseDetectRunning());
    EXPECT_EQ(Word(PresentStatus(sim), 3) & 0x0800, 0);
}

// The current loop block holds the power board's limits from the start, so
// that the drive can turn its motor before anyone sets them: peak current,
// its hold time, continuous current and fold-back time, in the drive's
// current unit (2^14 counts are twice the rated peak current), wherever the
// level lays them out, with a motor rated for them. A drive of the
// profile's images alone keeps 0.
TEST(SimulatedDrive, ItsCurrentLimitsAreThePowerBoardsRatings)
{
    struct Row {
        std::uint32_t level;
        std::uint16_t ratedPeak;
        std::uint16_t ratedContinuous;
        std::size_t peakWord;  // the continuous current two words on
        std::uint16_t continuousCounts;
    };
    const Row rows[] = {
        {54, 200, 100, 3, 4096},
        {28, 200, 100, 3, 4096},
        {3, 300, 100, 3, 2730},
        // The oldest firmware has the flux offset before the limits.
        {2, 200, 50, 4, 2048},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        DriveSetup setup = DriveSetup::Bare();
        // The limits alone: no factory motor's gains before them.
        setup.factoryMotor = false;
        setup.profile.featureLevel = row.level;
        setup.profile.ratedPeakCurrent = row.ratedPeak;
        setup.profile.ratedContinuousCurrent = row.ratedContinuous;
        SimulatedDrive drive(setup);
        const Bytes image = drive.Sim().GetBlockImage(0x34).value_or(Bytes{});
        ASSERT_GE(image.size(), 2 * row.peakWord + 8);
        EXPECT_EQ(Word(image, row.peakWord), 8192);
        EXPECT_EQ(Word(image, row.peakWord + 1), drivesim::DriveProfile::kMaximumPeakCurrentTime);
        EXPECT_EQ(Word(image, row.peakWord + 2), row.continuousCounts);
        EXPECT_EQ(Word(image, row.peakWord + 3), drivesim::DriveProfile::kMaximumPeakToContinuousTime);
        // The words before the limits stay as the catalog lays them out.
        for (std::size_t word = 0; word < row.peakWord; ++word)
            EXPECT_EQ(Word(image, word), 0) << word;
        // The motor is rated for them: its maximum and continuous currents
        // in amperes, after the two texts and five other ratings.
        const std::optional<drivesim::CatalogBlock> block = drivesim::FindCatalogBlock(0xE3);
        ASSERT_TRUE(block.has_value());
        const drivesim::CatalogLayout* layout = block->LayoutAt(row.level);
        ASSERT_NE(layout, nullptr);
        const Bytes motor = drive.Sim().GetBlockImage(0xE3).value_or(Bytes{});
        const auto rating = [&](std::uint8_t subIndex) {
            const std::optional<drivesim::CatalogField> field = drivesim::FieldAt(*layout, subIndex);
            float value = -1;
            if (field && field->bytes == 4 && motor.size() >= field->offset + 4)
                std::memcpy(&value, motor.data() + field->offset, 4);
            return value;
        };
        EXPECT_FLOAT_EQ(rating(8), row.ratedPeak * 0.1f);
        EXPECT_FLOAT_EQ(rating(11), row.ratedContinuous * 0.1f);
        Bytes sealed = motor;
        drivesim::SealChecksum(*layout, sealed);
        EXPECT_EQ(sealed, motor) << "the CRC word covers the ratings";
    }

    SimulatedDrive profileOnly(DriveSetup::ProfileOnly(drivesim::DriveProfile{}));
    const Bytes image = profileOnly.Sim().GetBlockImage(0x34).value_or(Bytes{});
    ASSERT_GE(image.size(), 14u);
    for (std::size_t word = 3; word < 7; ++word)
        EXPECT_EQ(Word(image, word), 0) << word;
}

// The feedback a drive is built with shows in the firmware's option word
// and the motor set's feedback device; a board's options in its
// functionality table, its input count and its switch masks.
TEST(SimulatedDrive, ItsFeedbackAndBoardOptionsShowInItsOwnBlocks)
{
    struct Row {
        const char* name;
        drivesim::MotorFeedback feedback;
        std::uint16_t option;
        std::uint32_t device;
    };
    const Row rows[] = {
        {"encoder", drivesim::MotorFeedback::Encoder, 0, 3}, {"resolver", drivesim::MotorFeedback::Resolver, 1, 4},
        {"BiSS", drivesim::MotorFeedback::Biss, 6, 1},       {"EnDat", drivesim::MotorFeedback::EnDat, 7, 1},
        {"halls", drivesim::MotorFeedback::Halls, 0, 2},
    };
    const std::optional<drivesim::CatalogBlock> motorSet = drivesim::FindCatalogBlock(0xE4);
    ASSERT_TRUE(motorSet.has_value());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DriveSetup setup = DriveSetup::Bare();
        setup.feedback = row.feedback;
        SimulatedDrive drive(setup);
        drivesim::DriveProfile expected = setup.profile;
        expected.configurationWord = row.option;
        EXPECT_EQ(drive.Sim().GetBlockImage(drivesim::DriveProfile::kFirmwareIndex), expected.FirmwareImage());
        const Bytes image = drive.Sim().GetBlockImage(0xE4).value_or(Bytes{});
        const std::optional<drivesim::CatalogField> device =
            drivesim::FieldAt(*motorSet->LayoutAt(setup.profile.featureLevel), 4);
        ASSERT_TRUE(device.has_value());
        EXPECT_EQ(Word(image, device->offset / 2), row.device);
    }

    for (const std::uint32_t level : {54u, 51u}) {
        SCOPED_TRACE(level);
        DriveSetup plain = DriveSetup::Bare();
        plain.profile.featureLevel = level;
        DriveSetup full = plain;
        full.board = drivesim::BoardOptions::Full();
        SimulatedDrive basic(plain);
        SimulatedDrive board(full);
        const Bytes before = basic.Sim().GetBlockImage(drivesim::DriveProfile::kFunctionalityIndex).value();
        const Bytes after = board.Sim().GetBlockImage(drivesim::DriveProfile::kFunctionalityIndex).value();
        ASSERT_EQ(before.size(), after.size());
        // Supported, with the inputs each consumes: the auxiliary encoder, its
        // index, the capture unit and its first input, the PWM input and its
        // direction, the encoder output's outputs.
        struct Part {
            std::size_t group;
            std::size_t function;
            std::uint16_t inputs;
            std::uint16_t outputs;
        };
        using B = drivesim::BoardOptions;
        const Part parts[] = {{2, 2, B::kAuxiliaryEncoderInputs, 0},
                              {3, 4, B::kAuxiliaryIndexInput, 0},
                              {4, 12, 0, 0},
                              {5, 5, B::kCaptureInput, 0},
                              {8, 17, B::kPwmInput, 0},
                              {9, 18, B::kPwmDirectionInput, 0},
                              {11, 9, 0, B::kEncoderOutputs}};
        Bytes wanted = before;
        for (const Part& part : parts) {
            const auto put = [&wanted](std::size_t word, std::uint16_t value) {
                wanted.at(2 * word) = static_cast<std::uint8_t>(value);
                wanted.at(2 * word + 1) = static_cast<std::uint8_t>(value >> 8);
            };
            if (level >= 52) {
                put(2 + 3 * (part.group - 1), 1);
                put(3 + 3 * (part.group - 1), part.inputs);
                put(4 + 3 * (part.group - 1), part.outputs);
            } else {
                put(1 + 5 * part.function, 1);
                put(2 + 5 * part.function, part.inputs);
            }
        }
        EXPECT_EQ(after, wanted);
        drivesim::DriveProfile twelve = plain.profile;
        twelve.digitalInputs = 12;
        EXPECT_EQ(board.Sim().GetBlockImage(drivesim::DriveProfile::kControlBoardIndex), twelve.ControlBoardImage());
        // The positive and negative limit masks, and the home switch's.
        const Bytes masks = board.Sim().GetBlockImage(0x58).value_or(Bytes{});
        ASSERT_GE(masks.size(), 20u);
        EXPECT_EQ(Word(masks, 2), B::kPositiveLimitInput);
        EXPECT_EQ(Word(masks, 3), B::kNegativeLimitInput);
        EXPECT_EQ(Word(masks, 9), B::kHomeInput);
    }
}

}  // namespace simulated_drive_test
}  // namespace
