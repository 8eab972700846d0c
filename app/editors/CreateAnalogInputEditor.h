#pragma once

// The one place that knows the analog input's editor for each role, so that
// the role editors' base does not know its subclasses.

#include <memory>

#include "app/editors/AISigCnvEditor.h"

// The editor of the input in the role: kinds 0 and 2 a feedback editor on
// list 2 (the list argument is ignored), 1, 3 and 4 a command editor and 5 to
// 7 a sensor editor on the given list; none for any other kind. The caller
// owns it and calls its Open.
std::unique_ptr<AISigCnvEditor> CreateAnalogInputEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager,
                                                        int input, int kind, int list);
