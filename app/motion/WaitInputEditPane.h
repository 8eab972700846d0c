#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/WaitBitEditPane.h"

namespace kv_ii {
class ActionEditor;
}

class CWaitInputEditPane : public CWaitBitEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CWaitInputEditPane(CWnd* parent);
};
