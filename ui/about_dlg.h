#pragma once
// CZelTenAboutDlg: the About window, opened from the main window. It shows the product name and
// version, the maker's address, phone, fax, e-mail and web site (the last two as links), the logo,
// and opens the System Information window. The constructor sets this program's texts; a caller
// may change the public texts before exec(). Owns its child widgets (Qt parent ownership); the
// caller owns the dialog.
#include <QColor>
#include <QDialog>
#include <array>
#include <filesystem>
#include <string>

class CZelTenHyperLink;
class QLabel;
class QPushButton;
class QTextEdit;

class CZelTenAboutDlg : public QDialog {
    Q_OBJECT
  public:
    // dataFolder: the folder of ZelTenCfg.dat (the System Information window describes its disk).
    CZelTenAboutDlg(QWidget* pParent, std::filesystem::path dataFolder);

    // Single-byte (Latin-1) texts, as the rest of the program keeps them.
    std::string m_strProductTitle;                 // caption "About <title>"
    std::array<std::string, 5> m_arrProductLines;  // centred beside the logo
    std::array<std::string, 4> m_arrAddressLines;
    std::string m_strWebSite;  // the link's text
    std::string m_strWebLink;  // the link's target
    std::string m_strPhone;
    std::string m_strFax;
    std::string m_strEmail;         // the link's text
    std::string m_strEmailAddress;  // target "mailto:" + address
    bool m_bWebSitePrefix = false;  // "Web Site: " before the web-site text
    bool m_bPhonePrefix = true;     // "Phone: " before the number

    // The face and text colours of the buttons, taken at construction.
    const QColor m_crFace;
    const QColor m_crText;

    // Runs the System Information window modally with this window's colours.
    void OnSystem();

  protected:
    // Fills the controls from the texts above (on the first show).
    virtual void OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::filesystem::path m_dataFolder;
    bool m_bInitialised = false;
    QTextEdit* m_editProduct;
    QTextEdit* m_editAddress;
    QLabel* m_staticFax;
    QLabel* m_staticPhone;
    CZelTenHyperLink* m_linkEmail;
    CZelTenHyperLink* m_linkWeb;
    QPushButton* m_btnSystem;
    QPushButton* m_btnDone;
};
