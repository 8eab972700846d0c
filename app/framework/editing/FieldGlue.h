#pragma once

// Field-to-control steps that edit panes and edit views share.

#include <string>

#include "app/framework/editing/QVXDataEditor.h"

class CComboBox;

namespace field_glue {

// The value rounded to `digits` significant digits, formatted with the
// printf-like `format` ("%g", "%.3f" ...), blanks, trailing zeros and the
// exponent's leading zeros trimmed.
std::string FormatFieldDouble(double value, int digits, const char* format);
// Selects the item whose data is the field's value; none otherwise.
void SelectEnum(QVXDataEditor& editor, int field, CComboBox& combo);
// Fills the combo box with the field's choices in the given order.
void FillEnum(QVXDataEditor& editor, int field, CComboBox& combo, int order);

}  // namespace field_glue
