#pragma once
// The program's drive adapter on the real server object, whose link reaches
// a simulated drive over a pty (RS-232); the drive has user storage.

#include "VirtualDriveClock.h"

#include "app/connection/COMDriveAdapter.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/host/RS232Channel.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "tests/e2e/storage/StorageRig.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace adapterrig {

constexpr int kGearInputCount = 0x5F0000;  // a writable 16-bit count
constexpr int kSerialNumber = 0x230003;    // the control board's serial number (text)

class AdapterRig {
public:
    // `motionBytes`: the drive's motion-engine storage area (none by default);
    // `pvtStepsPerSecond`: its PVT generator's clock when it has one.
    explicit AdapterRig(std::uint32_t userBytes = 512, std::uint32_t level = 54,
                        drivesim::DriveBehaviours behaviours = storagerig::WithStorage(), std::uint32_t motionBytes = 0,
                        std::optional<double> pvtStepsPerSecond = std::nullopt)
        : drive_(userBytes, motionBytes, level, behaviours, pvtStepsPerSecond)
    {
        // The port is the server object's alone.
        CloseLinkPort(&drive_.Session().Link());
        created_ = qvx::com::CreateComObject<CPellix>(&pellix) == S_OK;
        // The pauses of the adapter itself (after a connect attempt, a bridge
        // command) do not matter to the drive: virtual. The server's waits are real.
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(pellix.p, nullptr, &clock);
        channel.SetPortName(drive_.Rig().Port());
        adapter->SetChannel(&channel);
    }
    ~AdapterRig()
    {
        qvx_drive::IDataRequester* key = adapter.get();
        adapter.reset();
        qvx_drive::ReleaseDriveModels(key);
        kv_drive::COMDriveAdapter::lastChannel = nullptr;
        pellix.Release();  // the object's thread ends before the simulator goes
    }

    // Up to `probes` connects, as a user on a loaded machine may click
    // Connect again: the simulator's thread can miss one probe's reply time.
    bool Connect(int probes = 3)
    {
        if (!created_ || !adapter->ApplyChannel())
            return false;
        bool connected = false;
        for (int i = 0; i < probes && !connected; ++i)
            connected = adapter->Connect();
        return connected;
    }

    drivesim::DriveSimulator& Sim() { return drive_.Sim(); }
    drivesim::DriveStorage& Storage() { return drive_.Storage(); }
    drivesim::SimulatedDrive& Drive() { return drive_.Rig().Drive(); }
    drivesim::DriveProfile Profile() { return drive_.Rig().Profile(); }
    // The drive's serial index of a block (0x40000000 | class << 16).
    std::uint16_t SerialIndexOf(std::uint32_t blockId) { return sessionrig::SerialIndex(drive_.Store(), blockId); }

    // Whether some block of the drive holds the 16-bit value (little-endian)
    // that it did not hold in `before`.
    bool Landed(const std::map<std::uint16_t, std::vector<std::uint8_t>>& before, std::uint16_t value)
    {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
        auto holds = [&](const std::vector<std::uint8_t>& image) {
            return std::search(image.begin(), image.end(), bytes, bytes + 2) != image.end();
        };
        for (const auto& [index, image] : Sim().BlockImages()) {
            const auto old = before.find(index);
            if (holds(image) && (old == before.end() || !holds(old->second)))
                return true;
        }
        return false;
    }

    // A verified read straight through the server with a generous wait: the
    // link has finished everything queued before it.
    bool Settle(LONG code = kSerialNumber)
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED(pellix->ReadParameterVerifiedFromDrive(code, &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1;
    }

    // A verified read or write that prepares a test, straight through the
    // server with a generous wait: the adapter's 300 ms budget is the
    // program's, and a loaded machine can outlast it where the test is not
    // about it. True when the drive answered it and it succeeded.
    bool ReadFromDrive(LONG code) { return Verified(code, &IPellix::ReadParameterVerifiedFromDrive); }
    bool WriteToDrive(LONG code) { return Verified(code, &IPellix::WriteParameterVerifiedToDrive); }

    CComPtr<IPellix> pellix;
    VirtualDriveClock clock;
    qvx_host::RS232Channel channel;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;

private:
    bool Verified(LONG code, HRESULT (IPellix::*queue)(ULONG, ULONG*, LONG*))
    {
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        if (FAILED((pellix.p->*queue)(static_cast<ULONG>(code), &handle, &queued)) || queued != 1)
            return false;
        return SUCCEEDED(pellix->MessageVerifiedSentStatus(handle, &status, 10000, &sent)) && sent == 1 && status == 1;
    }

    storagerig::StorageRig drive_;
    bool created_ = false;
};

}  // namespace adapterrig
