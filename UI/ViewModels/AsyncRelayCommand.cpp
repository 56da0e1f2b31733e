#include "UI/ViewModels/AsyncRelayCommand.h"

#include "UI/Util/FatalErrorHandler.h"

#include <QPointer>

namespace harkel::ui {

AsyncRelayCommand::AsyncRelayCommand(Operation execute, std::function<bool()> canExecute,
                                     QObject* parent)
    : ICommand(parent), m_execute(std::move(execute)), m_canExecute(std::move(canExecute))
{}

bool AsyncRelayCommand::CanExecute(const QVariant&) const
{
    return !m_running && (!m_canExecute || m_canExecute());
}

void AsyncRelayCommand::Execute(const QVariant&)
{
    if (m_running)
        return;
    m_running = true;
    emit CanExecuteChanged();
    // QCoro tasks start eagerly: Run proceeds up to its first wait before this returns, and the
    // coroutine frees itself when it ends, so the task handle may be dropped here.
    Run();
}

QCoro::Task<> AsyncRelayCommand::Run()
{
    QPointer<AsyncRelayCommand> self(this);
    std::exception_ptr failure;
    try {
        // Copied: the operation may replace or destroy this command while it waits.
        Operation execute = m_execute;
        co_await execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->m_running = false;
        emit self->CanExecuteChanged();
    }
    FatalErrorHandler::Report(FatalErrorHandler::MainLoopSource(), failure);
}

} // namespace harkel::ui
