#pragma once

// The vocabularies of the connection and fieldbus pages: the connect
// dialog's interfaces, the program's channel descriptors and channel editors,
// the profile names under which the last connection is remembered, serial
// baud rates, CAN bit rates and channel numbers, the CANopen operating modes
// and the firmware download dialog's compatibility words.

#include <array>
#include <memory>
#include <string>

#include "app/framework/texts/EnumTable.h"
#include "app/model/host/ChannelScan.h"
#include "app/model/host/ChannelTable.h"

// Interfaces of the connect dialog; the value is the channel slot (the
// qvx_host channel kind).
inline constexpr int ConnectInterfaceEntryCount = 4;
const EnumTable<ConnectInterfaceEntryCount>& ConnectInterfaceEntries();

// Added to the connect dialog's interfaces, with item data 3, when CAN is offered.
inline constexpr char ConnectCanInterfaceText[] = "CAN";

// The program's channel descriptors, one per slot in kind order, made with
// their defaults the first time they are asked for and owned by the program
// (not by the connect dialog) until DeleteConnectionTables.
qvx_host::ChannelTable& ConnectChannels();

// The program's channel editors, one per slot in the same order; the channel
// editors fill them at program start, until then every slot is null.
inline constexpr int ConnectChannelSlotCount = qvx_host::kChannelKindCount;
using ChannelEditorSlots = std::array<std::unique_ptr<QVXDataEditor>, ConnectChannelSlotCount>;
ChannelEditorSlots& ConnectChannelEditors();

// Deletes the editors and the channels slot by slot; an empty slot is
// skipped. Every slot is empty afterwards. The main frame calls it once, when
// it is destroyed.
void DeleteConnectionTables();

// The "USB Device" value remembered when the connect dialog was last
// confirmed with the USB interface; empty at start.
std::string& LastUsbDeviceText();

// Profile section and value names of the last connection.
inline constexpr char ConnectProfileSection[] = "Connect To Drive";
inline constexpr char ProfileKeyDriveAddress[] = "Drive Address";
inline constexpr char ProfileKeyNetwork[] = "Network";
inline constexpr char ProfileKeySerialPort[] = "Serial Port";
inline constexpr char ProfileKeyBaudRate[] = "Baud Rate";
inline constexpr char ProfileKeyUsbDevice[] = "USB Device";
inline constexpr char ProfileKeyAddress[] = "Address";
inline constexpr char ProfileKeyPort[] = "Port";
inline constexpr char ProfileKeyNumber[] = "Number";

// Serial baud rates in bit/s; the text is the number.
inline constexpr int SerialBaudRateEntryCount = 8;
const EnumTable<SerialBaudRateEntryCount>& SerialBaudRateEntries();

// CAN bit rates in bit/s, texts in kbit/s; the CAN channel's default is the
// last entry.
inline constexpr int CanBitRateEntryCount = 8;
const EnumTable<CanBitRateEntryCount>& CanBitRateEntries();

// Channel numbers of the CAN adapter.
inline constexpr int CanChannelNumberEntryCount = 2;
const EnumTable<CanChannelNumberEntryCount>& CanChannelNumberEntries();

// CANopen operating modes; each text carries its mode code, the value.
inline constexpr int CanOpenModeEntryCount = 11;
const EnumTable<CanOpenModeEntryCount>& CanOpenModeEntries();

// How the firmware download dialog classifies a firmware file.
inline constexpr char FirmwareUnavailableText[] = "Unavailable";
inline constexpr char FirmwareUndefinedText[] = "Undefined";
inline constexpr char FirmwareRecommendedText[] = "Recommended";
inline constexpr char FirmwareOtherCompatibleText[] = "Other Compatible";
inline constexpr char FirmwareNotFoundText[] = "Not Found";

// The connection-text formats of the channel descriptors are the
// descriptors' own (qvx_host::ChannelFormatIndex, ChannelFormatNode,
// ChannelFormatSynqNet, ChannelFormatAddress in ChannelScan.h).
using qvx_host::ChannelFormatAddress;
using qvx_host::ChannelFormatIndex;
using qvx_host::ChannelFormatNode;
using qvx_host::ChannelFormatSynqNet;
