/*
 * Holds the program-wide connection tables: fixed choice lists, and the changeable channel
 * descriptors, channel editors and last USB device text. Each is made on its first request and
 * shared by reference. Channels and editors use the same slot numbers, which
 * DeleteConnectionTables relies on to take them down in pairs.
 */
#include "app/framework/texts/ConnectionTexts.h"

const EnumTable<ConnectInterfaceEntryCount>& ConnectInterfaceEntries()
{
    // The values are channel slots, so a chosen entry's value, not its position in the list,
    // selects the channel.
    static const EnumTable<ConnectInterfaceEntryCount> table{{
        {qvx_host::kChannelRS232, "RS232"},
        {qvx_host::kChannelRS485, "RS485"},
        {qvx_host::kChannelUSB, "USB"},
        {qvx_host::kChannelEthernet, "Ethernet"},
    }};
    return table;
}

qvx_host::ChannelTable& ConnectChannels()
{
    static qvx_host::ChannelTable channels;
    return channels;
}

ChannelEditorSlots& ConnectChannelEditors()
{
    static ChannelEditorSlots editors;
    return editors;
}

void DeleteConnectionTables()
{
    ChannelEditorSlots& editors = ConnectChannelEditors();
    qvx_host::ChannelTable& channels = ConnectChannels();
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot) {
        // The editor goes before the channel of its slot, so the channel still exists while the
        // editor is destroyed.
        editors[static_cast<size_t>(slot)].reset();
        channels.Delete(slot);
    }
}

std::string& LastUsbDeviceText()
{
    static std::string text;
    return text;
}

const EnumTable<SerialBaudRateEntryCount>& SerialBaudRateEntries()
{
    // MakeBaudRateIndexMap keys on these texts, so each must stay unique; moving an entry changes
    // the index it yields.
    static const EnumTable<SerialBaudRateEntryCount> table{{
        {9600, "9600"},
        {19200, "19200"},
        {38400, "38400"},
        {57600, "57600"},
        {115200, "115200"},
        {230400, "230400"},
        {460800, "460800"},
        {921600, "921600"},
    }};
    return table;
}

const EnumTable<CanBitRateEntryCount>& CanBitRateEntries()
{
    // 83000, not 83333: the value the drive and the adapters are told.
    static const EnumTable<CanBitRateEntryCount> table{{
        {50000, "50"},
        {60000, "60"},
        {83000, "83"},
        {100000, "100"},
        {125000, "125"},
        {250000, "250"},
        {500000, "500"},
        {1000000, "1000"},
    }};
    return table;
}

const EnumTable<CanChannelNumberEntryCount>& CanChannelNumberEntries()
{
    static const EnumTable<CanChannelNumberEntryCount> table{{
        {0, "0"},
        {1, "1"},
    }};
    return table;
}

const EnumTable<CanOpenModeEntryCount>& CanOpenModeEntries()
{
    // The texts show the codes in decimal except the last, where 255 appears as FF. Codes 2 and 5
    // have no entry, so a mode is found by its value.
    static const EnumTable<CanOpenModeEntryCount> table{{
        {158, "Config 0 (158)"},
        {222, "Config 1 (222)"},
        {1, "Profile Position (1)"},
        {3, "Profile Velocity (3)"},
        {4, "Profile Torque (4)"},
        {6, "Homing (6)"},
        {7, "PVT (7)"},
        {8, "Cyclic Position (8)"},
        {9, "Cyclic Velocity (9)"},
        {10, "Cyclic Torque (10)"},
        {255, "None (FF)"},
    }};
    return table;
}
