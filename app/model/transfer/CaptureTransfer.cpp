/*
 * Treats the three capture inputs as numbered options, where the function number picks both a
 * device in the model and a group of four parameters. Reading builds a HighSpeedCapture from those
 * parameters and writing fills them from one, with the signal's table row supplying the two source
 * words. Filling the parameters sends nothing by itself; WriteBlocks sends the whole block.
 * Captured values take a separate path, a poll that works on the edited model and scales through
 * the signals transfer set by Attach.
 */
#include "app/model/transfer/CaptureTransfer.h"

#include "app/model/ControlSignal.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/MonitoringSection.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SignalSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/SignalsTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"

namespace qvx_drive {

namespace {
namespace capture_transfer {

constexpr int kTransferClass = 6;
constexpr int kSignalsClass = 38;
constexpr int kInputCount = 3;
constexpr int kBlock = 0x404F0000;
constexpr int kCapturedValue = 0x500000;

// The codes of capture input n.
int OptionCode(int n)
{
    // Each input has four consecutive codes, so input 2 uses 0x4F0008 to 0x4F000B.
    return 0x4F0000 + 4 * n;
}
int SettingCode(int n)
{
    return 0x4F0001 + 4 * n;
}
int SourceLowCode(int n)
{
    return 0x4F0002 + 4 * n;
}
int SourceHighCode(int n)
{
    return 0x4F0003 + 4 * n;
}

bool IsInput(int n)
{
    return n >= 0 && n < kInputCount;
}

}  // namespace capture_transfer
}  // namespace

CaptureTransfer::CaptureTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : OptionTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int CaptureTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(capture_transfer::kTransferClass, classes);
}

void CaptureTransfer::Attach(TransferManager& manager)
{
    // The cast gives null when the manager has no signals transfer under that class, and the poll
    // then shows raw counts.
    m_signals = dynamic_cast<SignalsTransfer*>(manager.GetTransfer(capture_transfer::kSignalsClass));
}

// Steps through the inputs 0, 1 and 2. An empty list or kNoFunction starts at 0; after 2 the
// answer is false and the list stays unchanged.
bool CaptureTransfer::NextOption(std::vector<int>& functions)
{
    const int current = functions.empty() ? kNoFunction : functions.front();
    if (current == kNoFunction) {
        functions = {0};
        return true;
    }
    if (current >= 0 && current < capture_transfer::kInputCount - 1) {
        functions = {current + 1};
        return true;
    }
    return false;
}

// The copy is created in the selected model under the index of the source's signal, or 0 without a
// signal, and then takes over the source's contents. The result is null when no device could be
// created.
std::unique_ptr<Device> CaptureTransfer::CloneDevice(const Device& from)
{
    const ControlSignal* signal = from.GetSignal();
    std::unique_ptr<Device> clone =
        CreateDevice(kDeviceHighSpeedCapture, 0, signal != nullptr ? signal->GetIndex() : 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

std::unique_ptr<Device> CaptureTransfer::ReadDevice(std::vector<int>& functions)
{
    const int n = functions.empty() ? kNoFunction : functions.front();
    if (!capture_transfer::IsInput(n))
        return nullptr;
    DriveModel& model = *GetSelectedModel();
    std::unique_ptr<Device> device = CreateDevice(kDeviceHighSpeedCapture, 0, n, model);
    // This pointer only borrows the device; the unique_ptr keeps ownership and deletes it on the
    // early return.
    auto* capture = dynamic_cast<HighSpeedCapture*>(device.get());
    if (capture == nullptr)
        return nullptr;
    int value = 0;
    if (paramTransfer->GetParameterValueInt(capture_transfer::OptionCode(n), value))
        capture->SetCaptureOption(value);
    if (paramTransfer->GetParameterValueInt(capture_transfer::SettingCode(n), value))
        capture->SetCaptureSetting(value);
    // Cleared first, so that a source that cannot be read or is not in the table leaves the input
    // without a signal.
    capture->SetCapturedSignal(nullptr);
    if (paramTransfer->GetParameterValueInt(capture_transfer::SourceLowCode(n), value)) {
        // The first row that names the source; row 0 stands for none.
        for (int row = 0; row < SignalsTransfer::kSignalCount; ++row) {
            if (SignalsTransfer::GetTableRow(row).word1 == value) {
                capture->SetCapturedSignal(model.GetMonitoring().GetSignals().GetEntry(row));
                break;
            }
        }
    }
    return device;
}

bool CaptureTransfer::WriteDevice(Device* device, std::vector<int>& functions)
{
    const int n = functions.empty() ? kNoFunction : functions.front();
    const auto* capture = dynamic_cast<const HighSpeedCapture*>(device);
    if (capture == nullptr || !capture_transfer::IsInput(n))
        return false;
    paramTransfer->SetParameterValueInt(capture_transfer::OptionCode(n), capture->GetCaptureOption());
    paramTransfer->SetParameterValueInt(capture_transfer::SettingCode(n), capture->GetCaptureSetting());
    const SignalEntry* signal = capture->GetCapturedSignal();
    // An input without a signal is written with the words of row 0, the row that stands for none.
    const ScopeSignalRow& row = SignalsTransfer::GetTableRow(signal != nullptr ? signal->signalNumber : 0);
    paramTransfer->SetParameterValueInt(capture_transfer::SourceHighCode(n), row.word2);
    paramTransfer->SetParameterValueInt(capture_transfer::SourceLowCode(n), row.word1);
    return true;
}

// Zeroes the same four parameters that WriteDevice fills, and like it leaves the sending to
// WriteBlocks.
bool CaptureTransfer::ClearOption(std::vector<int>& functions)
{
    const int n = functions.empty() ? kNoFunction : functions.front();
    if (!capture_transfer::IsInput(n))
        return false;
    for (int code : {capture_transfer::OptionCode(n), capture_transfer::SettingCode(n),
                     capture_transfer::SourceHighCode(n), capture_transfer::SourceLowCode(n)})
        paramTransfer->SetParameterValueInt(code, 0);
    return true;
}

bool CaptureTransfer::WriteBlocks()
{
    return paramTransfer->WriteParameterToDrive(capture_transfer::kBlock, false);
}

bool CaptureTransfer::ReadFromDrive(bool)
{
    // The edited model is used whatever the current selection is.
    DeviceLists& devices = editedModel->GetPowerStage().GetDevices();
    for (int n = 0; n < capture_transfer::kInputCount; ++n) {
        auto* capture = dynamic_cast<HighSpeedCapture*>(devices.FindDeviceForFunction(n));
        // An input without a device or a signal is skipped whole, so no value is requested for it
        // either.
        if (capture == nullptr || capture->GetCapturedSignal() == nullptr)
            continue;
        int raw = 0;
        // When the server has no value yet, the last one stays on show and the request below is
        // still made.
        if (paramTransfer->GetParameterValueInt(capture_transfer::kCapturedValue + n, raw)) {
            capture->SetCapturedRawValue(raw);
            const int signal = capture->GetCapturedSignal()->signalNumber;
            capture->SetCapturedValue(m_signals != nullptr ? m_signals->ScaleSignal(signal, raw)
                                                           : static_cast<double>(raw));
        }
        // Asked now, shown by the next poll.
        paramTransfer->ReadParameterFromDrive(capture_transfer::kCapturedValue + n, false);
    }
    return true;
}

}  // namespace qvx_drive
