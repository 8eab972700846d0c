#pragma once
// When the main frame's menu items and toolbar buttons are enabled and
// checked, as one table: each row names the conditions that must all hold for
// the item to be enabled, and those that must all hold for it to be checked.
// The frame answers each condition; only the conditions a row names are
// asked, so a rule reads the drive only when it needs to.

#include <cstdint>
#include <functional>
#include <span>

#include "platform/ui/UiDefs.h"

namespace frame_rules {

enum Condition : uint32_t {
    Connected = 1u << 0,
    ProjectReady = 1u << 1,
    ActiveProject = 1u << 2,
    ProjectModified = 1u << 3,
    DriveControlAllowed = 1u << 4,
    EnableAvailable = 1u << 5,
    DisableAvailable = 1u << 6,
    DriveEnabled = 1u << 7,
    MotionAvailable = 1u << 8,
    StopAvailable = 1u << 9,
    ConfigurationSwitchAllowed = 1u << 10,
    GainSwitchAllowed = 1u << 11,
    CommandSourceIsZero = 1u << 12,  // the active drive mode's command source control
    ModelAllowsGainSwitching = 1u << 13,
    ExclusiveAccess = 1u << 14,
    AutoApplyUnlocked = 1u << 15,
    AnyDocumentOpen = 1u << 16,
    MotionEngineStopped = 1u << 17,
    AutoApplyOn = 1u << 18,
    MultipleViews = 1u << 19,
    ItemShown = 1u << 20,  // the pane or bar of the item is visible
    IsCurrentTheme = 1u << 21,
    ApplyPending = 1u << 22,  // some open form view has changes to apply
};

struct UpdateRule {
    UINT first = 0;
    UINT last = 0;
    uint32_t enableWhen = 0;  // all of these; 0: always enabled
    bool setsCheck = false;
    uint32_t checkWhen = 0;  // all of these
};

struct ItemState {
    bool enabled = false;
    bool checked = false;
};

std::span<const UpdateRule> UpdateRules();
// The rule of a command id, or null when the frame has none for it.
const UpdateRule* FindUpdateRule(UINT id);
// Evaluates a rule; `holds` answers one condition at a time.
ItemState Evaluate(const UpdateRule& rule, const std::function<bool(Condition)>& holds);

}  // namespace frame_rules
