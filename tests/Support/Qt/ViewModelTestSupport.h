#pragma once

// Helpers for the headless view-model tests (header only: they need the Qt libraries that only
// the Qt test executables link).

#include "UI/Util/FatalErrorHandler.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QObject>
#include <QStringList>

#include <exception>
#include <string>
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
        m_previous = ui::FatalErrorHandler::Replace(
            [this](const QString& source, std::exception_ptr error) {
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

} // namespace harkel::test
