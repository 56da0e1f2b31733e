/*
 * Writes settings on one background thread, started by the first save. Waiting saves are keyed by
 * path, so a newer one replaces an unwritten older one. The mutex guards the map and the writing
 * flag, and one condition variable wakes both the writer and those waiting for it.
 */
#include "UI/Util/SettingsWriter.h"

namespace harkel::ui {

SettingsWriter::~SettingsWriter()
{
    Flush();
    // The jthread member asks the thread to stop and joins it.
}

void SettingsWriter::Save(const UserConfig& config, const QString& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending.insert_or_assign(path, config);
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
    }
    m_changed.notify_all();
}

void SettingsWriter::Flush()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending.empty() && !m_writing; });
}

bool SettingsWriter::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.empty() && !m_writing;
}

void SettingsWriter::Run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (true) {
        // Pending saves are written before a stop is honoured.
        m_changed.wait(lock, stop, [this] { return !m_pending.empty(); });
        if (m_pending.empty())
            return;
        // Taken out of the map, so that the file is written without the lock and a save arriving
        // meanwhile queues anew.
        auto next = m_pending.extract(m_pending.begin());
        // Set before unlocking; otherwise Flush could find the map empty and return during the
        // write.
        m_writing = true;
        lock.unlock();
        UserConfig::Save(next.mapped(), next.key());
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}

} // namespace harkel::ui
