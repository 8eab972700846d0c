/*
 * Serves the motion views from the application object, its drive adapter and the main frame.
 * Reading the program source or an area's size needs the adapter; without one the answers are null
 * and 0.
 */
#include "app/shell/AppMotionViewServices.h"

#include "app/connection/COMDriveAdapter.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/shell/Kavelin300App.h"
#include "app/shell/MainFrame.h"

kv_drive::MotionProgramSource* CAppMotionViewServices::GetMotionProgramSource()
{
    kv_drive::COMDriveAdapter* adapter = app_.GetDriveAdapter();
    return adapter != nullptr ? kv_drive::GetMotionProgramSource(adapter) : nullptr;
}

bool CAppMotionViewServices::StoreMotionProgram()
{
    return app_.StoreMotionProgram();
}

bool CAppMotionViewServices::StoreStorageArea()
{
    return app_.StoreStorageArea();
}

int CAppMotionViewServices::GetRequestedIndex()
{
    // This is a static call: the index comes from the frame class, and no open main window is
    // needed.
    return CMainFrame::GetRequestedIndex();
}

int CAppMotionViewServices::GetAreaWords(int area, int withSequence)
{
    kv_drive::COMDriveAdapter* adapter = app_.GetDriveAdapter();
    if (adapter == nullptr)
        return 0;
    // The table sizes only: a fresh image reads nothing from the drive.
    qvx_drive::ProgramImage image(adapter);
    return image.GetAreaWords(area, withSequence);
}
