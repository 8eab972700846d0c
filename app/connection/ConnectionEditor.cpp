/*
 * Edits the network record of the edited model through numbered fields. Open binds the record;
 * until then, or without a model, the kind is -1 and the integer and rate accessors answer false.
 * The record's network kind drives the rest: it selects the table row for name, label and address
 * bound, decides which fields accept input, and picks the rate list and its units. Setters change
 * only the record in memory; Apply writes the transfer to the drive and Cancel reverts it.
 */
#include "app/connection/ConnectionEditor.h"

#include <cstdio>
#include <iterator>

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/DriveModel.h"
#include "app/model/NetworkSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {

struct KindRow {
    const char* name;
    const char* addressLabel;
    // 0 means that no address is accepted, since SetInt demands at least 1.
    int maximumAddress;
};

// By network kind: 0 RS-485, 1 CANopen, 2 none, 3 Ethernet, 4 Ethernet
// Powerlink, 5 CAN Hybrid, 6 EtherCAT, 7 Modbus.
constexpr KindRow kKinds[] = {
    {"RS-485", "Drive Address", 63},
    {"CANopen", "Node ID", 127},
    {"", "", 0},
    {"Ethernet", "Drive Address", 255},
    {"Ethernet Powerlink", "Node ID", 255},
    {"CAN Hybrid", "", 0},
    {"EtherCAT", "Station Alias", 255},
    {"Modbus", "Drive Address", 0},
};
// Taken from the table, so the range check in RowOf follows when a row is added.
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

// Null for a kind outside the table, including the -1 of an unbound editor; callers turn that into
// an empty text or 0.
const KindRow* RowOf(int kind)
{
    return kind >= 0 && kind < kKindCount ? &kKinds[kind] : nullptr;
}

// These are row positions in kKinds and must change together with its order.
constexpr int kSerialKind = 0;
constexpr int kCanKind = 1;
constexpr int kEthernetKind = 3;
constexpr int kPowerlinkKind = 4;
constexpr int kHybridKind = 5;
constexpr int kModbusKind = 7;

}  // namespace

ConnectionEditor::ConnectionEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager)
    : TransferEditor(adapter, manager)
{
}

std::string ConnectionEditor::KindName(int kind)
{
    const KindRow* row = RowOf(kind);
    return row != nullptr ? row->name : "";
}

std::string ConnectionEditor::AddressLabel(int kind)
{
    const KindRow* row = RowOf(kind);
    return row != nullptr ? row->addressLabel : "";
}

int ConnectionEditor::MaximumAddress(int kind)
{
    const KindRow* row = RowOf(kind);
    return row != nullptr ? row->maximumAddress : 0;
}

bool ConnectionEditor::Open()
{
    EnsureTransfers({kTransferClass});
    // The record belongs to the model, so this pointer is valid only as long as the model keeps
    // it. A missing model is no failure here: Open still answers true.
    m_record = editedModel != nullptr ? &editedModel->GetNetwork().GetNetwork() : nullptr;
    return true;
}

bool ConnectionEditor::Apply()
{
    return WriteTransfers({kTransferClass}, true, false);
}

void ConnectionEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

int ConnectionEditor::GetTransferId(int)
{
    return kTransferClass;
}

int ConnectionEditor::GetKind() const
{
    return m_record != nullptr ? m_record->GetKind() : -1;
}

bool ConnectionEditor::IsFieldbusKind()
{
    const int kind = GetKind();
    // Tested by exclusion, so the -1 of an unbound editor also answers true.
    return !(kind >= 3 && kind <= 7);
}

bool ConnectionEditor::IsFieldEnabled(int field)
{
    const int kind = GetKind();
    // RS-485 and CANopen edit address and rate, Ethernet and Modbus only the IP address, Powerlink
    // both addresses, EtherCAT only its station alias and CAN Hybrid none of these.
    switch (field) {
    case kKindField:
        return true;
    case kAddressField:
        return kind != kEthernetKind && kind != kHybridKind && kind != kModbusKind;
    case kIpAddressField:
        return kind == kEthernetKind || kind == kPowerlinkKind || kind == kModbusKind;
    case kRateField:
        return kind >= 0 && kind <= 2;
    default:
        return false;
    }
}

bool ConnectionEditor::GetFieldLabel(int field, std::string& text)
{
    // Cleared first, so a field without a label of its own leaves an empty text along with false.
    text.clear();
    if (field == kKindField) {
        text = KindName(GetKind());
        return true;
    }
    if (field == kAddressField) {
        text = AddressLabel(GetKind());
        return true;
    }
    return false;
}

bool ConnectionEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (field == kRateField) {
        if (GetKind() == kSerialKind) {
            text = "baud";
        } else if (GetKind() == kCanKind) {
            text = "kbits/s";
        }
    }
    // True also for fields without units; the text is then empty.
    return true;
}

bool ConnectionEditor::GetInt(int field, int& value)
{
    if (m_record == nullptr) {
        return false;
    }
    if (field == kAddressField) {
        value = m_record->GetAddress();
        return true;
    }
    if (field == kIpAddressField) {
        // For Powerlink the shown address is computed, not read: node 5 gives 0xC0A86400 | 5 =
        // 0xC0A86405, that is 192.168.100.5. The mask keeps a larger number from altering the
        // subnet bytes.
        if (m_record->GetKind() == kPowerlinkKind) {
            // The node id is the last byte of the address; only the low byte
            // of the address can sit there.
            value = static_cast<int>(kPowerlinkSubnet | (static_cast<unsigned>(m_record->GetAddress()) & 0xFFu));
        } else {
            value = m_record->GetIpAddress();
        }
        return true;
    }
    return false;
}

bool ConnectionEditor::SetInt(int field, int value)
{
    if (m_record == nullptr || !IsFieldEnabled(field)) {
        return false;
    }
    if (field == kAddressField) {
        const int kind = m_record->GetKind();
        const int maximum = MaximumAddress(kind);
        // For RS-485 the range is 1 to 63: 64 leaves the record unchanged and sets the error
        // "Drive Address must be between 1 and 63".
        if (value < 1 || value > maximum) {
            char text[160];
            std::snprintf(text, sizeof text, "%s must be between 1 and %d", AddressLabel(kind).c_str(), maximum);
            SetError(text);
            return false;
        }
        m_record->SetAddress(value);
        return true;
    }
    if (field == kIpAddressField) {
        m_record->SetIpAddress(value);
        return true;
    }
    return false;
}

bool ConnectionEditor::GetEnum(int field, int& value)
{
    if (m_record == nullptr || field != kRateField) {
        return false;
    }
    // Reading works for every kind, while SetEnum also requires the field to be enabled.
    value = m_record->GetBaudRate();
    return true;
}

bool ConnectionEditor::SetEnum(int field, int value)
{
    if (m_record == nullptr || field != kRateField || !IsFieldEnabled(field)) {
        return false;
    }
    m_record->SetBaudRate(value);
    return true;
}

bool ConnectionEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    // Kinds other than RS-485 and CANopen get an empty list, which still counts as success.
    if (field == kRateField) {
        if (GetKind() == kSerialKind) {
            AppendEnumEntries(SerialBaudRateEntries(), entries);
        } else if (GetKind() == kCanKind) {
            AppendEnumEntries(CanBitRateEntries(), entries);
        }
    }
    return true;
}
