/*
 * Works out which control function each analog or interface input of a drive serves. The
 * constructor finds the number of inputs and fills a table of source pointers with a row per
 * function and a column per drive configuration. Lookups then run from a function to its input or
 * from an input to its function, and all of them decide through Matches. The table is a picture
 * taken at construction, whereas the text for the command row is read from the edited model on
 * each call.
 */
#include "app/editors/QVXResourceInputs.h"

#include <algorithm>
#include <cstdio>

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"
#include "platform/com/ComError.h"

namespace {

constexpr int kConfigurationClass = 13;
constexpr int kCommandSlot = 0;
// The parameter that tells a drive with eight interface inputs.
constexpr LONG kEightInterfaceInputs = 0x340007;
// The shared slots of rows 1 to 4.
constexpr int kRowSlots[] = {4, 3, 2, 1};
// Indexed by row minus one, like kRowSlots, so the two arrays must keep the same order.
constexpr const char* kRowTexts[] = {"Velocity Loop Feedback", "Position Loop Feedback", "Motor Temperature",
                                     "Current Limiter"};

}  // namespace

CQVXResourceInputs::CQVXResourceInputs(int inputType, IPellix* pellix, qvx_drive::TransferManager* manager,
                                       qvx_drive::DriveModel* edited)
    : m_type(inputType),
      m_pellix(pellix),
      m_edited(edited)
{
    // A type that is neither of the two gets an empty name and is otherwise treated as analog.
    m_name = inputType == kAnalogInputs ? "Analog Input" : inputType == kInterfaceInputs ? "Interface Input" : "";
    if (inputType == kInterfaceInputs) {
        LONG available = 0;
        if (m_pellix)
            qvx::com::ThrowIfFailed(m_pellix->IsAvailable(kEightInterfaceInputs, &available), IID_IPellix);
        // Without a drive interface available stays 0, so four interface inputs are assumed. A
        // failed call throws out of the constructor.
        m_count = available != 0 ? 8 : 4;
    } else {
        m_count = AnalogInputCount();
    }
    m_count = std::clamp(m_count, 0, inputType == kInterfaceInputs ? kMaxInterfaceInputs : kMaxInputs);

    // The configuration class is requested before the settings are read, since the table is filled
    // just once.
    if (manager != nullptr)
        manager->EnsureTransfer(kConfigurationClass);
    if (m_edited == nullptr)
        return;
    const qvx_drive::DriveConfigurationSettings& settings = m_edited->GetControl().GetDriveConfiguration();
    for (int column = 0; column < 2; ++column) {
        const qvx_drive::CommandConfiguration* configuration = settings.GetConfiguration(column);
        m_rows[kCommandRow][static_cast<std::size_t>(column)] =
            configuration ? configuration->GetSource(kCommandSlot) : nullptr;
    }
    for (int row = kVelocityFeedbackRow; row <= kCurrentLimiterRow; ++row) {
        const qvx_drive::ControlSource* source = settings.GetSource(kRowSlots[row - 1]);
        // These functions do not depend on the configuration, so both columns get the same source;
        // row 1 uses slot 4 and row 4 uses slot 1. The pointers come from the edited model and are
        // usable only while its sources exist.
        m_rows[static_cast<std::size_t>(row)] = {source, source};
    }
}

int CQVXResourceInputs::AnalogInputCount()
{
    // Stays 0 without a drive interface, and then no analog source can match.
    LONG count = 0;
    if (m_pellix)
        qvx::com::ThrowIfFailed(m_pellix->GetNumberOfAnalogInputs(&count), IID_IPellix);
    return static_cast<int>(count);
}

// Indexes count from zero. An analog source must also lie below the drive's count: with two analog
// inputs, a source with index 2 does not match. Interface inputs have no such test.
bool CQVXResourceInputs::Matches(const qvx_drive::ControlSource* source, int input, int analogCount) const
{
    if (source == nullptr || source->GetIndex() != input)
        return false;
    if (m_type == kInterfaceInputs)
        return source->GetKind() == qvx_drive::kSourceInterfaceInput;
    return source->GetKind() == qvx_drive::kSourceAnalogInput && input < analogCount;
}

