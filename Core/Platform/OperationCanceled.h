#pragma once

#include <stdexcept>

namespace harkel::core {

// The cancellation-kind error: an operation ended because its stop token was triggered.
class OperationCanceled : public std::runtime_error
{
public:
    OperationCanceled() : std::runtime_error("The operation was canceled.") {}
    explicit OperationCanceled(const std::string& message) : std::runtime_error(message) {}
};

} // namespace harkel::core
