/*
 * Ties widgets to view models by running a refresh or callback once at binding time and again on
 * later signals. Both Command overloads hand their widget or action, with its trigger signal, to
 * BindCommand, which keeps the enabled state in step and executes on trigger. OneWay filters
 * PropertyChanged by name before calling apply. The lambdas hold raw pointers, so each
 * connection's sender and context object bound how long it can run.
 */
#include "UI/Util/Widgets/Binding.h"

#include "UI/Util/FatalErrorHandler.h"
#include "UI/ViewModels/ICommand.h"
#include "UI/ViewModels/ViewModelBase.h"

#include <QAbstractButton>
#include <QAction>
#include <algorithm>
#include <memory>
#include <vector>

namespace harkel::ui::Binding {
namespace {

// Connects a command to anything with setEnabled and a trigger signal.
template <typename Target, typename Signal>
void BindCommand(Target* target, Signal trigger, ICommand* command,
                 std::function<QVariant()> parameter)
{
    auto current = [parameter] { return parameter ? parameter() : QVariant(); };
    auto refresh = [target, command, current] {
        target->setEnabled(command->CanExecute(current()));
    };
    refresh();
    QObject::connect(command, &ICommand::CanExecuteChanged, target, refresh);
    // With the target as sender and the command as context, the death of either ends this
    // connection.
    QObject::connect(target, trigger, command, [command, current] {
        // Qt cannot let an exception cross its event loop: hand it on as the program's end.
        try {
            // The parameter is fetched once per trigger, so the value tested is the value
            // executed, even if it changed since the last refresh.
            const QVariant value = current();
            if (command->CanExecute(value))
                command->Execute(value);
        } catch (...) {
            FatalErrorHandler::Report(FatalErrorHandler::MainLoopSource(),
                                      std::current_exception());
        }
    });
}

} // namespace

void OneWay(ViewModelBase* source, std::initializer_list<QString> names, QObject* receiver,
            std::function<void()> apply)
{
#ifndef NDEBUG
    // A mistyped or never announced name would leave the receiver silently stale.
    const QStringList announced = source->AnnouncedProperties();
    for (const QString& name : names) {
        if (!announced.contains(name)) {
            qFatal("Binding::OneWay: %s never announces \"%s\"", source->metaObject()->className(),
                   qUtf8Printable(name));
        }
    }
#endif
    apply();
    // The list's backing array may be gone once the caller's statement ends, so the lambda needs
    // its own copy of the names.
    std::vector<QString> watched(names);
    QObject::connect(source, &ViewModelBase::PropertyChanged, receiver,
                     [watched = std::move(watched), apply = std::move(apply)](const QString& name) {
                         if (watched.empty() ||
                             std::find(watched.begin(), watched.end(), name) != watched.end())
                             apply();
                     });
}

void Command(QAbstractButton* button, ICommand* command, std::function<QVariant()> parameter)
{
    BindCommand(button, &QAbstractButton::clicked, command, std::move(parameter));
}

void Command(QAction* action, ICommand* command, std::function<QVariant()> parameter)
{
    BindCommand(action, &QAction::triggered, command, std::move(parameter));
}

} // namespace harkel::ui::Binding
