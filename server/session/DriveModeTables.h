#pragma once
// The tables behind the control-loop mode operations of the session, as
// data written once and read in both directions:
// - the mode rows of the middle and oldest generations of the control-loop
//   configuration block: which loop structure, profiler and modifier code,
//   command and offset sources a DRIVE_CONTROL_LOOP_MODES value selects, and
//   the CiA 402 modes of operation it stands for;
// - the modes-of-operation table: which modes-of-operation code runs an
//   active-mode word with a command source control, and the word a code
//   runs.
//
// Modes-of-operation codes are signed bytes: 1 to 10 the CiA 402 modes,
// negative codes the drive's own (the standard's manufacturer-specific
// range). 0 stands for "no code" in the rows below.

#include <cstdint>
#include <optional>
#include <span>

class CDriveModeTables {
public:
    // The loop structure a middle-generation row gives the loop word `D_C_M`.
    enum class Loops : uint8_t {
        Torque,
        Velocity,
        PositionAroundTorque,
        // Position around velocity: bit 4 of the word stays as it was.
        PositionAndVelocity,
        // The same loops written with bit 4 cleared.
        PositionAndVelocityBit4Cleared,
    };

    struct MiddleRow {
        uint16_t mode;
        Loops loops;
        uint8_t code;            // the profiler and source-modifier code
        uint8_t commandSource;   // C_S_C
        uint8_t torqueOffset;    // D_C_T_C_O_S
        uint8_t velocityOffset;  // D_C_V_O_S
        int8_t modeOfOperation;  // 0: none
    };

    // "Unchanged" in an oldest-generation row.
    static constexpr int16_t kKeep = -1;

    struct OldestRow {
        uint16_t mode;
        // C_L_S, V_L_S, P_L_S, T_G_S, S_C, D_B as COMMAND_SOURCE_INPUT
        // values, kKeep where the row leaves the source alone.
        int16_t sources[6];
        int8_t modeOfOperation;  // 0: none
    };

    // The ids of the six oldest-generation sources, in the order of
    // OldestRow::sources.
    static constexpr uint32_t kOldestSourceIds[6] = {0x2F0000, 0x2F0002, 0x2F0005, 0x2F0004, 0x2F0010, 0x2F0012};

    // One row of the modes-of-operation table: the codes of an active-mode
    // word for the command source controls 1, 2 and 3 and for any other
    // control (0: none).
    struct ModeOfOperationRow {
        uint16_t word;
        int8_t codes[4];
    };
    // The command source controls that give their code whatever the word.
    struct SourceControlCode {
        uint8_t commandSourceControl;
        int8_t code;
        uint16_t word;  // the word the code runs
    };

    static std::span<const MiddleRow> MiddleRows();
    static std::span<const OldestRow> OldestRows();
    static std::span<const ModeOfOperationRow> ModeOfOperationRows();
    static std::span<const SourceControlCode> SourceControlCodes();

    static std::optional<MiddleRow> FindMiddleRow(uint32_t mode);
    static std::optional<OldestRow> FindOldestRow(uint32_t mode);

    // The new loop word of a middle-generation row: (D AND 0xC02F) OR the
    // row's loop bits (bit 4 kept for PositionAndVelocity).
    static uint32_t LoopWord(uint32_t current, Loops loops);

    // The code that runs the active-mode word under the command source
    // control; false when the table has none.
    static bool LookupCanOpenModeOfOperation(uint32_t activeModeWord, uint32_t commandSourceControl, int8_t* code);
    // The active-mode word a code runs (the code as an unsigned byte, 1 to
    // 244); false when the table has no such code.
    static bool LookupActiveModeWord(uint8_t code, uint32_t* activeModeWord);
};
