#include "UI/ViewModels/ViewModelBase.h"

#include "Support/Qt/ViewModelTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace harkel::ui {
namespace {

// Exposes SetField for the equality table.
class Probe : public ViewModelBase
{
public:
    QStringList AnnouncedProperties() const override { return {QStringLiteral("Value")}; }

    template <typename T, typename V> bool Set(T& field, V&& value)
    {
        return SetField(field, std::forward<V>(value), QStringLiteral("Value"));
    }
};

TEST(ViewModelBaseTest, SetFieldAnnouncesOnlyARealChange)
{
    Probe probe;
    test::PropertyLog log(probe);

    bool flag = false;
    EXPECT_FALSE(probe.Set(flag, false));
    EXPECT_TRUE(probe.Set(flag, true));
    EXPECT_TRUE(flag);

    std::int64_t count = 7;
    EXPECT_FALSE(probe.Set(count, std::int64_t{7}));
    EXPECT_TRUE(probe.Set(count, std::int64_t{8}));

    // Absent to 0 is a change; absent to absent is none.
    std::optional<std::int64_t> expected;
    EXPECT_FALSE(probe.Set(expected, std::nullopt));
    EXPECT_TRUE(probe.Set(expected, std::int64_t{0}));
    EXPECT_EQ(expected, 0);
    EXPECT_FALSE(probe.Set(expected, std::int64_t{0}));
    EXPECT_TRUE(probe.Set(expected, std::nullopt));

    // Equal text in a distinct string is no change; case matters.
    QString text = QStringLiteral("Idle");
    EXPECT_FALSE(probe.Set(text, QString::fromUtf8("Idle")));
    EXPECT_TRUE(probe.Set(text, QStringLiteral("idle")));

    // Shared pointers compare by identity, not by the pointee's value.
    auto first = std::make_shared<int>(1);
    auto same = std::make_shared<int>(1);
    std::shared_ptr<int> held = first;
    EXPECT_FALSE(probe.Set(held, first));
    EXPECT_TRUE(probe.Set(held, same));

    EXPECT_EQ(log.Names(), QStringList(6, QStringLiteral("Value")));
}

} // namespace
} // namespace harkel::ui
