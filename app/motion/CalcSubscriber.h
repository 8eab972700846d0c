#pragma once

namespace kv_ii {

// Hears that the conditions of a move calculation have changed.
class ICalcSubscriber {
public:
    virtual void Update() = 0;

protected:
    ~ICalcSubscriber() = default;
};

}  // namespace kv_ii
