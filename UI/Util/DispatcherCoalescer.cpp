/*
 * Runs a stored callback on each timeout of a repeating Qt timer and hands whatever it throws to
 * the fatal error handler.
 */
#include "UI/Util/DispatcherCoalescer.h"

#include "UI/Util/FatalErrorHandler.h"

#include <QCoreApplication>
#include <stdexcept>

namespace harkel::ui {
namespace {

// Runs inside the base-class initializer, so a missing application throws before the QObject base
// or the timer is constructed.
QObject* RequireApplication(QObject* parent)
{
    if (!QCoreApplication::instance())
        throw std::logic_error("DispatcherCoalescer needs a running application object");
    return parent;
}

} // namespace

DispatcherCoalescer::DispatcherCoalescer(std::chrono::milliseconds interval,
                                         std::function<void()> callback, QObject* parent)
    : QObject(RequireApplication(parent)), m_callback(std::move(callback))
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &DispatcherCoalescer::Tick);
}

DispatcherCoalescer::~DispatcherCoalescer() = default;

void DispatcherCoalescer::Start()
{
    // Starting a running timer restarts its interval, so calls that come faster than the interval
    // keep putting the tick off.
    m_timer.start();
}

void DispatcherCoalescer::Stop()
{
    m_timer.stop();
}

void DispatcherCoalescer::Tick()
{
    try {
        m_callback();
    } catch (...) {
        FatalErrorHandler::Report(FatalErrorHandler::MainLoopSource(), std::current_exception());
    }
}

} // namespace harkel::ui
