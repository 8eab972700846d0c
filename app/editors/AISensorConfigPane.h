#pragma once

// The pane of an analog input in a sensor role (current limit, motor
// temperature, plain voltage): the base rows only.

#include "app/editors/AIBaseConfigPane.h"

class AISensorConfigPane : public AIBaseConfigPane {
public:
    explicit AISensorConfigPane(CWnd* parent);
};
