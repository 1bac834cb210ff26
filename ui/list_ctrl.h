#pragma once
// The list of every window and dialog: a report view whose columns come from a table of titles,
// formats and widths kept by the list itself. Rows are reached by index; each row can carry one
// integer (its "param"). Cells are plain text, so screen readers and test tools read them through
// Qt's accessibility bridge as the operator sees them.
//
// Ownership: a list is a child widget of its window and is deleted with it; its items belong to
// the list.
#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <vector>

// Column formats of the column table.
inline constexpr unsigned LVCFMT_LEFT = 0;
inline constexpr unsigned LVCFMT_RIGHT = 1;
inline constexpr unsigned LVCFMT_CENTER = 2;

class CZelTenListCtrl : public QTreeWidget {
    Q_OBJECT
  public:
    explicit CZelTenListCtrl(QWidget* parent = nullptr);

    // Appends one entry to the column table. width is in pixels; 0 means the pixel width of the
    // title plus 15.
    void AddColumn(const QString& title, unsigned format, std::uint32_t width);
    // Sets up the columns from the table, in table order (again from scratch when called again).
    void CreateColumns();
    int GetColumnCount() const { return static_cast<int>(m_arrTitles.size()); }
    // The width a column gets from the table.
    int ColumnWidthFor(int column) const;

    // Subitem 0 inserts a new row at row (clamped to the end), with text in its first cell and
    // param as its data; any other subitem sets that cell of an existing row (FALSE when the row
    // or column does not exist).
    bool SetItemTextEx(int row, int subitem, const QString& text, std::intptr_t param = 0);
    QString GetItemText(int row, int subitem) const;
    std::intptr_t GetItemData(int row) const;
    int GetItemCount() const { return topLevelItemCount(); }
    bool DeleteItem(int row);
    void DeleteAllItems();

    // -1 unless exactly one row is selected; otherwise the index of that row.
    int GetSelectedItem() const;
    // Clears the selection, then selects row and makes it the current row.
    void SelectItem(int row);

  private:
    Qt::Alignment AlignmentOf(int column) const;

    std::vector<QString> m_arrTitles;
    std::vector<unsigned> m_arrFormats;
    std::vector<std::uint32_t> m_arrWidths;
};
