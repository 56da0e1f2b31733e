#pragma once

#include <QObject>
#include <QVariant>

namespace harkel::ui {

// What a button, menu entry or key binding is bound to: enabled follows CanExecute (re-read on
// every CanExecuteChanged), triggering calls Execute. The parameter is what the binding passes
// (for example the node of a breadcrumb segment); most commands ignore it.
//
// UI thread only. Execute does not consult CanExecute; binders check it first.
class ICommand : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool CanExecute(const QVariant& parameter = {}) const = 0;
    virtual void Execute(const QVariant& parameter = {}) = 0;

signals:
    void CanExecuteChanged();
};

} // namespace harkel::ui
