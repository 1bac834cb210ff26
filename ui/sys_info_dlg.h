#pragma once
// CZelTenSysInfoDlg: the System Information window, opened from the About window. Three read-only
// texts describe the PC: general (user, processor, operating system, kernel build, network
// protocols), the disk of the data folder, and memory. The facts are read when the window opens.
// Owns its child widgets (Qt parent ownership); the caller owns the dialog.
#include <QColor>
#include <QDialog>
#include <filesystem>

#include "ui/system_facts.h"

class QPlainTextEdit;
class QPushButton;

class CZelTenSysInfoDlg : public QDialog {
    Q_OBJECT
  public:
    // dataFolder: the folder of ZelTenCfg.dat, whose disk the window describes.
    CZelTenSysInfoDlg(QWidget* pParent, std::filesystem::path dataFolder,
                      CSystemSources sources = {});

    // The colours the window paints its face and texts with (the About window hands its own).
    QColor m_crFace;
    QColor m_crText;

  protected:
    // Fills the three texts and applies the colours (on the first show).
    virtual void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::filesystem::path m_dataFolder;
    CSystemSources m_sources;
    bool m_bInitialised = false;
    QPlainTextEdit* m_editGeneral;
    QPlainTextEdit* m_editDisk;
    QPlainTextEdit* m_editMemory;
    QPushButton* m_btnDone;
};

// A text whose lines end in "\r\n", as a QString with the window's line breaks (UTF-8 source).
QString DisplayLinesFromUtf8(const std::string& text);
