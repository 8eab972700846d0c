#pragma once
// Holder of one replaceable service (message boxes, file dialogs, timers): the
// program runs with the Qt implementation, tests install scripted ones.

#include <memory>
#include <mutex>

template <class T>
class ServiceSlot {
public:
    using Factory = std::shared_ptr<T> (*)();
    explicit ServiceSlot(Factory makeDefault) : m_makeDefault(makeDefault) {}

    std::shared_ptr<T> Get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_current)
            m_current = m_makeDefault();
        return m_current;
    }
    // Installs a service (null restores the default); returns the one it replaced.
    std::shared_ptr<T> Set(std::shared_ptr<T> service)
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<T> previous = std::move(m_current);
        m_current = std::move(service);
        return previous;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<T> m_current;
    Factory m_makeDefault;
};
