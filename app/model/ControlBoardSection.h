/*
 * Groups three separately allocated records behind reference accessors. The member initializers
 * create the records and nothing here replaces them, so the accessors dereference without a null
 * check. References handed out last as long as the section does.
 */
#pragma once

#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ProgLimitSwitchSettings.h"

#include <memory>

namespace qvx_drive {

// The control board, its firmware and the programmable limit switches.
// It owns each record, made in this order with its defaults.
class ControlBoardSection {
public:
    ControlBoardSection() = default;
    // The section cannot be copied as a whole; the board and firmware records are transferred
    // through their own CopyFrom.
    ControlBoardSection(const ControlBoardSection&) = delete;
    ControlBoardSection& operator=(const ControlBoardSection&) = delete;

    ControlBoardSettings& GetBoard() { return *m_board; }
    const ControlBoardSettings& GetBoard() const { return *m_board; }
    ControlBoardFirmwareSettings& GetFirmware() { return *m_firmware; }
    const ControlBoardFirmwareSettings& GetFirmware() const { return *m_firmware; }
    ProgLimitSwitchSettings& GetLimitSwitches() { return *m_limitSwitches; }
    const ProgLimitSwitchSettings& GetLimitSwitches() const { return *m_limitSwitches; }

private:
    // Declaration order sets construction order, and destruction runs in reverse.
    std::unique_ptr<ControlBoardSettings> m_board = std::make_unique<ControlBoardSettings>();
    std::unique_ptr<ControlBoardFirmwareSettings> m_firmware = std::make_unique<ControlBoardFirmwareSettings>();
    std::unique_ptr<ProgLimitSwitchSettings> m_limitSwitches = std::make_unique<ProgLimitSwitchSettings>();
};

}  // namespace qvx_drive
