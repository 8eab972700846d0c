/*
 * Declares the event test pane, which adds only its control ids to CTestEditPane.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/TestEditPane.h"

class CTestEventEditPane : public CTestEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CTestEventEditPane(CWnd* parent);
};
