#pragma once

#include "UI/ViewModels/ICommand.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace harkel::ui {

// A command whose action is a coroutine on the UI thread. It refuses a second run while one is
// under way, and raises CanExecuteChanged when a run starts and when it ends, so bound buttons
// disable themselves meanwhile. Execute returns once the operation first has to wait (fire and
// forget); an operation that never waits has finished by then.
//
// A failed operation is not the caller's business: after the run has ended (running false,
// CanExecuteChanged raised) the exception goes to FatalErrorHandler, which by default logs it
// and ends the program.
//
// UI thread only. The run does not keep the command alive: when the command dies while its
// operation waits, the end of the run touches nothing of it (a failure is still reported).
class AsyncRelayCommand final : public ICommand
{
    Q_OBJECT

public:
    using Operation = std::function<QCoro::Task<>()>;

    explicit AsyncRelayCommand(Operation execute, std::function<bool()> canExecute = {},
                               QObject* parent = nullptr);

    bool CanExecute(const QVariant& parameter = {}) const override;
    void Execute(const QVariant& parameter = {}) override;

    bool IsRunning() const { return m_running; }
    void RaiseCanExecuteChanged() { emit CanExecuteChanged(); }

private:
    QCoro::Task<> Run();

    Operation m_execute;
    std::function<bool()> m_canExecute;
    bool m_running = false;
};

} // namespace harkel::ui
