#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAction;
class QObject;

namespace harkel::ui {

class ICommand;
class ViewModelBase;

// The glue between view models and widgets: no logic of its own.
//
// UI thread only. Every connection is made with the receiving widget (or action) as context, so
// it ends when the widget dies; the view model may outlive the widget, not the reverse.
namespace Binding {

// Runs apply now and again whenever source announces one of the names (an empty list: any
// announcement). In debug builds a name that source does not list in AnnouncedProperties ends
// the program at once.
void OneWay(ViewModelBase* source, std::initializer_list<QString> names, QObject* receiver,
            std::function<void()> apply);

// A button follows the command: enabled while CanExecute(parameter()), clicking executes it.
// parameter may be empty (an empty QVariant is passed).
void Command(QAbstractButton* button, ICommand* command, std::function<QVariant()> parameter = {});

// The same for an action (menu entries, toolbar actions, key bindings).
void Command(QAction* action, ICommand* command, std::function<QVariant()> parameter = {});

} // namespace Binding
} // namespace harkel::ui
