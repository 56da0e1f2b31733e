#pragma once

// A clipboard for headless tests (header only): keeps every text it was given.

#include "UI/ViewModels/IClipboard.h"

#include <QStringList>

namespace harkel::test {

class FakeClipboard final : public ui::IClipboard
{
public:
    QCoro::Task<> SetTextAsync(QString text) override
    {
        Texts.append(std::move(text));
        co_return;
    }

    QStringList Texts;
};

} // namespace harkel::test
