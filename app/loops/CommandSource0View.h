/*
 * Passes 0 to CCommandSourceView, which supplies the behaviour, through the default constructor
 * that dynamic creation needs.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditView.h"
#include "app/loops/CommandSourceView.h"
#include "platform/ui/RuntimeClass.h"

class CCommandSource0View : public CCommandSourceView {
    DECLARE_DYNCREATE(CCommandSource0View)

public:
    CCommandSource0View() : CCommandSourceView(0) {}
};
