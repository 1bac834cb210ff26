/*
 * Keeps a table of columns in parallel vectors and derives the widths of the tree widget's real
 * columns from it. AddColumn fills the table and CreateColumns builds the columns; after that
 * SetItemTextEx inserts rows and sets cells, and each text wider than the column's widest so far
 * leads to FitColumns. The widest widths only grow until the list is emptied or all cells are
 * measured again. A text set on an item directly, past SetItemTextEx, is not noticed until such a
 * measurement.
 */
#include "ui/list_ctrl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>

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
    // Otherwise the header would stretch the last column over the free room and override its
    // fitted width.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

// The six vectors share one index and must grow together. GetColumnCount() counts this table,
// while columnCount() counts the widget's real columns; the two may differ until CreateColumns has
// run.
void CZelTenListCtrl::AddColumn(const QString& title, unsigned format, std::uint32_t width) {
    m_arrTitles.push_back(title);
    m_arrFormats.push_back(format);
    m_arrWidths.push_back(width);
    m_arrSamples.emplace_back();
    m_arrElastic.push_back(false);
    m_arrWidest.push_back(0);
}

void CZelTenListCtrl::SetColumnSamples(int column, const QStringList& samples) {
    if (column < 0 || column >= GetColumnCount()) return;
    m_arrSamples[column] = samples;
    // Before the real columns exist there is nothing to fit; CreateColumns does it later with
    // these samples.
    if (columnCount() == GetColumnCount()) FitColumns();
}

void CZelTenListCtrl::SetColumnElastic(int column, bool bElastic) {
    if (column < 0 || column >= GetColumnCount()) return;
    m_arrElastic[column] = bElastic;
    if (columnCount() == GetColumnCount()) FitColumns();
}

// An empty text needs no room, so empty cells never widen a column. With a text of 100 pixels and
// a focus margin of 2, margin is 3 and the result 100 + 6 + 2 = 108.
int CZelTenListCtrl::CellWidthFor(const QString& text) const {
    if (text.isEmpty()) return 0;
    // The item view draws a cell's text inside a margin on either side (the style's focus frame
    // margin and one pixel), and cuts what does not fit with "...".
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
}

// The column is not checked here; callers pass one that is in the table. The title is measured in
// the header's font, which can differ from the list's: a table width of 40 with a title of 60
// pixels gives 75.
int CZelTenListCtrl::LeastWidthFor(int column) const {
    int width = ColumnWidthFor(column);
    // The header's title, by the rule of a column without a width of its own.
    if (!m_arrTitles[column].isEmpty())
        width =
            std::max(width, header()->fontMetrics().horizontalAdvance(m_arrTitles[column]) + 15);
    return width;
}

// Samples are measured at each call, so a new font needs no extra step for them, unlike the stored
// cell widths.
int CZelTenListCtrl::FittedWidthFor(int column) const {
    if (column < 0 || column >= GetColumnCount()) return 0;
    int width = std::max(LeastWidthFor(column), m_arrWidest[column]);
    for (const QString& sample : m_arrSamples[column])
        width = std::max(width, CellWidthFor(sample));
    return width;
}

void CZelTenListCtrl::FitColumns() {
    const int n = std::min(GetColumnCount(), columnCount());
    // Setting a width can make a scroll bar come or go, and the resize that follows would enter
    // here again; m_bFitting ends that at once.
    if (n == 0 || m_bFitting) return;
    m_bFitting = true;
    std::vector<int> widths(static_cast<std::size_t>(n));
    long long total = 0;
    for (int i = 0; i < n; ++i) total += widths[i] = FittedWidthFor(i);
    // Before the list is shown its viewport has no size yet; the area it will have is known.
    const int room = isVisible() ? viewport()->width() : maximumViewportSize().width();
    long long excess = total - room;
    if (excess > 0) {
        // The elastic columns give back what they have beyond their table width, in proportion.
        long long spare = 0;
        for (int i = 0; i < n; ++i)
            if (m_arrElastic[i]) spare += widths[i] - LeastWidthFor(i);
        if (spare > 0) {
            // When the elastic columns cannot give enough, they all shrink to their least width
            // and the rest is left to scrolling.
            const long long take = std::min(excess, spare);
            for (int i = 0; i < n; ++i) {
                if (!m_arrElastic[i]) continue;
                const long long own = widths[i] - LeastWidthFor(i);
                // Rounded up, so that the shares together cover the excess. With 150 and 50 to
                // spare and 99 too many, the exact shares 74.25 and 24.75 become 75 and 25. As
                // take is at most spare, no share exceeds what its column has.
                widths[i] -= static_cast<int>((own * take + spare - 1) / spare);
                widths[i] = std::max(widths[i], LeastWidthFor(i));
            }
        }
    }
    // A width the user has dragged lasts until the next fit, which sets the computed one again.
    for (int i = 0; i < n; ++i)
        if (columnWidth(i) != widths[i]) setColumnWidth(i, widths[i]);
    m_bFitting = false;
}

