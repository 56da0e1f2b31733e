#pragma once

// Test helper (header only): counts the paint events a widget receives.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace harkel::test {

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintCounter() override { m_widget.removeEventFilter(this); }

    // Delivers what is pending (update requests among it) and gives the paints so far.
    int Flush()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return m_count;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_widget && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget& m_widget;
    int m_count = 0;
};

} // namespace harkel::test
