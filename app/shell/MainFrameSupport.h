/*
 * Keeps the window's common text, id tables and small helpers in one namespace, so that several
 * sources can include them. The helpers are inline and the tables constexpr, which lets each
 * source have them without clashing definitions at link time. The using-declaration stands outside
 * the namespace, so including this header also brings Condition into the global scope.
 */
#pragma once

// What the main window's files share: its messages, constants and helpers.

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/framework/texts/ProgramObjects.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/NetworkSection.h"
#include "app/model/NetworkSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/commander/DriveCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/MainFrameResources.h"
#include "app/shell/AppSystemBrowserSource.h"
#include "app/shell/HtmlHelpView.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/ProcessFlags.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "app/shell/ViewOpeners.h"
#include "platform/com/ComError.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MDIChildWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/VisualManager.h"
#include "platform/ui/WaitCursor.h"

using frame_rules::Condition;

namespace main_frame {

constexpr const char* kNoActiveProject =
    "There is no active project.  Please open an existing project file or connect to a drive.";
// Order counts here: an entry's position is its pane's position, with the separator in front.
constexpr UINT kStatusIndicators[] = {ID_SEPARATOR, 184, 269, 278, 61447, 281, 279, 134, 282};

struct Look {
    UINT id;
    VisualLook look;
};
// The ids have gaps, so a look must be found by comparing ids: 32922 - 32919 is 3, yet Black
// stands at index 2.
constexpr Look kLooks[] = {
    {32919, VisualLook::Classic}, {32920, VisualLook::Blue}, {32922, VisualLook::Black},
    {32924, VisualLook::Silver},  {32926, VisualLook::Aqua}, {32928, VisualLook::Standard},
};

inline QIcon IconOf(UINT id)
{
    // An image that is null gives an empty icon. QPixmap needs a running QGuiApplication, so this
    // cannot serve static initializers.
    return QIcon(QPixmap::fromImage(CResourceTable::Instance().FindImage(id)));
}

inline bool IsWithin(const CWnd* window, const CWnd* pane)
{
    // The pane counts as within itself, and a pane whose window does not exist yet contains
    // nothing.
    return window && pane && pane->GetSafeHwnd() && (window == pane || pane->IsChild(window));
}

// A floating panel's width: `width`, or more where the panel's page tabs and
// panes need more as its font draws them.
inline int OpeningWidth(CDockablePane& panel, int width)
{
    QDockWidget* dock = panel.GetDock();
    // With a width of 200 and a size hint of 260 the result is 260; without a dock it is the width
    // passed in.
    return dock ? std::max(width, dock->sizeHint().width()) : width;
}

}  // namespace main_frame
