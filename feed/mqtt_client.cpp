/*
 * Builds libmosquitto clients and words the library's failures. MakeMqttClient starts the library
 * on first use, then applies credentials before TLS and stops at the first setting refused,
 * destroying the handle so that a half-configured client is not returned. MqttErrorText takes the
 * library's result codes and MqttRefusedText the broker's CONNACK codes; the numbers overlap, so
 * each code must go to its own function.
 */
#include "feed/mqtt_client.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <mutex>

void InitMqttLibrary() {
    // Threads arriving during the first call wait here until the library's start has finished.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

mosquitto* MakeMqttClient(const CLiveFeedSettings& s, void* obj, std::string* error) {
    InitMqttLibrary();
    // An empty client id becomes null, which makes the library generate one; it accepts that only
    // with a clean session, the true here.
    mosquitto* m =
        mosquitto_new(s.strClientId.empty() ? nullptr : s.strClientId.c_str(), true, obj);
    if (!m) {
        *error =
            std::string("the MQTT library cannot make a client (") + std::strerror(errno) + ")";
        return nullptr;
    }
    // A score is a small message that should leave at once, not wait for the last one's ACK.
    mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
    int rc = MOSQ_ERR_SUCCESS;
    if (!s.strUser.empty())
        rc = mosquitto_username_pw_set(m, s.strUser.c_str(),
                                       s.strPassword.empty() ? nullptr : s.strPassword.c_str());
    // Skipped after a credentials failure, so that its code is not overwritten. Without a CA file
    // the system's certificate folder is used, as the library needs one or the other.
    if (rc == MOSQ_ERR_SUCCESS && s.bTls) {
        // The broker's certificate and host name are checked (the library's default).
        rc = mosquitto_tls_set(m, s.strCaFile.empty() ? nullptr : s.strCaFile.c_str(),
                               s.strCaFile.empty() ? "/etc/ssl/certs" : nullptr,
                               s.strCertFile.empty() ? nullptr : s.strCertFile.c_str(),
                               s.strKeyFile.empty() ? nullptr : s.strKeyFile.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = "the TLS files cannot be used (" + std::string(mosquitto_strerror(rc)) +
                     "; check \"caFile\", \"certFile\" and \"keyFile\")";
            mosquitto_destroy(m);
            return nullptr;
        }
    }
    // Only a credentials failure gets here, since TLS failures have returned above.
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = std::string("the MQTT library refused a setting (") + mosquitto_strerror(rc) + ")";
        mosquitto_destroy(m);
        return nullptr;
    }
    return m;
}

std::string MqttErrorText(int rc, int err) {
    // err counts only for this code; errno must be saved before another call changes it.
    if (rc == MOSQ_ERR_ERRNO) return std::strerror(err);
    if (rc == MOSQ_ERR_CONN_LOST) return "the connection was lost";
    if (rc == MOSQ_ERR_EAI) return "the host name cannot be resolved";
    if (rc == MOSQ_ERR_TLS) return "the TLS handshake failed (check the certificates)";
    return mosquitto_strerror(rc);
}

std::string MqttRefusedText(int rc) {
    switch (rc) {
        case 1:
            return "the broker refused the connection: it does not speak this MQTT version";
        case 2:
            return "the broker refused the client id";
        case 3:
            return "the broker refused the connection: it is unavailable";
        case 4:
        case 5:
            return "the broker refused the user name or password (check \"user\" and "
                   "\"password\" in " +
                   std::string(kFeedSettingsFileName) + ")";
        default:
            return "the broker refused the connection (code " + std::to_string(rc) + ")";
    }
}
