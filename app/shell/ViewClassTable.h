#pragma once
// The view class of each document template, by view id. A template takes its
// view's run-time class when it is made: the issue that builds a view adds
// its line to the table in ViewClassTable.cpp. Views not in the table get the
// placeholder view.

#include "platform/ui/RuntimeClass.h"
#include "platform/ui/UiDefs.h"

namespace kv_shell {

// The view class of the view id; the placeholder view when none is entered.
const CRuntimeClass* ViewClassFor(UINT viewId);
// Whether the view id has its own view class.
bool HasOwnViewClass(UINT viewId);

}  // namespace kv_shell
