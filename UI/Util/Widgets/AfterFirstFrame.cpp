#include "UI/Util/Widgets/AfterFirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <utility>

namespace harkel::ui::AfterFirstFrame {
namespace {

// A window not exposed by then (started minimised, or on another desktop) gets its work anyway.
constexpr auto MaxWait = std::chrono::seconds(1);

void Post(QWidget* window, std::function<void()> work)
{
    QTimer::singleShot(0, window, std::move(work));
}

// Watches one window for its first expose, for MaxWait at most; goes with the window or once it
// has posted the work.
class ExposeWatcher final : public QObject
{
public:
    ExposeWatcher(QWidget* window, std::function<void()> work)
        : QObject(window->windowHandle()), m_window(window), m_work(std::move(work))
    {
        parent()->installEventFilter(this);
        QTimer::singleShot(MaxWait, this, [this] { PostWork(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt handles the expose after this filter: it paints and flushes the window then.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            PostWork();
        return false;
    }

private:
    void PostWork()
    {
        if (!m_work)
            return;
        if (m_window)
            Post(m_window, std::exchange(m_work, nullptr));
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_work;
};

} // namespace

void Run(QWidget* window, std::function<void()> work)
{
    QWindow* handle = window->windowHandle();
    if (!window->isWindow() || !window->isVisible() || !handle || handle->isExposed()) {
        Post(window, std::move(work));
        return;
    }
    new ExposeWatcher(window, std::move(work));
}

} // namespace harkel::ui::AfterFirstFrame
