#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace harkel::test {

// Saves environment variables for one test and restores them (or unsets them again) afterwards.
class EnvGuard
{
public:
    explicit EnvGuard(std::initializer_list<const char*> names);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    struct Saved
    {
        std::string Name;
        bool WasSet = false;
        std::string Value;
    };
    std::vector<Saved> m_saved;
};

} // namespace harkel::test
