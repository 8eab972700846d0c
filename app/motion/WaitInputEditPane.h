/*
 * Declares the input wait pane, which adds only control ids to CWaitBitEditPane.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/WaitBitEditPane.h"

class CWaitInputEditPane : public CWaitBitEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitInputEditPane(CWnd* parent);
};
