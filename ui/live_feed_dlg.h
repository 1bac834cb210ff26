#pragma once
// "Live Feed...": the settings of the live feed (broker, TLS, credentials, topic prefix), a Test
// button that connects once and says what happened, and the feed's state while it runs
// (connected, messages sent, last error). The password is never shown: its field stays empty
// while a stored one is kept, and typing replaces it.
//
// Ownership: run modally by the main window on the stack; it reads the running feed's state
// through the function it is given, which must stay valid while the dialog is open. The Test
// runs on a thread of the dialog's own, joined before the dialog goes.
#include <QDialog>
#include <atomic>
#include <functional>
#include <thread>

#include "feed/connection_check.h"
#include "feed/live_feed.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

class CZelTenLiveFeedDlg : public QDialog {
    Q_OBJECT
  public:
    // state: the running feed's state; null when the feed is off.
    CZelTenLiveFeedDlg(const CLiveFeedSettings& settings, std::function<CLiveFeedState()> state,
                       QWidget* parent = nullptr);
    ~CZelTenLiveFeedDlg() override;

    // The settings as the fields give them (the stored password unless one was typed).
    CLiveFeedSettings GetSettings() const;

    // The parts, for the tests.
    QCheckBox* EnabledCheck() const { return m_checkEnabled; }
    QLineEdit* HostEdit() const { return m_editHost; }
    QSpinBox* PortSpin() const { return m_spinPort; }
    QCheckBox* TlsCheck() const { return m_checkTls; }
    QLineEdit* UserEdit() const { return m_editUser; }
    QLineEdit* PasswordEdit() const { return m_editPassword; }
    QLineEdit* PrefixEdit() const { return m_editPrefix; }
    QLineEdit* VenueEdit() const { return m_editVenue; }
    QPushButton* TestButton() const { return m_btnTest; }
    QLabel* TestResult() const { return m_labelTest; }
    QLabel* StateLabel() const { return m_labelState; }
    QLabel* SentLabel() const { return m_labelSent; }
    QLabel* ErrorLabel() const { return m_labelError; }
    // Shown while the fields would send a password to another machine without TLS.
    QLabel* ClearPasswordWarning() const { return m_labelClearPassword; }

  public Q_SLOTS:
    void OnTest();
    void accept() override;

  private Q_SLOTS:
    void OnTick();

  private:
    void ShowTls();
    void ShowPasswordWarning();

    CLiveFeedSettings m_settings;
    std::function<CLiveFeedState()> m_state;
    QCheckBox* m_checkEnabled = nullptr;
    QLineEdit* m_editHost = nullptr;
    QSpinBox* m_spinPort = nullptr;
    QCheckBox* m_checkTls = nullptr;
    QLineEdit* m_editCaFile = nullptr;
    QLineEdit* m_editCertFile = nullptr;
    QLineEdit* m_editKeyFile = nullptr;
    QLineEdit* m_editUser = nullptr;
    QLineEdit* m_editPassword = nullptr;
    QLabel* m_labelClearPassword = nullptr;
    QLineEdit* m_editClientId = nullptr;
    QLineEdit* m_editPrefix = nullptr;
    QLineEdit* m_editVenue = nullptr;
    QPushButton* m_btnTest = nullptr;
    QLabel* m_labelTest = nullptr;
    QLabel* m_labelState = nullptr;
    QLabel* m_labelSent = nullptr;
    QLabel* m_labelError = nullptr;
    QTimer* m_timer = nullptr;

    std::thread m_testThread;
    std::atomic<bool> m_bTestDone{false};
    CFeedCheck m_testResult;  // written by the test thread before m_bTestDone
};
