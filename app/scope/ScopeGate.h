#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

namespace kv_scope {

// A manual-reset event with a pulse that is kept for the next wait when no
// one waits yet.
class ScopeGate {
public:
    void Set();
    void Reset();
    void Pulse();
    // Returns when the gate is set or pulsed.
    void Wait();

private:
    boost::mutex m_lock;
    boost::condition_variable m_changed;
    bool m_set = false;
    bool m_pulsed = false;
};

}  // namespace kv_scope
