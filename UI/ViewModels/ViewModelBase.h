#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <utility>

namespace harkel::ui {

// Base of every view model: announces property changes by name, for the binding helpers and
// item models that follow a view model.
//
// UI thread only. Names are the properties' names ("TotalBytes", "IsExpanded", ...), each a
// named constant of its class (TotalBytesProperty, ...) that AnnouncedProperties lists; the
// announcement is synchronous, so a receiver sees the new value at once.
class ViewModelBase : public QObject
{
    Q_OBJECT

public:
    explicit ViewModelBase(QObject* parent = nullptr) : QObject(parent) {}

    // Every name this view model announces, so that a binding to a name it never announces is
    // caught (Binding checks in debug builds).
    virtual QStringList AnnouncedProperties() const = 0;

signals:
    void PropertyChanged(const QString& name);

protected:
    void OnPropertyChanged(const QString& name) { emit PropertyChanged(name); }

    // Stores value and announces name, unless the field already equals it. Equality is the
    // type's own: value for numbers, bools, optionals (absent equals only absent) and text;
    // identity for pointers (raw or shared) to view models, nodes and commands. Returns whether
    // it changed, so callers run follow-up work only on a real change.
    template <typename T, typename V> bool SetField(T& field, V&& value, const QString& name)
    {
        if (field == value)
            return false;
        field = std::forward<V>(value);
        OnPropertyChanged(name);
        return true;
    }
};

} // namespace harkel::ui
