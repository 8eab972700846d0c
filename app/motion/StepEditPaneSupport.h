#pragma once

// The helpers the step edit panes share.

#include "app/framework/editing/QVXSetupView.h"
#include "app/motion/ActionEditor.h"
#include "app/motion/StepEditors.h"
#include "app/resources/StepResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"

namespace step_edit_pane_support {

using namespace kv_resources;

// Combo fill orders of CQVXEditPane::FillEnumCombo.
constexpr int kEntryOrder = 0;
constexpr int kTextOrder = 2;

}  // namespace step_edit_pane_support
