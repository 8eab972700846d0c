#pragma once

// Fills the program's channel-editor slots at start-up: one editor of each
// kind, bound to the program's channel descriptor of the same slot, with the
// application's port listing and engineering-mode question. A slot that
// already holds an editor keeps it.

#include "app/connection/ChannelEditor.h"

void RegisterChannelEditors(ChannelEditor::PortProbe probe, ChannelEditor::ModeQuery engineeringMode);
