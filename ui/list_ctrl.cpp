/*
 * Builds a report-style table on top of QTreeWidget. AddColumn only records columns; CreateColumns
 * applies them and has to run before cells beyond the first can be written. Each row is then
 * started through subitem 0 of SetItemTextEx and completed through the others.
 */
#include "ui/list_ctrl.h"

#include <QFontMetrics>
#include <QHeaderView>

CZelTenListCtrl::CZelTenListCtrl(QWidget* parent) : QTreeWidget(parent) {
    // A report view: full-row select, several rows selectable, no tree decoration.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

// Adds to three arrays that must stay equally long, as one column index is used for all of them.
void CZelTenListCtrl::AddColumn(const QString& title, unsigned format, std::uint32_t width) {
    m_arrTitles.push_back(title);
    m_arrFormats.push_back(format);
    m_arrWidths.push_back(width);
}

// An unknown format or a column outside the table falls back to left alignment.
Qt::Alignment CZelTenListCtrl::AlignmentOf(int column) const {
    if (column < 0 || column >= GetColumnCount()) return Qt::AlignLeft | Qt::AlignVCenter;
    switch (m_arrFormats[column]) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// A title 40 pixels wide with width 0 gives 55. A column outside the table gives 0.
int CZelTenListCtrl::ColumnWidthFor(int column) const {
    if (column < 0 || column >= GetColumnCount()) return 0;
    if (m_arrWidths[column] != 0) return static_cast<int>(m_arrWidths[column]);
    // The list's own font measures the title, as the list draws its texts with it.
    return fontMetrics().horizontalAdvance(m_arrTitles[column]) + 15;
}

void CZelTenListCtrl::CreateColumns() {
    const int n = GetColumnCount();
    setColumnCount(n);
    auto* headerItem = new QTreeWidgetItem();
    for (int i = 0; i < n; ++i) {
        headerItem->setText(i, m_arrTitles[i]);
        headerItem->setTextAlignment(i, AlignmentOf(i));
    }
    // The tree takes ownership of the header item and drops the one before it.
    setHeaderItem(headerItem);
    for (int i = 0; i < n; ++i) {
        header()->setSectionResizeMode(i, QHeaderView::Interactive);
        setColumnWidth(i, ColumnWidthFor(i));
    }
    // The default minimum section size can widen a very narrow column in the loop above, so it is
    // lowered before column 0 is set again.
    header()->setMinimumSectionSize(1);
    // The narrow first column holds no text; give it its table width even so.
    if (n > 0) setColumnWidth(0, ColumnWidthFor(0));
}

bool CZelTenListCtrl::SetItemTextEx(int row, int subitem, const QString& text,
                                    std::intptr_t param) {
    if (subitem == 0) {
        // With 3 rows, a request for row 7 inserts at index 3. Further cells must then use 3,
        // since row 7 does not exist. Writing subitem 0 twice inserts two rows rather than
        // replacing the text.
        const int at = qBound(0, row, topLevelItemCount());
        auto* item = new QTreeWidgetItem();
        // Alignment is set per item here, so rows have to be added after the columns are recorded.
        for (int i = 0; i < GetColumnCount(); ++i) item->setTextAlignment(i, AlignmentOf(i));
        item->setText(0, text);
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(param));
        insertTopLevelItem(at, item);
        return true;
    }
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr || subitem < 0 || subitem >= columnCount()) return false;
    item->setText(subitem, text);
    return true;
}

QString CZelTenListCtrl::GetItemText(int row, int subitem) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(subitem) : QString();
}

// A missing row gives 0, the same as a row stored without a param.
std::intptr_t CZelTenListCtrl::GetItemData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? static_cast<std::intptr_t>(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

bool CZelTenListCtrl::DeleteItem(int row) {
    // Taking the item out passes its ownership to this method, so it must be deleted here.
    QTreeWidgetItem* item = takeTopLevelItem(row);
    if (item == nullptr) return false;
    delete item;
    return true;
}

void CZelTenListCtrl::DeleteAllItems() { clear(); }

int CZelTenListCtrl::GetSelectedItem() const {
    if (topLevelItemCount() == 0) return -1;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() != 1) return -1;
    return indexOfTopLevelItem(selected.front());
}

void CZelTenListCtrl::SelectItem(int row) {
    // Clearing comes before the row is looked up, so an index that does not exist leaves nothing
    // selected.
    clearSelection();
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return;
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
