/*
 * Installs the port listing and the mode query, then walks the channel slots, makes the missing
 * editors and binds each to its descriptor. The channel table is refilled before the loop because
 * the editors take their descriptors from it. Calling it again replaces both callbacks but leaves
 * filled slots alone.
 */
#include "app/connection/ChannelEditorRegistration.h"

#include <memory>
#include <utility>

#include "app/connection/CANChannelEditor.h"
#include "app/connection/EthernetChannelEditor.h"
#include "app/connection/RS232ChannelEditor.h"
#include "app/connection/RS485ChannelEditor.h"
#include "app/connection/SynqNetChannelEditor.h"
#include "app/connection/USBChannelEditor.h"
#include "app/framework/texts/ConnectionTexts.h"

namespace {

std::unique_ptr<ChannelEditor> MakeEditor(int kind)
{
    switch (kind) {
    case qvx_host::kChannelRS232:
        return std::make_unique<RS232ChannelEditor>();
    case qvx_host::kChannelRS485:
        return std::make_unique<RS485ChannelEditor>();
    case qvx_host::kChannelUSB:
        return std::make_unique<USBChannelEditor>();
    case qvx_host::kChannelCAN:
        return std::make_unique<CANChannelEditor>();
    case qvx_host::kChannelSynqNet:
        return std::make_unique<SynqNetChannelEditor>();
    case qvx_host::kChannelEthernet:
        return std::make_unique<EthernetChannelEditor>();
    default:
        return nullptr;
    }
}

}  // namespace

void RegisterChannelEditors(ChannelEditor::PortProbe probe, ChannelEditor::ModeQuery engineeringMode)
{
    ChannelEditor::SetPortProbe(std::move(probe));
    ChannelEditor::SetEngineeringModeQuery(std::move(engineeringMode));
    // The main frame deletes the tables when it closes; a program started
    // again in the same process gets its descriptors back before its
    // editors are bound to them.
    ConnectChannels().FillEmpty();
    ChannelEditorSlots& slots = ConnectChannelEditors();
    for (int slot = 0; slot < ConnectChannelSlotCount; ++slot) {
        auto& editor = slots[static_cast<size_t>(slot)];
        if (editor)
            continue;
        // The slot index is passed as the channel kind, so the slot order has to match the
        // qvx_host channel constants; an index without a case yields null and its slot stays
        // empty.
        std::unique_ptr<ChannelEditor> made = MakeEditor(slot);
        if (!made)
            continue;
        // Bound before it is stored, so an editor placed in a slot here already has its channel
        // assigned.
        made->SetChannel(ConnectChannels().Get(slot));
        editor = std::move(made);
    }
}
