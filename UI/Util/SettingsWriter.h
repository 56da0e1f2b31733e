#pragma once

#include "UI/Util/UserConfig.h"

#include <QString>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace harkel::ui {

// Writes settings files on a thread of its own, so that a change never waits for the disk (a
// save flushes the file and its folder, which can take long on a busy or network disk).
// Saves that arrive while one is being written coalesce: for each path only the newest record
// is written, once the write in progress has ended. Each write is UserConfig::Save, so the
// temporary file, its flushes and the rename stay as they are.
//
// Thread-safe. The thread starts with the first save. Destroying the writer finishes every
// pending save first, and so does Flush; both are the one place where a caller waits for the
// disk, meant for the end of the program.
class SettingsWriter
{
public:
    SettingsWriter() = default;
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Queues the record for the path; returns at once.
    void Save(const UserConfig& config, const QString& path);
    // Returns when every save queued before the call has been written (or has failed).
    void Flush();
    // Nothing is queued or being written.
    bool IsIdle() const;

private:
    void Run(std::stop_token stop);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<QString, UserConfig> m_pending; // guarded by m_mutex
    bool m_writing = false;                  // guarded by m_mutex
    std::jthread m_thread;                   // last: stopped and joined first
};

} // namespace harkel::ui
