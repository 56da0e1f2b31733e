#pragma once

// Test helper (header only): puts a dictionary of resources over the program's own store for
// one test, and takes it away again at the end.

#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/ResourceDictionary.h"

#include <memory>

namespace harkel::test {

class ResourceOverride
{
public:
    ResourceOverride() { Set({}); }
    ~ResourceOverride()
    {
        ui::ApplicationResources::Instance().ReplaceMergedDictionary(
            m_current.get(), std::make_shared<const ui::ResourceDictionary>());
    }
    ResourceOverride(const ResourceOverride&) = delete;
    ResourceOverride& operator=(const ResourceOverride&) = delete;

    // Replaces the overriding entries (Changed is emitted).
    void Set(ui::ResourceDictionary dictionary)
    {
        auto next = std::make_shared<const ui::ResourceDictionary>(std::move(dictionary));
        auto& resources = ui::ApplicationResources::Instance();
        if (m_current)
            resources.ReplaceMergedDictionary(m_current.get(), next);
        else
            resources.AppendMergedDictionary(next);
        m_current = std::move(next);
    }

private:
    std::shared_ptr<const ui::ResourceDictionary> m_current;
};

} // namespace harkel::test
