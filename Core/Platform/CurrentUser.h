#pragma once

#include <string>

namespace harkel::core {

// The user the process runs as.
class CurrentUser
{
public:
    // The home folder the system's account record gives (not the environment's idea of it), as
    // the system's bytes; empty when there is none. One thread at a time: the lookup may use a
    // buffer of the C library's.
    static std::string AccountHomeFolder();
};

} // namespace harkel::core
