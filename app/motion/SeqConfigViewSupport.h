/*
 * Gathers what the sequence editing view and its step list have in common, so that both use the
 * same message texts, image numbers and tests on steps. The palette tables hold plain data: each
 * leaf names its group, a step kind and, where needed, an entry within a further choice. The
 * inline helpers look up services at each call and keep nothing, so their results follow whatever
 * service is present at that moment. ShowStepEditor uses IsMoveStep to choose between the index
 * pane and an action pane, and PlaceOf to position either one.
 */
#pragma once

// What the files of SeqConfigView.h share: its messages, constants and helpers.

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/ControlSignal.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/PDIO.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/SequenceArea.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/MotionViewServices.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditors.h"
#include "app/motion/StepEditPanes.h"
#include "app/motion/StepTypeNames.h"
#include "app/resources/PdoMappingResources.h"
#include "app/resources/SeqConfigResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/VirtualKeys.h"

using namespace kv_resources;

namespace seq_config_view {

constexpr const char* kProgramFailed = "Could not save sequences.";
constexpr const char* kStorageFailed = "Could not save display-only data.\nNote: Sequences will execute!";
// DeleteSelectedStep also shows this when the only step left in a referenced sequence would go,
// because that would empty the sequence. It tests this case before it looks for references to the
// step itself.
constexpr const char* kClearRefused = "Cannot clear this sequence, which is referenced\nby a Start, Wait or Test.";
constexpr const char* kDeleteRefused = "Cannot delete this step, which is referenced\nby a Jump, Start, Wait or Test.";

// The list's images: an ordinary step, an invalid one, one carrying a
// breakpoint.
constexpr int kImageStep = 0;
constexpr int kImageInvalid = 1;
constexpr int kImageBreakpoint = 2;
constexpr int kImageExecuting = 3;

constexpr const char* kBothBreakpoints = "Both breakpoints are in use.";
constexpr const char* kRunFailed = "Could not run sequence.";
constexpr const char* kStartFailed = "Could not start sequence.";
constexpr const char* kApplyWhileExecuting = "Cannot apply changes while the Motion Engine is executing.";
constexpr const char* kApplyWhileFaulted = "Cannot apply changes while the Motion Engine is faulted.";

// Null when there are no panel services or they hold no commander, so callers have to test the
// result, as DeleteSelectedStep does before it refreshes breakpoints.
inline qvx_drive::MotionEngineCommander* Engine()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetMotionEngineCommander() : nullptr;
}

// The engine's current step: the step word's second byte.
inline int CurrentStep(const qvx_drive::MotionEngineSettings& settings)
{
    // The shift binds tighter than the mask: a value of 0x0312 becomes 0x03, which is step 3. The
    // mask drops everything above the second byte.
    return settings.GetEngineValue1() >> 8 & 0xFF;
}

constexpr int kGroupCategory[] = {0, 1, 2, 1, 1};

// The transfers the I/O tree reads: the control board, its firmware and the
// digital inputs' and outputs' functions; their devices are in the shared list.
constexpr int kControlBoardClass = 8;
constexpr int kControlBoardFirmwareClass = 9;
constexpr int kPDIOClass = 28;
constexpr int kSharedList = 2;
// A drive event a probe device takes so that it claims its point's signal.
constexpr int32_t kClaimingEvent = 39;

struct PaletteGroup {
    const char* text;
    int index;
};
// Several leaves can share a kind, so the kind alone does not identify one: {3, 16, 0, 3} and {3,
// 16, 0, 0} differ only in their entry. Leaves with selector -1 have no further choice and carry
// entry 0.
struct PaletteLeaf {
    int group;
    int kind;
    int selector;  // -1: the step-type name; 0 bit sources, 1 Set/Clear targets
    int entry;
};

// The index is not the position in this array: "If/Then" stands at position 2 but has index 3, and
// "Set/Clear" comes last with index 2.
constexpr PaletteGroup kGroups[] = {{"Motion", 0}, {"Sequence", 1}, {"If/Then", 3}, {"Wait For", 4}, {"Set/Clear", 2}};
constexpr PaletteLeaf kLeaves[] = {
    {0, 1, -1, 0},  {0, 2, -1, 0},  {1, 6, -1, 0}, {1, 7, -1, 0}, {1, 9, -1, 0}, {1, 10, -1, 0},
    {3, 16, 0, 3},  {3, 16, 0, 0},  {3, 16, 1, 1}, {4, 12, 0, 3}, {4, 12, 0, 0}, {4, 12, 0, 2},
    {4, 14, -1, 0}, {4, 13, -1, 0}, {2, 24, 1, 0}, {2, 24, 1, 1},
};

inline UINT EnsureTemplate()
{
    EnsureSeqConfigResources();
    return IDD_SEQ_CONFIG;
}

// Prefers the context of the view services and falls back to the application's own, so the result
// is never null and can go straight into the index pane's constructor.
inline kv_ii::IMoveEditorContext* MoveContext()
{
    IMotionViewServices* services = GetMotionViewServices();
    kv_ii::IMoveEditorContext* context = services != nullptr ? services->GetMoveEditorContext() : nullptr;
    return context != nullptr ? context : &kv_ii::GetApplicationMoveEditorContext();
}

// Guards the static_casts to MoveStep in ShowStepEditor and ShownMove, so loosening this test
// would make those casts invalid. Null is accepted and gives false.
inline bool IsMoveStep(const qvx_drive::Step* step)
{
    return step != nullptr && step->GetCategory() == qvx_drive::kMotionCategory &&
           step->GetMotionKind() == qvx_drive::kMoveKind;
}

inline CRect PlaceOf(CWnd& view, int id)
{
    CRect place;
    if (CWnd* placeholder = view.GetDlgItem(id)) {
        // The window rectangle comes in screen coordinates, while a child pane is moved in its
        // parent's client coordinates, hence the conversion that follows.
        placeholder->GetWindowRect(&place);
        view.ScreenToClient(&place);
    }
    return place;
}

}  // namespace seq_config_view
