#pragma once
// A drive session wired to the drive simulator over a pty (RS-232). The
// simulator holds an image of every block a drive of the profile's feature
// level has. The blocks whose values the tests look at (the identity blocks
// and the gearing ratio) are laid out by the simulator's own profile, so
// that a layout fault of the server shows; every other block is packed by a
// reference store of the same level, only so that a whole project can be
// read and written. Values a test changes in the reference store reach the
// profile's blocks as values, never as bytes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/session/DriveSession.h"
#include "server/store/DriveParameterStore.h"
#include "tests/e2e/engine/EngineRig.h"
#include "tests/e2e/session/OnlyBehaviours.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace sessionrig {

using enginerig::Bytes;
using enginerig::Event;
using enginerig::EventRecorder;
using enginerig::FixedSettings;
using enginerig::TempFolder;
using namespace std::chrono_literals;

using Images = std::map<std::uint16_t, Bytes>;

// The serial index of a block under the store's active layouts; 0 when the
// drive has no such block.
inline std::uint16_t SerialIndex(CDriveParameterStore& store, std::uint32_t blockId)
{
    std::uint32_t address = store.GetRequestDescriptor(1, blockId).address;
    if (address == 0)
        address = store.GetRequestDescriptor(0, blockId).address;
    return static_cast<std::uint16_t>(address & 0xFF);
}

// Every block image of a drive of the profile's firmware, as a reference
// store packs it after `change` has set its values.
inline Images DriveImages(drivesim::DriveProfile& profile,
                          const std::function<void(CDriveParameterStore&)>& change = {})
{
    CDriveParameterStore reference;
    reference.ApplyFirmwareVersion(profile.firmwareText, false);
    if (change) {
        change(reference);
        // The gearing counts as values; the simulator lays them out.
        std::int32_t input = profile.gearInputCount;
        std::int32_t output = profile.gearOutputCount;
        reference.GetParameterValueInt(0x5F0000, input);
        reference.GetParameterValueInt(
            profile.featureLevel >= drivesim::DriveProfile::kSignedOutputCountLevel ? 0x5F0002 : 0x5F0001, output);
        profile.gearInputCount = static_cast<std::uint16_t>(input);
        profile.gearOutputCount = output;
    }
    Images images;
    for (std::uint32_t index = 0; index < CDriveParameterStore::kBlockTableSize; ++index) {
        CParameterData* block = reference.BlockAt(index);
        if (block == nullptr || block->BlockId() == 0)
            continue;
        const std::uint16_t serial = SerialIndex(reference, block->BlockId());
        if (serial == 0)
            continue;
        // The whole image: the fields up to the read entry or the write
        // entry, whichever reaches further.
        Bytes read = block->ReadEntryId() ? reference.GetPackedBytes(block->ReadEntryId()) : Bytes{};
        Bytes written = block->WriteEntryId() ? reference.GetPackedBytes(block->WriteEntryId()) : Bytes{};
        images[serial] = read.size() > written.size() ? std::move(read) : std::move(written);
    }
    return images;
}

// Over- and under-voltage limits within the bus limits of the simulated
// board (18 V to 90 V) and of the store's initial board (65 V to 385 V).
inline void FitVoltageLimits(CDriveParameterStore& store)
{
    store.SetParameterValueDouble(0x1A0000, 85.0);
    store.SetParameterValueDouble(0x1A0001, 70.0);
}

// The simulated drive of a session rig: the profile over the reference
// images, none of the drive's name and link values nor its factory motor
// (the reference images hold the motor sets and loops), and only the
// behaviours a rig asks for (none unless told).
// CDriveSession::Connect with a project. Its probe has one try, which a
// busy machine can miss as the rigs' own Connect can (see EngineRig::Connect):
// a connect that ended with the link down is made again, up to `tries`
// times; one that reached the drive answers as it ended.
inline std::int32_t ConnectWithProject(CDriveSession& session, const std::string& project, int tries = 3)
{
    std::int32_t result = 0;
    for (int i = 0; i < tries; ++i) {
        result = session.Connect(project);
        if (result == 1 || session.IsConnected())
            break;
    }
    return result;
}

inline drivesim::DriveSetup RigSetup(drivesim::DriveProfile& profile,
                                     const std::function<void(CDriveParameterStore&)>& change,
                                     drivesim::DriveBehaviours behaviours,
                                     std::optional<double> pvtStepsPerSecond = std::nullopt)
{
    drivesim::DriveSetup setup;
    if (pvtStepsPerSecond)
        setup.pvtStepsPerSecond = *pvtStepsPerSecond;
    setup.baseImages = DriveImages(profile, change);
    setup.profile = profile;
    setup.name = std::nullopt;
    setup.linkBlock = false;
    setup.factoryMotor = false;
    setup.behaviours = behaviours;
    return setup;
}

class SessionRig {
public:
    // `pvtStepsPerSecond`: the PVT generator's clock when the behaviours
    // have one (none: the builder's).
    explicit SessionRig(drivesim::DriveProfile profile = {},
                        const std::function<void(CDriveParameterStore&)>& change = {},
                        drivesim::DriveBehaviours behaviours = drivesim::DriveBehaviours::None(),
                        std::optional<double> pvtStepsPerSecond = std::nullopt)
        : profile_(std::move(profile)),
          settings_(folder_.Prefix()),
          drive_(RigSetup(profile_, change, behaviours, pvtStepsPerSecond)),
          sim_(drive_.Sim()),
          session_(settings_)
    {
        port_ = sim_.StartPty();
        session_.SetErrorCallback(
            [this](std::int32_t code, std::int32_t value) { events_.ErrorEventCallback(code, value); });
        setupCode_ = session_.SetComPort(port_);
        // The voltage limits do not travel between a drive and the session
        // yet: the session starts with limits that fit the simulated board,
        // as the drive's own would, so that its projects pass the rules.
        FitVoltageLimits(session_.Store());
    }

    std::int32_t SetupCode() const { return setupCode_; }
    // Brings the link up, probing up to `probes` times (see EngineRig::Connect);
    // a test of what a failed probe does passes 1.
    bool Connect(int probes = 3)
    {
        for (int i = 0; i < probes && (i == 0 || !session_.IsConnected()); ++i)
            session_.AttemptToConnect();
        return session_.IsConnected();
    }

    CDriveSession& Session() { return session_; }
    CDriveParameterStore& Store() { return session_.Store(); }
    drivesim::DriveSimulator& Sim() { return sim_; }
    drivesim::SimulatedDrive& Drive() { return drive_; }
    EventRecorder& Events() { return events_; }
    const drivesim::DriveProfile& Profile() const { return profile_; }
    const TempFolder& Folder() const { return folder_; }
    const std::string& Port() const { return port_; }

    // The serial indexes of the blocks a project write sends, under the
    // session store's layouts.
    std::vector<std::uint16_t> WrittenBlocks()
    {
        std::vector<std::uint16_t> blocks;
        CDriveParameterStore& store = Store();
        for (std::uint32_t id = store.StartWriteIteration(); id != 0; id = store.NextWritableBlock())
            if (store.GetRequestDescriptor(1, id).address != 0)
                blocks.push_back(SerialIndex(store, id));
        return blocks;
    }

private:
    drivesim::DriveProfile profile_;
    TempFolder folder_;
    FixedSettings settings_;
    drivesim::SimulatedDrive drive_;
    drivesim::DriveSimulator& sim_;
    EventRecorder events_;
    CDriveSession session_;
    std::string port_;
    std::int32_t setupCode_ = -1;
};

}  // namespace sessionrig
