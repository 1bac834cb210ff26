#pragma once
// A session bus of the test's own: a dbus-daemon started for the test and stopped with it, so
// that tests of the automation object never meet the desktop's bus or each other.
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

class PrivateSessionBus {
  public:
    // env: the daemon's environment, which programs it starts for activation inherit.
    explicit PrivateSessionBus(
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
        : PrivateSessionBus(QString(), env) {}
    // deniedName: a well-known name the bus's policy lets nobody own, as a system bus without
    // the venue's policy file does.
    explicit PrivateSessionBus(
        const QString& deniedName,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QStringList args{"--session", "--nofork", "--nopidfile", "--print-address=1"};
        if (!deniedName.isEmpty()) {
            QFile config(m_configDir.filePath("bus.conf"));
            if (!config.open(QIODevice::WriteOnly)) return;
            config.write(
                QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                               "Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/"
                               "busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                               "<auth>EXTERNAL</auth><policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                               "<deny own=\"%1\"/></policy></busconfig>\n")
                    .arg(deniedName)
                    .toUtf8());
            config.close();
            args[0] = "--config-file=" + config.fileName();
        }
        m_daemon.setProcessEnvironment(env);
        m_daemon.start("dbus-daemon", args);
        if (!m_daemon.waitForStarted(10000)) return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_strAddress = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        for (const QString& name : m_connections) QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool Ok() const { return !m_strAddress.isEmpty(); }
    const QString& Address() const { return m_strAddress; }

    // A new connection to the bus (a new unique name), dropped with the bus.
    QDBusConnection Connect() {
        const QString name = "zeltest-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_connections << name;
        return QDBusConnection::connectToBus(m_strAddress, name);
    }
    // Leaves the bus with that connection, as a client that ends does.
    void Disconnect(const QDBusConnection& connection) {
        m_connections.removeAll(connection.name());
        QDBusConnection::disconnectFromBus(connection.name());
    }

  private:
    QTemporaryDir m_configDir;
    QProcess m_daemon;
    QString m_strAddress;
    QStringList m_connections;
};
