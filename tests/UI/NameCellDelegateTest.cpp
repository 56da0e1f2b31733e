#include "UI/NameCellDelegate.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace harkel::ui {
namespace {

constexpr int SecondaryRole = Qt::UserRole + 1;
constexpr int IssuesRole = Qt::UserRole + 2;

NameCellDelegate::Options CellOptions()
{
    NameCellDelegate::Options options;
    options.HasIssuesRole = IssuesRole;
    options.SecondaryTextRole = SecondaryRole;
    options.Spacing = 6;
    return options;
}

// Sizes are kept for the rest of an event-loop turn; every change a size depends on, made within
// the same turn, must still show in the next measure, as a delegate that never measured says.
TEST(NameCellDelegateTest, SizeMeasuredAgainInTheSameTurnFollowsEachChange)
{
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("name"));
    item->setData(QStringLiteral("1.0 KB"), SecondaryRole);
    model.appendRow(item);
    QWidget window; // the program's style sheet is on its windows
    QTreeView view(&window);
    view.setModel(&model);
    QFont font = view.font();
    font.setPixelSize(12);
    view.setFont(font);
    // A window whose sheet changes keeps its style object: only the sheet tells.
    window.setStyleSheet(QStringLiteral("QLabel {}"));
    window.show();
    NameCellDelegate kept(CellOptions(), &view);
    const QString sheetBefore = qApp->styleSheet();

    const auto option = [&view] {
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.widget = &view;
        o.font = view.font();
        o.decorationSize = QSize(16, 16);
        return o;
    };
    const QModelIndex index = model.index(0, 0);
    const auto measuredAfresh = [&] {
        const NameCellDelegate fresh(CellOptions(), nullptr);
        return fresh.sizeHint(option(), index);
    };

    const struct
    {
        const char* Change;
        std::function<void()> Make;
    } changes[] = {
        {"the name", [&] { item->setText(QStringLiteral("a much longer folder name")); }},
        {"the second text", [&] { item->setData(QStringLiteral("1,024.5 GB"), SecondaryRole); }},
        {"the warning sign", [&] { item->setData(true, IssuesRole); }},
        {"a line break in the name", [&] { item->setText(QStringLiteral("two\nlines")); }},
        {"the font",
         [&] {
             font.setPixelSize(24);
             view.setFont(font);
         }},
        {"the style sheet",
         [&] { qApp->setStyleSheet(QStringLiteral("QTreeView::item { min-height: 70px; }")); }},
        {"the window's style sheet",
         [&] { window.setStyleSheet(QStringLiteral("QTreeView::item { min-height: 90px; }")); }},
    };
    QSize before = kept.sizeHint(option(), index);
    for (const auto& change : changes) {
        change.Make();
        const QSize after = kept.sizeHint(option(), index);
        EXPECT_EQ(after, measuredAfresh()) << change.Change;
        EXPECT_NE(after, before) << change.Change;
        before = after;
    }
    qApp->setStyleSheet(sheetBefore);
}

} // namespace
} // namespace harkel::ui
