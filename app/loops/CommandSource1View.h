#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditView.h"
#include "app/loops/CommandSourceView.h"
#include "platform/ui/RuntimeClass.h"

class CCSConfigPane;
class CCommandProfilerPropPage;
class CDialog;
class DriveConfigEditor;

namespace qvx_drive {
class CommandConfiguration;
class DriveConfigurationSettings;
class DriveModel;
class TransferManager;
}  // namespace qvx_drive

class CCommandSource1View : public CCommandSourceView {
    DECLARE_DYNCREATE(CCommandSource1View)

public:
    CCommandSource1View() : CCommandSourceView(1) {}
};
