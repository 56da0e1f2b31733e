#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace harkel::ui {

// Several failures reported as one, for example the failures of parallel work. The crash log
// writes each inner exception below it. Copies share the inner list, so copying never throws.
class AggregateException : public std::exception
{
public:
    // Null entries are dropped.
    explicit AggregateException(std::vector<std::exception_ptr> innerExceptions,
                                std::string message = "One or more errors occurred.");

    const char* what() const noexcept override;
    const std::vector<std::exception_ptr>& InnerExceptions() const noexcept;

private:
    struct Data
    {
        std::string Message;
        std::vector<std::exception_ptr> InnerExceptions;
    };
    std::shared_ptr<const Data> m_data;
};

} // namespace harkel::ui
