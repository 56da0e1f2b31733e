/*
 * Keeps the message and the inner exceptions in one immutable shared block, so the text from
 * what() stays valid while any copy lives.
 */
#include "UI/Util/AggregateException.h"

#include <algorithm>
#include <utility>

namespace harkel::ui {

AggregateException::AggregateException(std::vector<std::exception_ptr> innerExceptions,
                                       std::string message)
{
    // Must happen before the list is moved into const data.
    std::erase(innerExceptions, nullptr);
    m_data = std::make_shared<const Data>(Data{std::move(message), std::move(innerExceptions)});
}

const char* AggregateException::what() const noexcept
{
    return m_data->Message.c_str();
}

const std::vector<std::exception_ptr>& AggregateException::InnerExceptions() const noexcept
{
    return m_data->InnerExceptions;
}

} // namespace harkel::ui
