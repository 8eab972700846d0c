#pragma once

// Which control function an analog input or an interface input serves: the
// command of configuration 0 or 1, the velocity-loop or position-loop
// feedback, the motor temperature or the current limiter; and the texts the
// views and the source set-up dialogs show for it (" Analog Input 2 --
// Position Loop Feedback").
//
// The table takes the edited model's sources by pointer when it is made and
// does not look them up again: holders make one when they need it and drop it
// afterwards. The drive's analog input count is asked again at each lookup.

#include <array>
#include <string>

#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

namespace qvx_drive {
class ControlSource;
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CQVXResourceInputs {
public:
    enum InputType : int { kAnalogInputs = 1, kInterfaceInputs = 2 };
    // The function rows; kNoFunction is the row of an input that serves none.
    enum Row : int {
        kCommandRow = 0,
        kVelocityFeedbackRow = 1,
        kPositionFeedbackRow = 2,
        kMotorTemperatureRow = 3,
        kCurrentLimiterRow = 4,
        kNoFunction = 5,
    };
    // Column selector of FindAssignedInput: configuration 0, 1 or both.
    static constexpr int kBothColumns = 3;
    static constexpr int kMaxInputs = 4;
    // The commanded-input registers: eight on drives that have the eighth.
    static constexpr int kMaxInterfaceInputs = 8;

    // Counts the inputs through the server (a failed call raises the COM
    // error) and takes the sources of the edited model after making sure the
    // drive configuration transfer (13) exists.
    CQVXResourceInputs(int inputType, IPellix* pellix, qvx_drive::TransferManager* manager,
                       qvx_drive::DriveModel* edited);

    int GetCount() const { return m_count; }
    const std::string& GetName() const { return m_name; }

    // The first column of the row (by the selector) whose source is the
    // input; -1 and false when none is.
    bool FindAssignedInput(int row, int selector, int& input);
    // The row and text of the input's function for the configuration: its
    // command (row 0, the text ending in the configuration number), else the
    // first shared function that uses it; row 5 and an empty text for none.
    void GetInputFunctionText(int input, int configuration, int& row, std::string& text);
    // " <name> <n> -- Unassigned" and true for an input that serves nothing
    // and exists; an empty text and false otherwise.
    bool FindInputFunction(int input, std::string& text);

private:
    // The source of a row and column matches input n.
    bool Matches(const qvx_drive::ControlSource* source, int input, int analogCount) const;
    int AnalogInputCount();
    std::string FunctionText(int row, int column) const;
    std::string CommonForm(int input, const std::string& function) const;

    int m_type;
    std::string m_name;
    int m_count = 0;
    CComPtr<IPellix> m_pellix;
    qvx_drive::DriveModel* m_edited;
    std::array<std::array<const qvx_drive::ControlSource*, 2>, 5> m_rows{};
};
