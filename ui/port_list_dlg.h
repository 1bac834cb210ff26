#pragma once
// The list dialog of the working copy's port records, one row per input or output: the list
// with OK, Cancel, Edit (also a double click), Add, Remove and Monitor, the edit and add paths
// with their conflict check, the removal question and Cancel's question. The Inputs and Outputs
// dialogs are its two faces (Record = CZelTenPortInput or CZelTenPortOutput); each gives its
// texts, its columns after "Port" and their cells, the editor of one record, the checks a record
// of its kind adds to the port conflicts, and what Monitor does. OK is the commit of
// CZelTenConfigDlg.
//
// Ownership: as CZelTenConfigDlg; the list and the buttons are child widgets of the dialog, and
// an editor lives on the stack of the handler that runs it.
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "config/port_input.h"
#include "config/port_output.h"
#include "ui/config_dlg.h"

class CZelTenListCtrl;

template <class Record>
class PortListDlg : public CZelTenConfigDlg {
  public:
    // A list column after "#" and "Port".
    struct Column {
        const char* pszTitle;
        unsigned nFormat;  // LVCFMT_*
        std::uint32_t nWidth;
        QStringList samples;  // every text it must show whole (SetColumnSamples)
    };
    // What one kind of record shows and says, and its editor; the texts are the dialog's own,
    // used exactly.
    struct Face {
        const char* pszObjectName;
        const char* pszTitle;  // also the list's accessible name
        QSize minimumListSize;
        std::uint32_t nPortWidth;
        std::vector<Column> columns;
        QStringList (*cells)(const Record&);  // the texts of the columns above, in their order
        Record (*newRecord)();                // what Add starts the editor on
        bool (*runEditor)(Record&);           // the editor on the record; true on its OK
        // Add with no port chosen says "No port entered." and adds nothing.
        bool (*noPortChosen)(const Record&);
        const char* pszSelectToEdit;  // no row selected
        const char* pszSelectToRemove;
        const char* pszSelectToMonitor;
        const char* pszConflicts;        // the first line of a conflict message
        const char* pszNotChanged;       // its last after an edit
        const char* pszNotAdded;         // its last after an add
        const char* pszSamePortAsOther;  // a record of the other kind on the same port
        const char* pszRemoveQuestion;   // %1 the row number from 1, %2 the port's name
        const char* pszCancelQuestion;
    };

    void OnEdit();
    void OnAdd();
    void OnRemove();
    void OnMonitor();
    void OnCancel() override;

    CZelTenListCtrl* List() const { return m_list; }

  protected:
    // face must outlive the dialog (the faces keep it static).
    PortListDlg(ChangeService* pChanges, QWidget* pParent, const Face& face);
    PortListDlg(Engine* pEngine, QWidget* pParent, const Face& face);

    // The number of conflicts of `record` with the working copy: the port conflicts below and
    // whatever a record of this kind must keep to; their lines are appended to strMsg. nSkip is
    // the index of the record being edited, -1 for a new one.
    virtual int Validate(const Record& record, QString& strMsg, int nSkip) = 0;
    // Monitor on row i (selected): the live record at that index, not the working copy's.
    virtual void MonitorRow(int i) = 0;

    // The conflicts every port record has, in this order: "Port name" for each other record of
    // its kind (all but nSkip) with the same port name, "Port number" for each with the same
    // port kind and number, and pszSamePortAsOther for each record of the other kind with the
    // same port kind and number. Appended to strMsg; returns their number.
    int PortConflicts(const Record& record, QString& strMsg, int nSkip) const;

  private:
    void BuildWidgets();
    void InitList();
    void FillList();

    const Face& m_face;
    CZelTenListCtrl* m_list = nullptr;
};

extern template class PortListDlg<CZelTenPortInput>;
extern template class PortListDlg<CZelTenPortOutput>;
