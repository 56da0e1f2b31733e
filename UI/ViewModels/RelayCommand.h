#pragma once

#include "UI/ViewModels/ICommand.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace harkel::ui {

// A command made of an action and an optional test (no test: always executable).
// RelayCommand<> ignores the parameter; RelayCommand<T> hands it to its action and test as a T.
//
// UI thread only. Execute runs the action synchronously and does not consult the test; an
// exception of the action reaches the caller unchanged (a binder must not let it cross the
// event loop: see FatalErrorHandler).
template <typename T = void> class RelayCommand;

template <> class RelayCommand<void> final : public ICommand
{
public:
    explicit RelayCommand(std::function<void()> execute, std::function<bool()> canExecute = {},
                          QObject* parent = nullptr)
        : ICommand(parent), m_execute(std::move(execute)), m_canExecute(std::move(canExecute))
    {}

    bool CanExecute(const QVariant& = {}) const override { return !m_canExecute || m_canExecute(); }
    void Execute(const QVariant& = {}) override { m_execute(); }

    void RaiseCanExecuteChanged() { emit CanExecuteChanged(); }

private:
    std::function<void()> m_execute;
    std::function<bool()> m_canExecute;
};

// Typed form. It has no raise operation: nothing ever says its state changed. Through ICommand
// an empty QVariant is passed as a default T (an absent pointer), and a QVariant holding
// anything but a T throws std::invalid_argument.
template <typename T> class RelayCommand final : public ICommand
{
public:
    explicit RelayCommand(std::function<void(const T&)> execute,
                          std::function<bool(const T&)> canExecute = {}, QObject* parent = nullptr)
        : ICommand(parent), m_execute(std::move(execute)), m_canExecute(std::move(canExecute))
    {}

    bool CanExecute(const T& parameter) const { return !m_canExecute || m_canExecute(parameter); }
    void Execute(const T& parameter) { m_execute(parameter); }

    bool CanExecute(const QVariant& parameter = {}) const override
    {
        return CanExecute(Convert(parameter));
    }
    void Execute(const QVariant& parameter = {}) override { Execute(Convert(parameter)); }

private:
    static T Convert(const QVariant& parameter)
    {
        if (!parameter.isValid())
            return T{};
        if (parameter.metaType() != QMetaType::fromType<T>())
            throw std::invalid_argument(std::string("command parameter of type ") +
                                        parameter.metaType().name() + " where " +
                                        QMetaType::fromType<T>().name() + " was expected");
        return parameter.value<T>();
    }

    std::function<void(const T&)> m_execute;
    std::function<bool(const T&)> m_canExecute;
};

} // namespace harkel::ui
