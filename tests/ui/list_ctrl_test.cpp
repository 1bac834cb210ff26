// The list of the windows: its column table, rows by index, the one-selected-row rule, and cells
// that the accessibility bridge reads.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTest>

#include "ui/dialog_units.h"
#include "ui/list_ctrl.h"

namespace {
// Every test starts with a fresh list of these four columns and no rows. Widths of 1 and 75 are
// taken as given, while the two zeros ask for a width derived from the title.
struct ListFixture : ::testing::Test {
    CZelTenListCtrl list;
    void SetUp() override {
        list.AddColumn("", LVCFMT_LEFT, 1);
        list.AddColumn("Pos", LVCFMT_CENTER, 0);
        list.AddColumn("Home Plr A", LVCFMT_LEFT, 75);
        list.AddColumn("Win", LVCFMT_RIGHT, 0);
        list.CreateColumns();
    }
    // Subitem 0 has to be set first, because that call inserts the row and the other two only fill
    // cells of a row that exists. Row 1, for example, gets data 101, "2" and "Player 1".
    void AddRows(int n) {
        for (int r = 0; r < n; ++r) {
            list.SetItemTextEx(r, 0, "", 100 + r);
            list.SetItemTextEx(r, 1, QString::number(r + 1));
            list.SetItemTextEx(r, 2, QString("Player %1").arg(r));
        }
    }
};
}  // namespace

TEST_F(ListFixture, ColumnsComeFromTheTableWithTitleWidthForZero) {
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.headerItem()->text(1), "Pos");
    EXPECT_EQ(list.columnWidth(0), 1);
    // A table width is the least a column gets; its title fits as in a column of width 0.
    EXPECT_EQ(list.columnWidth(2),
              std::max(75, list.header()->fontMetrics().horizontalAdvance("Home Plr A") + 15));
    EXPECT_EQ(list.columnWidth(1), list.fontMetrics().horizontalAdvance("Pos") + 15);
    EXPECT_EQ(list.columnWidth(3), list.fontMetrics().horizontalAdvance("Win") + 15);
    EXPECT_EQ(list.headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(list.headerItem()->textAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// Whether `text` shows whole in a cell of `column`: the item view draws it inside the cell's
// margins (the style's focus frame margin and a pixel on each side) and cuts what does not fit.
bool FitsWhole(const CZelTenListCtrl& list, int column, const QString& text) {
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    return list.fontMetrics().horizontalAdvance(text) <= list.columnWidth(column) - 2 * margin;
}

TEST(ListColumns, HoldTheirLongestTextsAndElasticOnesGiveWayWhileThereIsNoRoom) {
    CZelTenListCtrl list;
    list.AddColumn("", LVCFMT_LEFT, 1);
    list.AddColumn("Name", LVCFMT_LEFT, 75);
    list.AddColumn("Game", LVCFMT_LEFT, 40);
    list.CreateColumns();
    list.SetColumnSamples(2, {"40-30", "AD-40"});
    list.SetColumnElastic(1, true);
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    auto total = [&] {
        int sum = 0;
        for (int c = 0; c < list.columnCount(); ++c) sum += list.columnWidth(c);
        return sum;
    };
    // Before any row: the samples.
    EXPECT_TRUE(FitsWhole(list, 2, "AD-40"));
    EXPECT_GE(list.columnWidth(2), 40);

    const QString name = "Annabel Whitcombe-Smythe";
    list.SetItemTextEx(0, 0, "");
    list.SetItemTextEx(0, 1, name);
    EXPECT_TRUE(FitsWhole(list, 1, name));

    // A name longer than the list: the name column gives way, down to its table width, so that
    // every column stays in view; the others keep their texts whole.
    const QString huge = QString("Name ").repeated(40);
    list.SetItemTextEx(1, 0, "");
    list.SetItemTextEx(1, 1, huge);
    EXPECT_FALSE(FitsWhole(list, 1, huge));
    EXPECT_GE(list.columnWidth(1), 75);
    EXPECT_LE(total(), list.viewport()->width());
    EXPECT_TRUE(FitsWhole(list, 2, "AD-40"));
    // Room again: the name whole.
    list.resize(3000, 200);
    QApplication::processEvents();
    EXPECT_TRUE(FitsWhole(list, 1, huge));
    // Emptied: back to what the title and the table need.
    list.resize(400, 200);
    list.DeleteAllItems();
    EXPECT_EQ(list.columnWidth(1), list.FittedWidthFor(1));
    EXPECT_LT(list.columnWidth(1), list.CellWidthFor(name));
}

TEST_F(ListFixture, SubitemZeroInsertsOthersSetCellsOfExistingRows) {
    AddRows(2);
    list.SetItemTextEx(1, 0, "x", 7);  // inserted before the old second row
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 0), "x");
    EXPECT_EQ(list.GetItemData(1), 7);
    // The insert at index 1 moved the old row 1 to index 2, and its texts and its data 101 moved
    // with it.
    EXPECT_EQ(list.GetItemText(2, 2), "Player 1");
    EXPECT_EQ(list.GetItemData(2), 101);
    // With three rows and four columns, row 3 and column 4 are each the first index past the end.
    EXPECT_FALSE(list.SetItemTextEx(3, 1, "no such row"));
    EXPECT_FALSE(list.SetItemTextEx(0, 4, "no such column"));
    EXPECT_TRUE(list.DeleteItem(2));
    EXPECT_FALSE(list.DeleteItem(2));
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(ListFixture, SelectedItemOnlyWhenExactlyOneRowIsSelected) {
    EXPECT_EQ(list.GetSelectedItem(), -1);  // empty list
    AddRows(3);
    EXPECT_EQ(list.GetSelectedItem(), -1);  // nothing selected
    list.SelectItem(2);
    EXPECT_EQ(list.GetSelectedItem(), 2);
    // Selecting through the item adds row 0 to the selection and leaves row 2 selected.
    // SelectItem(1) below has to clear both.
    list.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(list.GetSelectedItem(), -1);  // two rows
    list.SelectItem(1);
    EXPECT_EQ(list.GetSelectedItem(), 1);
    EXPECT_EQ(list.selectedItems().size(), 1);
}

TEST_F(ListFixture, CellsAreReadableThroughAccessibility) {
    AddRows(2);
    list.setAccessibleName("Display positions");
    list.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), "Display positions");
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 4);
    QAccessibleInterface* cell = table->cellAt(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Player 1");
}

TEST(DialogUnits, ScaleWithTheFontsAverageCharacterSize) {
    QFont small("DejaVu Sans");
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(20);
    const DialogUnits a(small), b(large);
    EXPECT_GT(a.BaseX(), 0);
    EXPECT_EQ(a.BaseY(), QFontMetrics(small).height());
    // Four horizontal units make one base width and eight vertical units make one base height.
    EXPECT_EQ(a.X(4), a.BaseX());
    EXPECT_EQ(a.Y(8), a.BaseY());
    // A template width keeps its proportion to the font: twice the font, about twice the pixels.
    EXPECT_NEAR(b.X(424), 2 * a.X(424), 2 * 424 / 4);
    // The tolerance above is 2 * 424 / 4 = 212 pixels, wide enough to absorb rounding of the base
    // width, so this line separately demands growth by more than half.
    EXPECT_GT(b.X(424), a.X(424) * 3 / 2);
    EXPECT_EQ(a.Rect(103, 7, 424, 121), QRect(a.X(103), a.Y(7), a.X(424), a.Y(121)));
}
