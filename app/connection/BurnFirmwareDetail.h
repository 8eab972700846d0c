#pragma once

// Shared by the three files of the firmware download dialog: the dialog itself,
// the release list and the burn steps.

#include "app/connection/DialogServerCalls.h"
#include "app/connection/FirmwareNameComparison.h"

#include "server/guard/GuardValues.h"

#include <cstddef>
#include <string>

namespace kv_firmware::burn_detail {

inline constexpr LONG kOperationalModeCode = 0x200000;
inline constexpr LONG kSerialNumberCode = 0x230003;
inline constexpr LONG kHardwareIdCode = 0x230000;
inline constexpr LONG kFirmwareNameCode = 0x250018;
inline constexpr LONG kFirmwareTypeCode = 0x2C0009;
inline constexpr LONG kHardwareTypeCode = 0x2C000B;
inline constexpr LONG kStartUpSequenceCode = 0x2A0000;
// The pause between queueing a read and taking the value from the server.
inline constexpr int kReadPauseMilliseconds = 200;
// The medium ticket wait of the program: the drive answers the hardware id
// well within it, or the cached value is taken.
inline constexpr ULONG kHardwareIdWaitMilliseconds = 2000;
// How long the operational mode may take to arrive when the dialog closes.
inline constexpr ULONG kClosingModeWaitMilliseconds = 5000;
inline constexpr UINT_PTR kPollTimerId = 20;
inline constexpr UINT kFirstPollPeriod = 100;
inline constexpr UINT kBurnPollPeriod = 50;
inline constexpr LONG kAccessControlCode = 0x450000;
// The access-control word as a verified request.
inline constexpr LONG kAccessControlRequest = 0x20450000;
// The operational-mode view that prepares the reboot, and the operational-mode
// block as a verified write.
inline constexpr LONG kRebootViewCode = static_cast<LONG>(0x80030000);
inline constexpr ULONG kRebootRequest = 0x40200000;
// The reboot's budget: 100 polls 50 ms apart, as one wait.
inline constexpr ULONG kRebootWaitMilliseconds = 100 * 50;
inline constexpr int kSynqNetReconnectPause = 3500;
inline constexpr int kRebootPause = 5000;
inline constexpr int kEthernetModePause = 2000;
inline constexpr int kResumePause = 3000;
inline constexpr int kFinishedPosition = 105;
inline constexpr int kVisibleStatusLines = 5;
inline constexpr char kCompletedText[] = "Updating firmware completed.";
inline constexpr char kRateText[] = "Drive communication rate is";
inline constexpr int kPlacementMargin = 25;

inline constexpr char kProfileSection[] = "Firmware Download";
inline constexpr char kPlacementEntry[] = "WP";
inline constexpr char kLastFolderValue[] = "LastFirmwarePath";
inline constexpr char kFirmwareSubfolder[] = "/My Firmware Files";
inline constexpr char kFileFilter[] = "Release Files (*.kff)|*.kff|Firmware Files (*.dff)|*.dff||";

inline constexpr char kAlreadyListed[] = " Firmware file is already in the list.";
inline constexpr char kUnknownFormat[] = "Unknown Firmware file format.";
inline constexpr char kCannotEvaluate[] = "Kavelin is unable to evaluate the Firmware.";

using kv_connection::DriveText;

// The access-control value of the program's full access level.
inline LONG FullAccessValue()
{
    return static_cast<LONG>(qvx::guard::kAccessLevelValues[0].control);
}

inline bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return Lowered(a) == Lowered(b);
}

// Whether the path's last component has the extension, in any case.
inline bool HasExtension(const std::string& path, const char* extension)
{
    const std::string name = Lowered(FileNameOf(path));
    const std::string wanted = extension;
    return name.size() > wanted.size() && name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0;
}

inline std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace kv_firmware::burn_detail
