/*
 * Moves the drive's network settings between the parameter transfer and two records, one with the
 * drive's values and one with the edits. A write sends the fields in which the two differ,
 * protocol first, and takes each address, baud rate or IP address back into both records. The
 * network kind decides which codes are used: kinds 3 to 7 have a node id and an IP address, the
 * others an address and a baud rate. With immediate set each value is written on its own,
 * otherwise the class is written once at the end.
 */
#include "app/model/transfer/NetworkTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/NetworkSettings.h"
#include "app/model/ParameterCodes.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace network_transfer {

constexpr int kDependencies[] = {9};
constexpr int kNetworkClass = 0x46;
constexpr int kSelectedProtocol = 0x240030;
constexpr int kNodeId = 0x460005;
constexpr int kIpAddress = 0x460002;

// Address and baud-rate codes of the serial family: the serial firmware
// (kind 0) and the others.
constexpr int kSerialAddress = 2;
constexpr int kSerialBaud = 3;
using codes::kCanAddress;
using codes::kCanBaud;

// The position in this array is the drive's code for the rate, so the order must stay: code 4
// stands for 115200.
constexpr std::array<int32_t, 8> kSerialRates = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};

// The protocol value of a network kind of a protocol-selectable firmware:
// {kind, value}.
struct ProtocolRow {
    int32_t kind;
    int32_t value;
};
// ReadIntoModel spells out the reverse of this table by hand, with value 0 leaving the kind at 4,
// so a new row needs a matching branch there.
constexpr std::array<ProtocolRow, 3> kProtocols = {{{3, 1}, {4, 0}, {7, 2}}};

constexpr int32_t kSerialFirmware = 0;
constexpr int32_t kCanFirmware = 1;
constexpr int32_t kProtocolSelectableFirmware = 4;

// Kinds 5 and 6 count as network kinds although kProtocols has no row for them, so an immediate
// write that changes the kind to 5 returns false.
bool IsNetworkFamily(int32_t kind)
{
    return kind >= 3 && kind <= 7;
}

}  // namespace network_transfer
}  // namespace

// The two record pointers lead into the models and are not owned, so both models must outlive this
// object.
NetworkTransfer::NetworkTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetNetwork().GetNetwork()),
      m_edited(&editedModel_->GetNetwork().GetNetwork())
{
}

int NetworkTransfer::GetDependencies(const int** classes)
{
    if (classes)
        *classes = network_transfer::kDependencies;
    return static_cast<int>(std::size(network_transfer::kDependencies));
}

int32_t NetworkTransfer::BaudToCode(int32_t networkKind, int32_t rate)
{
    if (networkKind == network_transfer::kSerialFirmware) {
        for (std::size_t i = 0; i < network_transfer::kSerialRates.size(); ++i) {
            // The match must be exact: 115200 gives 4, while 100000 matches nothing and ends at 0,
            // the same code as 9600.
            if (network_transfer::kSerialRates[i] == rate)
                return static_cast<int32_t>(i);
        }
        return 0;
    }
    // The integer division drops a remainder: 500000 becomes 500, but 83333 becomes 83.
    if (networkKind == network_transfer::kCanFirmware)
        return rate / 1000;
    return 0;
}

int32_t NetworkTransfer::CodeToBaud(int32_t networkKind, int32_t code)
{
    // Both ends of the index are checked before the array is read, so code -1 or 8 gives 0.
    if (networkKind == network_transfer::kSerialFirmware)
        return code >= 0 && code < static_cast<int32_t>(network_transfer::kSerialRates.size())
                   ? network_transfer::kSerialRates[static_cast<std::size_t>(code)]
                   : 0;
    // Multiplying as double keeps a large code from overflowing a 32-bit integer before the
    // conversion.
    if (networkKind == network_transfer::kCanFirmware)
        return ToParameterInt(static_cast<double>(code) * 1000.0);
    return 0;
}

bool NetworkTransfer::WriteValue(int code, int32_t value, void (NetworkSettings::*set)(int32_t), bool immediate,
                                 bool verified, bool baud)
{
    const int32_t firmwareKind = driveModel->GetControlBoard().GetFirmware().GetNetworkKind();
    paramTransfer->SetParameterValueInt(code, baud ? BaudToCode(firmwareKind, value) : value);
    bool ok = true;
    if (immediate)
        ok = paramTransfer->WriteParameterToDrive(code, verified);
    int readBack = 0;
    // Both records take what the parameter transfer now holds, so they agree on this field
    // afterwards. A serial rate of 100000 goes out as code 0, and if 0 is read back both records
    // show 9600. A failed get leaves both untouched.
    if (paramTransfer->GetParameterValueInt(code, readBack)) {
        const int32_t stored = baud ? CodeToBaud(firmwareKind, readBack) : readBack;
        (m_drive->*set)(stored);
        (m_edited->*set)(stored);
    }
    return ok;
}