void CZelTenListCtrl::NoteText(int column, const QString& text) {
    if (column < 0 || column >= GetColumnCount()) return;
    const int width = CellWidthFor(text);
    // Only growth leads to a new fit, so a cell rewritten with a text of the same width costs one
    // measurement.
    if (width <= m_arrWidest[column]) return;
    m_arrWidest[column] = width;
    FitColumns();
}

// Reads the texts now in the rows, so the widths of texts that are gone are forgotten. It does not
// touch the columns; FitColumns has to follow.
void CZelTenListCtrl::MeasureAllCells() {
    std::fill(m_arrWidest.begin(), m_arrWidest.end(), 0);
    for (int r = 0; r < topLevelItemCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c)
            m_arrWidest[c] = std::max(m_arrWidest[c], CellWidthFor(topLevelItem(r)->text(c)));
}

void CZelTenListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

void CZelTenListCtrl::changeEvent(QEvent* event) {
    QTreeWidget::changeEvent(event);
    // Stored pixel widths belong to the old font, and the cell margin comes from the style, so
    // either change makes them stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        MeasureAllCells();
        FitColumns();
    }
}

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

// A width from the table wins even over a longer title. With a width of 0, a title of 30 pixels
// gives 45.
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
    // The widget takes the item over and deletes its former header, so this can be called again.
    setHeaderItem(headerItem);
    for (int i = 0; i < n; ++i) {
        header()->setSectionResizeMode(i, QHeaderView::Interactive);
        setColumnWidth(i, ColumnWidthFor(i));
    }
    // The header's usual minimum would widen a very narrow column, so it is lowered before the
    // first column gets its width once more.
    header()->setMinimumSectionSize(1);
    // The narrow first column holds no text; give it its table width even so.
    if (n > 0) setColumnWidth(0, ColumnWidthFor(0));
    MeasureAllCells();
    FitColumns();
}

// Subitem 0 always inserts and never changes an existing first cell; param is used only then. Row
// 9 in a list of three is inserted at 3, a negative row at 0.
bool CZelTenListCtrl::SetItemTextEx(int row, int subitem, const QString& text,
                                    std::intptr_t param) {
    if (subitem == 0) {
        const int at = qBound(0, row, topLevelItemCount());
        auto* item = new QTreeWidgetItem();
        // Alignment belongs to the item, not to the column, so every new row is given it.
        for (int i = 0; i < GetColumnCount(); ++i) item->setTextAlignment(i, AlignmentOf(i));
        item->setText(0, text);
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(param));
        insertTopLevelItem(at, item);
        NoteText(0, text);
        return true;
    }
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr || subitem < 0 || subitem >= columnCount()) return false;
    item->setText(subitem, text);
    NoteText(subitem, text);
    return true;
}

QString CZelTenListCtrl::GetItemText(int row, int subitem) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(subitem) : QString();
}

// 0 stands for a missing row as well as for a row whose param is 0.
std::intptr_t CZelTenListCtrl::GetItemData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? static_cast<std::intptr_t>(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

bool CZelTenListCtrl::DeleteItem(int row) {
    // Taking the item out of the tree passes its ownership to this method. The column widths stay
    // as they are, even if this row had the widest text.
    QTreeWidgetItem* item = takeTopLevelItem(row);
    if (item == nullptr) return false;
    delete item;
    return true;
}

void CZelTenListCtrl::DeleteAllItems() {
    clear();
    // A list filled again measures its new texts afresh.
    std::fill(m_arrWidest.begin(), m_arrWidest.end(), 0);
    FitColumns();
}

int CZelTenListCtrl::GetSelectedItem() const {
    if (topLevelItemCount() == 0) return -1;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() != 1) return -1;
    return indexOfTopLevelItem(selected.front());
}

// A row that does not exist leaves nothing selected.
void CZelTenListCtrl::SelectItem(int row) {
    clearSelection();
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) return;
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
