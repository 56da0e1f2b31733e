#pragma once

#include <optional>
#include <vector>

namespace harkel::ui {

// Back and forward over visited places, like a browser's: a list oldest first and the position
// of the current entry (-1 while empty). Visiting somewhere new from the middle of the list
// drops the entries after the current one. No size limit.
//
// Entries are compared with ==, so a list of shared pointers compares identity. Not
// thread-safe.
template <typename T> class NavigationHistory
{
public:
    const std::vector<T>& Entries() const { return m_entries; }
    int Index() const { return m_index; }
    bool CanGoBack() const { return m_index > 0; }
    bool CanGoForward() const { return m_index + 1 < static_cast<int>(m_entries.size()); }

    // Makes entry the current one, after the current entry, dropping those after it; nothing
    // when entry already is the current one.
    void Push(T entry)
    {
        if (m_index >= 0 && m_entries[static_cast<std::size_t>(m_index)] == entry)
            return;
        m_entries.erase(m_entries.begin() + (m_index + 1), m_entries.end());
        m_entries.push_back(std::move(entry));
        m_index = static_cast<int>(m_entries.size()) - 1;
    }

    // Moves one entry back or forward and returns the entry there; absent (and nothing moves)
    // at either end. The entries stay as they are.
    std::optional<T> Back()
    {
        if (!CanGoBack())
            return std::nullopt;
        return m_entries[static_cast<std::size_t>(--m_index)];
    }
    std::optional<T> Forward()
    {
        if (!CanGoForward())
            return std::nullopt;
        return m_entries[static_cast<std::size_t>(++m_index)];
    }

    void Clear()
    {
        m_entries.clear();
        m_index = -1;
    }

private:
    std::vector<T> m_entries;
    int m_index = -1;
};

} // namespace harkel::ui