bool NetworkTransfer::WriteToDrive(bool immediate, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    bool ok = true;
    selectEdited = 1;

    // The protocol code belongs to class 0x24, outside the class 0x46 written at the end, so it is
    // written here even when immediate is false.
    if (m_drive->GetKind() != m_edited->GetKind()) {
        const network_transfer::ProtocolRow* protocol = nullptr;
        for (const network_transfer::ProtocolRow& row : network_transfer::kProtocols) {
            if (row.kind == m_edited->GetKind())
                protocol = &row;
        }
        if (!protocol) {
            // A kind no protocol value stands for: nothing to send.
            ok = false;
        } else {
            if (paramTransfer->SetParameterValueInt(network_transfer::kSelectedProtocol, protocol->value))
                ok = paramTransfer->WriteParameterToDrive(network_transfer::kSelectedProtocol, verified);
            m_drive->SetKind(m_edited->GetKind());
        }
    }

    if (!network_transfer::IsNetworkFamily(m_edited->GetKind())) {
        const bool serial = m_edited->GetKind() == network_transfer::kSerialFirmware;
        const int addressCode = serial ? network_transfer::kSerialAddress : network_transfer::kCanAddress;
        const int baudCode = serial ? network_transfer::kSerialBaud : network_transfer::kCanBaud;
        // The call stands left of && here and below, so a field is still written after an earlier
        // one has failed.
        if (m_drive->GetAddress() != m_edited->GetAddress())
            ok = WriteValue(addressCode, m_edited->GetAddress(), &NetworkSettings::SetAddress, immediate, verified,
                            false) &&
                 ok;
        if (m_drive->GetBaudRate() != m_edited->GetBaudRate())
            ok = WriteValue(baudCode, m_edited->GetBaudRate(), &NetworkSettings::SetBaudRate, immediate, verified,
                            true) &&
                 ok;
    } else {
        if (m_drive->GetAddress() != m_edited->GetAddress())
            ok = WriteValue(network_transfer::kNodeId, m_edited->GetAddress(), &NetworkSettings::SetAddress, immediate,
                            verified, false) &&
                 ok;
        if (m_drive->GetIpAddress() != m_edited->GetIpAddress())
            ok = WriteValue(network_transfer::kIpAddress, m_edited->GetIpAddress(), &NetworkSettings::SetIpAddress,
                            immediate, verified, false) &&
                 ok;
    }

    if (immediate)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(network_transfer::kNetworkClass), verified);
}

bool NetworkTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    NetworkSettings& record = model.GetNetwork().GetNetwork();
    const int32_t firmwareKind = model.GetControlBoard().GetFirmware().GetNetworkKind();
    int32_t kind = firmwareKind;
    int value = 0;
    // For firmware kind 4 the protocol decides: value 1 gives kind 3, value 2 gives kind 7, and
    // another value or a failed get leaves 4.
    if (firmwareKind == network_transfer::kProtocolSelectableFirmware) {
        const bool reported = paramTransfer->GetParameterValueInt(network_transfer::kSelectedProtocol, value);
        record.SetProtocolSelectable(reported);
        if (reported && value == 1)
            kind = 3;
        else if (reported && value == 2)
            kind = 7;
    }
    record.SetKind(kind);
    if (!network_transfer::IsNetworkFamily(kind)) {
        const bool serial = kind == network_transfer::kSerialFirmware;
        // A failed get leaves the record's former value in place, here and for the fields below.
        if (paramTransfer->GetParameterValueInt(
                serial ? network_transfer::kSerialAddress : network_transfer::kCanAddress, value))
            record.SetAddress(value);
        if (paramTransfer->GetParameterValueInt(serial ? network_transfer::kSerialBaud : network_transfer::kCanBaud,
                                                value))
            record.SetBaudRate(CodeToBaud(driveModel->GetControlBoard().GetFirmware().GetNetworkKind(), value));
    } else {
        if (paramTransfer->GetParameterValueInt(network_transfer::kIpAddress, value))
            record.SetIpAddress(value);
        if (paramTransfer->GetParameterValueInt(network_transfer::kNodeId, value))
            record.SetAddress(value);
    }
    return !m_drive->Equals(*m_edited);
}

bool NetworkTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(network_transfer::kNetworkClass), verified);
}

void NetworkTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