bool CQVXResourceInputs::FindAssignedInput(int row, int selector, int& input)
{
    input = -1;
    if (row < kCommandRow || row > kCurrentLimiterRow)
        return false;
    // Selector 0 searches column 0, selector 1 searches column 1, and any other value searches
    // both, with column 0 winning.
    const int first = selector == 1 ? 1 : 0;
    const int last = selector == 0 ? 0 : 1;
    const int analogCount = m_type == kInterfaceInputs ? 0 : AnalogInputCount();
    for (int column = first; column <= last; ++column) {
        const qvx_drive::ControlSource* source =
            m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        // Passing the source's own index makes the index test true, leaving the kind and the
        // analog count to decide.
        if (source != nullptr && Matches(source, source->GetIndex(), analogCount)) {
            input = source->GetIndex();
            return true;
        }
    }
    return false;
}

std::string CQVXResourceInputs::FunctionText(int row, int column) const
{
    if (row != kCommandRow)
        return row > kCommandRow && row <= kCurrentLimiterRow ? kRowTexts[row - 1] : "";
    const qvx_drive::CommandConfiguration* configuration =
        m_edited ? m_edited->GetControl().GetDriveConfiguration().GetConfiguration(column) : nullptr;
    if (configuration == nullptr)
        return "";
    // The order of the tests matters: a configuration that has a limiter mode and also uses the
    // position loop is named after the limiter.
    if (configuration->GetLimiterMode() != qvx_drive::kProfilerNone)
        return "Command Limiter";
    if (configuration->UsesPositionLoop())
        return "Position Loop";
    return configuration->GetLoopKind() == qvx_drive::kLoopVelocity ? "Velocity Loop" : "Current Loop";
}

std::string CQVXResourceInputs::CommonForm(int input, const std::string& function) const
{
    char text[160];
    // Inputs count from zero but are shown from one, so input 0 gives " Analog Input 1 -- Motor
    // Temperature" with its leading space. Longer text is cut to fit the buffer.
    std::snprintf(text, sizeof text, " %s %d -- %s", m_name.c_str(), input + 1, function.c_str());
    return text;
}

void CQVXResourceInputs::GetInputFunctionText(int input, int configuration, int& row, std::string& text)
{
    text.clear();
    const int analogCount = m_type == kInterfaceInputs ? 0 : AnalogInputCount();
    // The command row is tried first and only for the given configuration, whose number is
    // appended counting from zero, as in "Position Loop 0". Any other configuration value skips
    // this step.
    if (configuration == 0 || configuration == 1) {
        if (Matches(m_rows[kCommandRow][static_cast<std::size_t>(configuration)], input, analogCount)) {
            row = kCommandRow;
            char number[16];
            std::snprintf(number, sizeof number, " %d", configuration);
            text = CommonForm(input, FunctionText(kCommandRow, configuration)) + number;
            return;
        }
    }
    // The first matching row wins, so an input that serves several functions is reported with the
    // lowest row.
    for (int r = kVelocityFeedbackRow; r <= kCurrentLimiterRow; ++r) {
        for (int column = 0; column < 2; ++column) {
            if (Matches(m_rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)], input, analogCount)) {
                row = r;
                text = CommonForm(input, FunctionText(r, column));
                return;
            }
        }
    }
    row = kNoFunction;
}

// Returns true only for a valid input that no function uses. An assigned input gives false and
// empty text; its function comes from GetInputFunctionText.
bool CQVXResourceInputs::FindInputFunction(int input, std::string& text)
{
    text.clear();
    const int analogCount = m_type == kInterfaceInputs ? 0 : AnalogInputCount();
    for (const auto& columns : m_rows) {
        for (const qvx_drive::ControlSource* source : columns) {
            if (Matches(source, input, analogCount))
                return false;
        }
    }
    if (input < 0 || input >= m_count)
        return false;
    text = CommonForm(input, "Unassigned");
    return true;
}
