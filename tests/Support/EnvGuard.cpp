/*
 * Reads the named variables on construction and writes them back on destruction, keeping unset
 * apart from set but empty.
 */
#include "Support/EnvGuard.h"

#include <cstdlib>

namespace harkel::test {

EnvGuard::EnvGuard(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // Copied below, as a later setenv may invalidate this pointer.
        const char* value = std::getenv(name);
        m_saved.push_back({name, value != nullptr, value ? value : ""});
    }
}

EnvGuard::~EnvGuard()
{
    for (const auto& saved : m_saved) {
        if (saved.WasSet)
            ::setenv(saved.Name.c_str(), saved.Value.c_str(), 1);
        else
            ::unsetenv(saved.Name.c_str());
    }
}

} // namespace harkel::test
