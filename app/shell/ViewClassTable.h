#pragma once
// The view class of each document template, by view id. A template takes its
// view's run-time class when it is made; a view id missing from the table in
// ViewClassTable.cpp gets the placeholder view (and fails the render check).

#include "platform/ui/RuntimeClass.h"
#include "platform/ui/UiDefs.h"

namespace kv_shell {

// The view class of the view id; the placeholder view when none is entered.
const CRuntimeClass* ViewClassFor(UINT viewId);
// Whether the view id has its own view class.
bool HasOwnViewClass(UINT viewId);

}  // namespace kv_shell
