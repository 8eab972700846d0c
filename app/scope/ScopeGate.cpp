/*
 * Lets threads wait for an event: Set keeps the gate open until Reset, while a pulse is a single
 * flag that the first wait to finish clears, so repeated pulses merge.
 */
#include "app/scope/ScopeGate.h"

namespace kv_scope {

void ScopeGate::Set()
{
    boost::lock_guard<boost::mutex> guard(m_lock);
    m_set = true;
    m_changed.notify_all();
}

void ScopeGate::Reset()
{
    boost::lock_guard<boost::mutex> guard(m_lock);
    m_set = false;
    m_pulsed = false;
}

void ScopeGate::Pulse()
{
    boost::lock_guard<boost::mutex> guard(m_lock);
    m_pulsed = true;
    m_changed.notify_all();
}

void ScopeGate::Wait()
{
    boost::unique_lock<boost::mutex> guard(m_lock);
    while (!m_set && !m_pulsed)
        m_changed.wait(guard);
    m_pulsed = false;
}

}  // namespace kv_scope
