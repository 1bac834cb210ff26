#pragma once
// The list of every window and dialog: a report view whose columns come from a table of titles,
// formats and widths kept by the list itself. A column is at least its table width and as wide
// as its widest text in the list's font: its title, every cell it has held since the list was
// last emptied, and the samples it was given (the texts it must hold before a row shows them);
// an elastic column (names, ports) gives width back, down to its table and title width, while the
// list has no room for every column at its widest, and its longest texts then end in "...". Rows
// are reached by index; each row can carry one integer (its "param"). Cells are plain text, so
// screen readers and test tools read them through Qt's accessibility bridge as the operator sees
// them.
//
// Ownership: a list is a child widget of its window and is deleted with it; its items belong to
// the list.
#include <QString>
#include <QStringList>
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
    // Texts the column must hold whole even before a row shows them ("AD-40" in a game column).
    void SetColumnSamples(int column, const QStringList& samples);
    void SetColumnElastic(int column, bool bElastic);
    // What a cell needs to show `text` whole: the text and the cell's margins.
    int CellWidthFor(const QString& text) const;
    // The width the column needs for its widest text, and at least its table width.
    int FittedWidthFor(int column) const;
    // Sets every column to its fitted width, the elastic ones narrowed to what the list has room
    // for. Done by CreateColumns, by every wider text, and when the list's size or font changes.
    void FitColumns();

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

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    Qt::Alignment AlignmentOf(int column) const;
    // The table width, or the title's when that is wider: what an elastic column keeps.
    int LeastWidthFor(int column) const;
    void NoteText(int column, const QString& text);
    void MeasureAllCells();

    std::vector<QString> m_arrTitles;
    std::vector<unsigned> m_arrFormats;
    std::vector<std::uint32_t> m_arrWidths;
    std::vector<QStringList> m_arrSamples;
    std::vector<bool> m_arrElastic;
    std::vector<int> m_arrWidest;  // the widest cell text of each column, in pixels
    bool m_bFitting = false;
};
