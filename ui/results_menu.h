#pragma once
// The results in the main window's menus: View > Results (the Results window, one for the
// window's life, raised when asked again) and File > Export Results... (today's matches as CSV).
//
// Ownership: a child of the main window, which owns it; it owns its two actions and the Results
// window once made, and holds a reference to the engine, which outlives the window.
#include <QObject>

class Engine;
class CZelTenResultsDlg;
class QAction;
class QMenu;
class QWidget;

inline constexpr char kResultsMenuText[] = "&Results";
inline constexpr char kExportResultsMenuText[] = "Export &Results...";

class CResultsMenu : public QObject {
    Q_OBJECT
  public:
    CResultsMenu(QWidget* window, Engine& engine);

    void AddExportTo(QMenu* file);
    void AddViewTo(QMenu* view);

    QAction* ExportAction() const { return m_actExport; }
    QAction* ViewAction() const { return m_actView; }
    // Null until View > Results was first chosen.
    CZelTenResultsDlg* Window() const { return m_window; }

  public Q_SLOTS:
    void ShowResults();
    void ExportResults();

  private:
    QWidget* m_parent;
    Engine& m_engine;
    QAction* m_actExport;
    QAction* m_actView;
    CZelTenResultsDlg* m_window = nullptr;
};
