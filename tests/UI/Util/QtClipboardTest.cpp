/*
 * Copies a text through the Qt clipboard and checks that the returned task has already finished,
 * without the event loop being run in between.
 */
#include "UI/Util/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

TEST(QtClipboardTest, SetsThePlainTextAndCompletesAtOnce)
{
    QtClipboard clipboard;
    const QString path = QStringLiteral("/home/user/caf\u00e9\tand tab");
    QCoro::Task<> copy = clipboard.SetTextAsync(path);
    EXPECT_TRUE(copy.isReady());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
}

} // namespace
} // namespace harkel::ui
