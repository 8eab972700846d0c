/*
 * Passes 1 to CCommandSourceView, which supplies the behaviour, through the default constructor
 * that dynamic creation needs.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditView.h"
#include "app/loops/CommandSourceView.h"
#include "platform/ui/RuntimeClass.h"

class CCommandSource1View : public CCommandSourceView {
    DECLARE_DYNCREATE(CCommandSource1View)

public:
    CCommandSource1View() : CCommandSourceView(1) {}
};
