#pragma once
// The configuration object of the running program on the bus: object /ZelTennis/Configuration,
// interface ZelTennis.Configuration, beside the automation object under the program's name
// ZelTennis.Application. `zeltennis-cfg apply` calls it; docs/automation.md describes it for
// client writers.
//
// Ownership: created by the application shell on the interface thread with the engine it
// serves, which outlives it.
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

class Engine;

inline constexpr char kConfigServicePath[] = "/ZelTennis/Configuration";
inline constexpr char kConfigServiceInterface[] = "ZelTennis.Configuration";
inline constexpr char kConfigErrorRefused[] = "ZelTennis.Configuration.Error.Refused";

class ConfigService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ZelTennis.Configuration")
  public:
    ConfigService(Engine& engine, QObject* parent = nullptr);

    // Exports the object on the connection; with bClaimName the program's name too (a program
    // whose automation object already holds the name passes false). False with the reason.
    bool Register(QDBusConnection bus, bool bClaimName, QString* pProblem);

  public Q_SLOTS:
    // Takes the bytes of a configuration file (at most 16 MiB) over into the running venue and
    // answers what was done, once the change has settled (the reply is delayed; the program goes
    // on meanwhile); a refused file is the error ZelTennis.Configuration.Error.Refused with the
    // reason, and changes nothing.
    Q_SCRIPTABLE QString Apply(const QByteArray& file);

  private:
    Engine& m_engine;
};
