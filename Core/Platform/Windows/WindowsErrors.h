#pragma once

#include "Core/Platform/Windows/WindowsSdk.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace harkel::core {

// A Windows call that failed with a system error code; the message is the system's text.
class WindowsError : public std::runtime_error
{
public:
    WindowsError(std::uint32_t code, const std::string& message)
        : std::runtime_error(message), m_code(code)
    {}
    std::uint32_t Code() const { return m_code; }

private:
    std::uint32_t m_code;
};

// A COM call that answered a failing result code.
class ComError : public std::runtime_error
{
public:
    ComError(windows_sdk::HResult code, const std::string& message)
        : std::runtime_error(message), m_code(code)
    {}
    windows_sdk::HResult Code() const { return m_code; }

private:
    windows_sdk::HResult m_code;
};

} // namespace harkel::core
