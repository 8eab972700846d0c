#pragma once

namespace qvx_drive {
class Action;
}  // namespace qvx_drive

namespace kv_ii {

class IActionSubscriber {
public:
    virtual ~IActionSubscriber() = default;
    // The action that changed; null when the editor is gone.
    virtual void Update(qvx_drive::Action* action) = 0;
};

}  // namespace kv_ii
