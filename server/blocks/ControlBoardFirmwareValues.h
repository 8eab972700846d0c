#pragma once

#include <cstdint>
#include <string>

#include "server/params/ParameterData.h"

// The version texts of the software in the drive and a set of read-only
// numbers (structure index 0x2C). The main firmware text decides the
// feature level of every block; 0x2C0009 is the firmware release number and
// 0x2C000B the firmware variant, the numbers the store falls back to when
// the text is not known.
//
// A byte 0xFF ends a version text: the getters of the boot-loader, firmware
// and FPGA texts turn every 0xFF of the stored text into NUL (in place, the
// length kept) before they hand a copy out.
class CControlBoardFirmwareValues : public CParameterData {
public:
    CControlBoardFirmwareValues();

    std::string GetBootLoaderVersion();
    std::string GetFirmwareVersion();
    std::string GetFpgaVersion();
    std::string GetMicroBlazeVersion() const { return microBlazeVersion; }

    void SetBootLoaderVersion(const std::string& text) { bootLoaderVersion = text; }
    void SetFirmwareVersion(const std::string& text) { firmwareVersion = text; }
    void SetFpgaVersion(const std::string& text) { fpgaVersion = text; }
    void SetMicroBlazeVersion(const std::string& text) { microBlazeVersion = text; }

    std::string bootLoaderVersion = "BootLoader 1.11.11";  // 0x2C0000
    std::string firmwareVersion = "Torque Mode 2.0.0";     // 0x2C0001
    std::string fpgaVersion = "Config 4.44.44";            // 0x2C0002
    std::string text03;
    std::string text04;
    std::string microBlazeVersion;  // 0x2C0014
    uint32_t word05 = 0;
    uint32_t word07 = 0;
    uint32_t word08 = 0;
    uint32_t releaseNumber = 0;  // 0x2C0009
    uint32_t variant = 0;        // 0x2C000B
    uint32_t word0C = 0;
    uint32_t word0D = 0;
    uint32_t word0E = 0;
    uint32_t word0F = 0;
    uint32_t word10 = 0;
    uint32_t word11 = 0;
    uint32_t word12 = 0;
    uint32_t word06 = 0;
    uint32_t word0A = 0;
    uint32_t word13 = 0;
    uint32_t word15 = 0;  // 0x2C0015 whole, 0x2C0016 bits 8-15, 0x2C0017 bits 0-7
    uint32_t word18 = 0;
    // No drive parameter: carried by project files only.
    uint32_t motionEngineVersion = 0;
    uint32_t motionEngineProgramPageSize = 0;
};
