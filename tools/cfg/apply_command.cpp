#include "tools/cfg/apply_command.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <iostream>

#include "config/config_check.h"
#include "config/config_file.h"
#include "config/configuration.h"
#include "config/safe_file.h"
#include "tools/cfg/config_source.h"

namespace {

constexpr char kService[] = "ZelTennis.Application";
constexpr char kPath[] = "/ZelTennis/Configuration";
constexpr char kInterface[] = "ZelTennis.Configuration";
// Closing the outputs may wait up to 10 s per thread.
constexpr int kCallTimeoutMs = 120000;

int Fail(const std::string& message) {
    std::cerr << "zeltennis-cfg: " << message << "\n";
    return 1;
}

}  // namespace

int ApplyCommand(const std::string& jsonFile, bool bSystemBus) {
    // A JSON file may well be larger than the configuration file it describes.
    const WholeFile file = ReadWholeFile(jsonFile, 16 * kMaxConfigFileBytes);
    if (file.status == WholeFileStatus::kMissing) return Fail(jsonFile + ": no such file");
    if (file.status != WholeFileStatus::kRead) return Fail(file.error);
    CZelTenConfiguration config;
    const ConfigSourceRead read = ReadConfigJson(file.bytes, config);
    if (!read.bRead) return Fail(jsonFile + ": " + read.problems.front().Text());
    // The same reading and check as write: what is refused never leaves this machine's tool.
    std::vector<ConfigFinding> findings = read.problems;
    for (std::vector<ConfigFinding> more : {CheckConfiguration(config), CheckDeviceNames(config)})
        findings.insert(findings.end(), more.begin(), more.end());
    for (const ConfigFinding& f : findings)
        std::cerr << "zeltennis-cfg: "
                  << (f.severity == ConfigSeverity::kRefuse ? "error" : "warning") << ": "
                  << f.Text() << "\n";
    if (RefusesConfiguration(findings)) return Fail(jsonFile + " not applied: it has errors");
    const std::vector<std::uint8_t> bytes = EncodeConfigurationFile(config);

    // The bus classes want an application object; this one never runs an event loop.
    int argc = 1;
    char name[] = "zeltennis-cfg";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QDBusConnection bus = bSystemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Fail(std::string("no ") + (bSystemBus ? "system" : "session") + " bus to reach " +
                    "the running program on");
    // Only a program that runs now: calling the name would otherwise start a new one.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value())
        return Fail(std::string("no running ZelTennis on the ") +
                    (bSystemBus ? "system" : "session") + " bus; nothing was applied");
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Apply"));
    call << QByteArray(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qsizetype>(bytes.size()));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) return Fail(reply.errorMessage().toStdString());
    if (reply.arguments().isEmpty()) return Fail("the program gave no answer");
    std::cout << reply.arguments().front().toString().toStdString() << "\n";
    return 0;
}
