#pragma once

#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MoveSource.h"

// The move source inside a pane: it never tells its own pane.
class CPaneMoveSource : public kv_ii::MoveSource {
public:
    explicit CPaneMoveSource(kv_ii::IMoveSubscriber* own) : m_own(own) {}
    kv_ii::IMoveSubscriber* GetOwnSubscriber() override { return m_own; }

private:
    kv_ii::IMoveSubscriber* m_own;
};
