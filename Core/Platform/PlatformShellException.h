#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace harkel::core {

// The failure of a platform-shell operation or of the delete guard. The message is a complete
// sentence for the user; the inner error, when there is one, is the failure behind it.
class PlatformShellException : public std::runtime_error
{
public:
    explicit PlatformShellException(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), m_inner(std::move(inner))
    {}

    std::exception_ptr Inner() const { return m_inner; }

private:
    std::exception_ptr m_inner;
};

} // namespace harkel::core
