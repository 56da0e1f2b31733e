#pragma once

#include <stdexcept>
#include <string>

namespace harkel::core {

// An operation or service this operating system does not offer.
class NotSupportedError : public std::logic_error
{
public:
    explicit NotSupportedError(const std::string& message) : std::logic_error(message) {}
};

// The running operating system as text for messages, e.g. "Linux 6.1.0-18-amd64 #1 SMP ...".
std::string OsDescription();

} // namespace harkel::core
