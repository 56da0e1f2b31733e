#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace harkel::ui {

// A repeating UI-thread timer that calls one callback per tick. The folding of many changes
// into few refreshes (dirty flag, throttle) is the callback's business; this adds no logic.
//
// UI thread only. Needs a QCoreApplication: without one the constructor throws
// std::logic_error. An exception that escapes the callback goes to FatalErrorHandler, since it
// must not cross the event loop.
class DispatcherCoalescer final : public QObject
{
    Q_OBJECT

public:
    DispatcherCoalescer(std::chrono::milliseconds interval, std::function<void()> callback,
                        QObject* parent = nullptr);
    ~DispatcherCoalescer() override;

    void Start();
    void Stop();
    bool IsActive() const { return m_timer.isActive(); }

private:
    void Tick();

    std::function<void()> m_callback;
    QTimer m_timer;
};

} // namespace harkel::ui
