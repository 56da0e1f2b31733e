#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTest>

namespace harkel::test {

// Lets the window settle: the event loop runs for `ms` milliseconds, then on until no event is
// ready, however long that takes, so a layout that posts more layout work finishes even on a slow
// machine, where a timed wait can end between two of its steps. Timers not yet due are left.
inline void SettleEvents(int ms = 10)
{
    QTest::qWait(ms);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

} // namespace harkel::test
