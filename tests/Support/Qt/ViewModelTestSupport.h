#pragma once

// Helpers for the headless view-model tests (header only: they need the Qt libraries that only
// the Qt test executables link).

#include "UI/Util/FatalErrorHandler.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace harkel::test {

// Records the names a view model announces, in order.
class PropertyLog
{
public:
    explicit PropertyLog(ui::ViewModelBase& viewModel)
    {
        m_connection = QObject::connect(&viewModel, &ui::ViewModelBase::PropertyChanged,
                                        [this](const QString& name) { m_names.append(name); });
    }
    ~PropertyLog() { QObject::disconnect(m_connection); }
    PropertyLog(const PropertyLog&) = delete;
    PropertyLog& operator=(const PropertyLog&) = delete;

    const QStringList& Names() const { return m_names; }
    int Count(const QString& name) const { return static_cast<int>(m_names.count(name)); }
    void Clear() { m_names.clear(); }

private:
    QStringList m_names;
    QMetaObject::Connection m_connection;
};

// Replaces the fatal-error handler for one test: failures are recorded instead of ending the
// process.
class FatalErrorCapture
{
public:
    struct Failure
    {
        QString source;
        std::string message;
    };

    FatalErrorCapture()
    {
        m_previous =
            ui::FatalErrorHandler::Replace([this](const QString& source, std::exception_ptr error) {
                std::string message;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    message = e.what();
                } catch (...) {
                    message = "?";
                }
                m_failures.push_back({source, message});
            });
    }
    ~FatalErrorCapture() { ui::FatalErrorHandler::Replace(std::move(m_previous)); }
    FatalErrorCapture(const FatalErrorCapture&) = delete;
    FatalErrorCapture& operator=(const FatalErrorCapture&) = delete;

    const std::vector<Failure>& Failures() const { return m_failures; }

private:
    ui::FatalErrorHandler::Handler m_previous;
    std::vector<Failure> m_failures;
};

namespace detail {

template <typename T> struct TaskOutcome
{
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> Observe(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

// Runs the event loop until the task has finished and returns its value or rethrows its error
// (QCoro::waitFor never returns from a task that failed). Throws when it takes over 10 s.
template <typename T> T WaitFor(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    detail::Observe(std::move(task), outcome);
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000))
        throw std::runtime_error("the task did not finish");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Makes a locale the default for one test and puts the previous one back afterwards.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale m_saved;
};

} // namespace harkel::test
