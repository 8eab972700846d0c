/*
 * Decides from a table whether a command's menu item or button is enabled and checked. A caller
 * finds the row for an id with FindUpdateRule and passes it to Evaluate, whose callback answers
 * single conditions, so this code holds no state and does not touch the frame or the drive itself.
 */
#include "app/shell/FrameUpdateRules.h"

namespace frame_rules {
namespace {

constexpr uint32_t kDriveCommand = DriveControlAllowed | Connected;
constexpr uint32_t kSwitch = DriveControlAllowed | ConfigurationSwitchAllowed | Connected | CommandSourceIsZero;

// The ids of a row are an inclusive range, and the search takes the first row that fits, so an
// overlapping row further down would have no effect.
constexpr UpdateRule kRules[] = {
    {1, 1, ApplyPending},
    {32783, 32783, Connected},
    {57603, 57603, ProjectReady | ActiveProject | ProjectModified},
    {57604, 57604, ProjectReady | ActiveProject},
    {32787, 32787, kDriveCommand},
    {32800, 32800, kDriveCommand},
    {32789, 32789, kDriveCommand},
    {32815, 32815, ProjectReady},
    {32775, 32775, ProjectReady},
    {32818, 32818, ProjectReady},
    {32790, 32790, ActiveProject},
    {32802, 32802, DriveControlAllowed | EnableAvailable | Connected},
    {32803, 32803, DriveControlAllowed | DisableAvailable | Connected},
    {32860, 32860, DriveControlAllowed | DriveEnabled | MotionAvailable},
    {32859, 32859, DriveControlAllowed | DriveEnabled | StopAvailable},
    {32911, 32911, kSwitch},
    {32912, 32912, kSwitch | GainSwitchAllowed | ModelAllowsGainSwitching},
    {32964, 32964, MotionEngineStopped},
    {32915, 32915, Connected | ExclusiveAccess | AutoApplyUnlocked, true, AutoApplyOn},
    {32842, 32842, 0, true, ItemShown},
    {32891, 32892, 0, true, ItemShown},
    {32879, 32879, 0, true, ItemShown},
    {32887, 32887, 0, true, ItemShown},
    {32899, 32899, AnyDocumentOpen},
    {32919, 32928, 0, true, IsCurrentTheme},
    {32942, 32942, 0, true, MultipleViews},
    // The status bar's panes are always enabled.
    {184, 184, 0},
    {269, 269, 0},
    {278, 278, 0},
    {61447, 61447, 0},
    {281, 281, 0},
    {279, 279, 0},
    {134, 134, 0},
    {282, 282, 0},
};

bool AllHold(uint32_t conditions, const std::function<bool(Condition)>& holds)
{
    // Asks from the lowest bit up and stops at the first condition that fails. The mask 17 asks
    // for 1, then 16. Zero asks nothing and holds. The test for zero ends the loop if the top bit
    // is shifted out.
    for (uint32_t bit = 1; bit != 0 && bit <= conditions; bit <<= 1) {
        if ((conditions & bit) && !holds(static_cast<Condition>(bit)))
            return false;
    }
    return true;
}

}  // namespace

std::span<const UpdateRule> UpdateRules()
{
    return kRules;
}

const UpdateRule* FindUpdateRule(UINT id)
{
    for (const UpdateRule& rule : kRules) {
        if (id >= rule.first && id <= rule.last)
            return &rule;
    }
    return nullptr;
}

ItemState Evaluate(const UpdateRule& rule, const std::function<bool(Condition)>& holds)
{
    ItemState state;
    state.enabled = AllHold(rule.enableWhen, holds);
    // A row that sets no check stays unchecked, although its empty mask would hold.
    state.checked = rule.setsCheck && AllHold(rule.checkWhen, holds);
    return state;
}

}  // namespace frame_rules
