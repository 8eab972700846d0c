#pragma once
// The view ids of the program's document templates, in registration order.
// Each id is also the id of the template's string ("\n" and the document
// name); view 612 (motor data) uses the motor data document, the others the
// program's document.

#include <cstddef>
#include <span>

#include "platform/ui/UiDefs.h"

namespace kv_shell {

constexpr UINT kMotorDataViewId = 612;
constexpr std::size_t kDocTemplateCount = 46;

std::span<const UINT> DocTemplateViewIds();

}  // namespace kv_shell
