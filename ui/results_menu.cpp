/*
 * Connects two menu actions to the results code: one opens the Results window, the other runs the
 * export without needing that window.
 */
#include "ui/results_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "ui/results_dlg.h"

CResultsMenu::CResultsMenu(QWidget* window, Engine& engine)
    : QObject(window),
      m_parent(window),
      m_engine(engine),
      m_actExport(new QAction(kExportResultsMenuText, this)),
      m_actView(new QAction(kResultsMenuText, this)) {
    connect(m_actExport, &QAction::triggered, this, &CResultsMenu::ExportResults);
    connect(m_actView, &QAction::triggered, this, &CResultsMenu::ShowResults);
}

void CResultsMenu::AddExportTo(QMenu* file) { file->addAction(m_actExport); }

void CResultsMenu::AddViewTo(QMenu* view) { view->addAction(m_actView); }

void CResultsMenu::ShowResults() {
    // Closing the window only hides it, so the pointer stays good and the same window is filled
    // again and brought to the front.
    if (!m_window) m_window = new CZelTenResultsDlg(m_engine, m_parent);
    m_window->Reload();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void CResultsMenu::ExportResults() { AskAndExportResults(m_parent, m_engine); }
