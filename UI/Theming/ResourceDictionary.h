#pragma once

#include "UI/Theming/ResourceValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace harkel::ui {

// A set of theme resources: key (compared ordinally, case-sensitive) to value. A plain value
// type; the application's resources merge several of them (ApplicationResources).
class ResourceDictionary
{
public:
    bool Contains(const QString& key) const { return m_values.contains(key); }
    qsizetype Count() const { return m_values.size(); }
    QStringList Keys() const { return m_values.keys(); }

    // The value under the key, or null.
    const ResourceValue* Find(const QString& key) const;

    // The value under the key when it is of kind T, else null.
    template <typename T> const T* FindAs(const QString& key) const
    {
        const ResourceValue* value = Find(key);
        return value ? std::get_if<T>(value) : nullptr;
    }

    // Adds the entry or replaces the value of an existing one.
    void Set(const QString& key, ResourceValue value) { m_values.insert(key, std::move(value)); }
    bool Remove(const QString& key) { return m_values.remove(key); }

    bool operator==(const ResourceDictionary&) const = default;

private:
    QHash<QString, ResourceValue> m_values;
};

} // namespace harkel::ui
