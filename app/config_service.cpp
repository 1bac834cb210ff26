#include "app/config_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/automation_server.h"
#include "app/config_apply.h"

ConfigService::ConfigService(Engine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

bool ConfigService::Register(QDBusConnection bus, bool bClaimName, QString* pProblem) {
    if (!bus.isConnected()) {
        *pProblem = QStringLiteral("no bus");
        return false;
    }
    if (!bus.registerObject(QString::fromLatin1(kConfigServicePath), this,
                            QDBusConnection::ExportScriptableSlots)) {
        *pProblem = QStringLiteral("the object %1 is taken").arg(kConfigServicePath);
        return false;
    }
    if (bClaimName) {
        const QString problem = ClaimAutomationName(bus);
        if (!problem.isEmpty()) {
            bus.unregisterObject(QString::fromLatin1(kConfigServicePath));
            *pProblem = problem;
            return false;
        }
    }
    return true;
}

QString ConfigService::Apply(const QByteArray& file) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                 static_cast<std::size_t>(file.size()));
    if (!calledFromDBus())
        return QString::fromStdString(ApplyConfigurationFileAndWait(m_engine, bytes).strText);
    // Answered once the change has settled (its ports opened, its file saved): the interface
    // thread goes on at once, and the caller learns what runs. The reply is sent from the thread
    // that answers; the connection is safe to use from any thread.
    setDelayedReply(true);
    QDBusConnection bus = connection();
    const QDBusMessage call = message();
    ApplyConfigurationFile(m_engine, bytes, [bus, call](const ApplyOutcome& outcome) mutable {
        const QString text = QString::fromStdString(outcome.strText);
        bus.send(outcome.bApplied
                     ? call.createReply(text)
                     : call.createErrorReply(QString::fromLatin1(kConfigErrorRefused), text));
    });
    return QString();
}
