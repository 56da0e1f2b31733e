/*
 * Looks a value up by key; the returned pointer may dangle once the dictionary changes.
 */
#include "UI/Theming/ResourceDictionary.h"

namespace harkel::ui {

const ResourceValue* ResourceDictionary::Find(const QString& key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? nullptr : &it.value();
}

} // namespace harkel::ui
