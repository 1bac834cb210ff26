#pragma once
// The automation object of the running program on the session bus: the service
// "ZelTennis.Application" with one object that other programs attach to (and so keep the program
// running after the operator has closed the window) and release again. docs/automation.md
// describes the interface for client writers.
//
// Ownership: created by the application shell on the interface thread, which it never leaves;
// the window learns of holds through its signals and never keeps a pointer to it.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QMap>
#include <QObject>
#include <QString>

inline constexpr char kAutomationService[] = "ZelTennis.Application";
inline constexpr char kAutomationPath[] = "/ZelTennis/Application";
inline constexpr char kAutomationInterface[] = "ZelTennis.Application";
inline constexpr char kAutomationErrorNotAttached[] = "ZelTennis.Application.Error.NotAttached";

// Claims kAutomationService on bus without queueing or replacement. Empty when it is this
// connection's now; else the reason in one phrase: another program holds it, the bus's policy
// refuses it to this user (a system bus without the venue's policy file; docs/automation.md
// says how to install one), or the bus's own error.
QString ClaimAutomationName(QDBusConnection& bus);

class AutomationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ZelTennis.Application")
  public:
    enum class Registration { Registered, NoSessionBus, NameTaken, Failed };

    explicit AutomationServer(QDBusConnection bus, QObject* parent = nullptr);
    // Gives the name and the object up again.
    ~AutomationServer() override;

    // Exports the object and claims the service name. Anything but Registered leaves the
    // program without automation; GetProblem() then says why, in one sentence.
    Registration Register();
    const QString& GetProblem() const { return m_strProblem; }

    // Clients (unique bus names) holding the object, and their holds in all.
    int GetClientCount() const { return static_cast<int>(m_holds.size()); }
    bool IsHeld() const { return !m_holds.isEmpty(); }

    // --- The bus interface -----------------------------------------------------------------
  public Q_SLOTS:
    // Adds one hold of the calling client. While any client holds the object, closing the
    // window only hides it and the ports keep running.
    Q_SCRIPTABLE void Attach();
    // Gives one hold of the calling client back; an error when it holds none. A client that
    // leaves the bus gives all its holds back.
    Q_SCRIPTABLE void Release();
    // The program's version, for instance "2.49.3".
    Q_SCRIPTABLE QString Version() const;
    // Number of clients that hold the object.
    Q_SCRIPTABLE int ClientCount() const;

  Q_SIGNALS:
    // On the bus: the number of holding clients changed.
    Q_SCRIPTABLE void ClientCountChanged(int count);
    // In the program only: the first client attached / the last hold went.
    void Held();
    void LastReleased();

  private:
    void Add(const QString& client);
    void Drop(const QString& client, int holds);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    QMap<QString, int> m_holds;  // unique bus name -> holds (> 0)
    bool m_bRegistered = false;
    QString m_strProblem;
};
