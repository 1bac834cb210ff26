/*
 * Keeps a count of holds for each bus client and tells the program when the first hold arrives and
 * the last one goes. Bus calls come in through Attach and Release, which read the caller's unique
 * name from the message and hand it to Add or Drop; a client that leaves the bus reaches Drop
 * through the watcher. Add and Drop alone change m_holds. Register has to succeed before a client
 * can reach the object.
 */
#include "app/automation_server.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

AutomationServer::AutomationServer(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {
    m_watcher.setConnection(m_bus);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // Passes the client's whole count, so one call of Drop clears the entry however often the
    // client attached. An unknown client yields 0, on which Drop does nothing.
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& client) { Drop(client, m_holds.value(client)); });
}

AutomationServer::~AutomationServer() {
    // A failed Register leaves no export of its own behind. Unregistering regardless could remove
    // something that other code put on the same connection.
    if (!m_bRegistered) return;
    m_bus.unregisterObject(kAutomationPath);
    m_bus.unregisterService(kAutomationService);
}

AutomationServer::Registration AutomationServer::Register() {
    if (m_bRegistered) return Registration::Registered;
    if (!m_bus.isConnected()) {
        const QString why = m_bus.lastError().message();
        m_strProblem = "no session bus" + (why.isEmpty() ? QString() : " (" + why + ")");
        return Registration::NoSessionBus;
    }
    // The export comes before the claim: clients can call as soon as the name is owned, and must
    // find the object there.
    if (!m_bus.registerObject(
            kAutomationPath, this,
            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals)) {
        m_strProblem = QString("the object %1 could not be exported").arg(kAutomationPath);
        return Registration::Failed;
    }
    const QString problem = ClaimAutomationName(m_bus);
    if (!problem.isEmpty()) {
        m_bus.unregisterObject(kAutomationPath);
        m_strProblem = problem;
        // The result depends on how ClaimAutomationName words its text. Changing the words
        // "another program" there would turn NameTaken into Failed.
        return problem.startsWith("another program") ? Registration::NameTaken
                                                     : Registration::Failed;
    }
    m_bRegistered = true;
    return Registration::Registered;
}

QString ClaimAutomationName(QDBusConnection& bus) {
    // Without queueing: a second program in the same session must not silently take over the
    // name when the first one ends.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(kAutomationService,
                                         QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid()) {
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) return {};
        return QString("another program holds the name %1").arg(kAutomationService);
    }
    // The bus answers a name its policy does not let this user own with AccessDenied; the name
    // may well be free.
    if (reply.error().type() == QDBusError::AccessDenied)
        return QString(
                   "the bus's policy refused the name %1 to this user (%2); the bus needs a "
                   "policy that lets the venue's user own it, see docs/automation.md")
            .arg(kAutomationService, reply.error().message());
    return QString("the name %1 could not be claimed (%2)")
        .arg(kAutomationService, reply.error().message());
}

void AutomationServer::Attach() {
    // A direct C++ call carries no bus message, so there is no client to count.
    if (!calledFromDBus()) return;
    Add(message().service());
}

void AutomationServer::Release() {
    if (!calledFromDBus()) return;
    const QString client = message().service();
    if (!m_holds.contains(client)) {
        sendErrorReply(kAutomationErrorNotAttached,
                       "This client has not attached to ZelTennis.Application.");
        return;
    }
    Drop(client, 1);
}

QString AutomationServer::Version() const { return QStringLiteral(ZELTEN_VERSION); }

int AutomationServer::ClientCount() const { return GetClientCount(); }

void AutomationServer::Add(const QString& client) {
    const bool bFirst = m_holds.isEmpty();
    if (!m_holds.contains(client)) {
        // The watch has to precede the check below: a departure before the check is found by it, a
        // later one is signalled by the watcher.
        m_watcher.addWatchedService(client);
        // The client may have left between its call and the watch; then no signal would come.
        if (!m_bus.interface()->isServiceRegistered(client).value()) {
            m_watcher.removeWatchedService(client);
            return;
        }
        m_holds.insert(client, 1);
        emit ClientCountChanged(GetClientCount());
    } else {
        ++m_holds[client];
    }
    if (bFirst) emit Held();
}

void AutomationServer::Drop(const QString& client, int holds) {
    auto it = m_holds.find(client);
    if (it == m_holds.end() || holds <= 0) return;
    // For a client with 3 holds, Release passes 1 and leaves 2; if the client then leaves the bus,
    // 2 is passed, 0 remains and the entry goes.
    it.value() -= holds;
    if (it.value() > 0) return;
    // Erased before the signals, so that slots reading GetClientCount() or IsHeld() see the new
    // state.
    m_holds.erase(it);
    m_watcher.removeWatchedService(client);
    emit ClientCountChanged(GetClientCount());
    if (m_holds.isEmpty()) emit LastReleased();
}
