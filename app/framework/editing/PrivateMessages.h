#pragma once

// The program's private window messages, one set for every source file.

#include "platform/ui/UiDefs.h"

// A feedback pane chose an encoder type (wParam: the type code).
constexpr UINT WM_FEEDBACK_TYPE_CHANGED = WM_APP + 1;
// A motor pane changed a length unit.
constexpr UINT WM_LENGTH_UNIT_CHANGED = WM_APP + 2;
// Index synchronisation available or not (wParam 1 = yes).
constexpr UINT WM_INDEX_SYNC_AVAILABLE = WM_APP + 3;
// The encoder takes part in commutation or not (wParam 1 = yes).
constexpr UINT WM_ENCODER_USAGE_CHANGED = WM_APP + 4;
// Show the editor's notice at a control.
constexpr UINT WM_SHOW_NOTICE = WM_APP + 7;
// A channel pane changed an address, a rate or an IP address.
constexpr UINT WM_CHANNEL_SETTING_CHANGED = WM_APP + 8;
// A child pane of a set-up view changed what the view may enable (posted, no
// parameters): the view enables its listed controls again and refreshes its
// enables and child panes.
constexpr UINT WM_REFRESH_ENABLES = WM_APP + 8;
// An editor's change (wParam 1) or a view's apply state (wParam 0 blocks).
constexpr UINT WM_DATA_CHANGED = WM_APP + 9;
// A masked edit's error shown or cleared.
constexpr UINT WM_INPUT_ERROR_STATE = WM_APP + 10;
// The drive was connected (wParam 1) or went away (wParam 0); the main frame
// sends it to every open view.
constexpr UINT WM_CONNECTION_CHANGED = WM_APP + 11;

static_assert(WM_DATA_CHANGED == 0x8009);
