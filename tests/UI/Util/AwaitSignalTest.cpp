#include "UI/Util/AwaitSignal.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace harkel::ui {
namespace {

class Sender : public QObject
{
    Q_OBJECT

signals:
    void Answered(const QString& answer);
    void Done();
};

struct Wait
{
    bool resumed = false;
    std::optional<QString> answer;
};

QCoro::Task<> AwaitAnswer(Sender* sender, Wait* wait)
{
    SignalAwaiter<Sender, const QString&> answered = AwaitSignal(sender, &Sender::Answered);
    wait->answer = co_await answered;
    wait->resumed = true;
}

TEST(AwaitSignalTest, ResumesWithTheArgumentAfterTheEmission)
{
    Sender sender;
    Wait wait;
    AwaitAnswer(&sender, &wait);
    emit sender.Answered(QStringLiteral("yes"));
    // Not inside the emission: through the event loop.
    EXPECT_FALSE(wait.resumed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait.resumed; }, 5000));
    EXPECT_EQ(wait.answer, QStringLiteral("yes"));

    // A second emission finds nobody waiting.
    emit sender.Answered(QStringLiteral("again"));
    QTest::qWait(0);
    EXPECT_EQ(wait.answer, QStringLiteral("yes"));
}

TEST(AwaitSignalTest, ADestroyedSenderEndsTheWaitWithoutAnAnswer)
{
    auto sender = std::make_unique<Sender>();
    Wait wait;
    AwaitAnswer(sender.get(), &wait);
    sender.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait.resumed; }, 5000));
    EXPECT_FALSE(wait.answer);

    Wait none;
    AwaitAnswer(nullptr, &none);
    EXPECT_TRUE(none.resumed);
    EXPECT_FALSE(none.answer);
}

// The awaiting coroutine may delete the sender as soon as it resumes, even when the sender is
// still inside the code that emitted.
TEST(AwaitSignalTest, TheResumedCoroutineMayDeleteTheSender)
{
    auto* sender = new Sender;
    bool resumed = false;
    [](Sender* s, bool* done) -> QCoro::Task<> {
        SignalAwaiter<Sender> finished = AwaitSignal(s, &Sender::Done);
        const std::optional<std::monostate> value = co_await finished;
        EXPECT_TRUE(value);
        delete s;
        *done = true;
    }(sender, &resumed);
    QObject::connect(sender, &Sender::Done, sender, [sender] {
        // Still running after the emission.
        sender->setObjectName(QStringLiteral("still here"));
    });
    emit sender->Done();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed; }, 5000));
}

} // namespace
} // namespace harkel::ui

#include "AwaitSignalTest.moc"
