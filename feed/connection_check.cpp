/*
 * Makes one trial connection to the broker and puts the outcome into words. Settings are checked
 * before a client is made. The caller's thread then drives the network loop until the broker
 * answers, an error occurs or the time is up, so the call blocks that long.
 */
#include "feed/connection_check.h"

#include <mosquitto.h>

#include <cerrno>

#include "feed/mqtt_client.h"

namespace {
struct Attempt {
    bool bAnswered = false;
    int nCode = -1;  // the broker's CONNACK return code
};
}  // namespace

CFeedCheck CheckFeedConnection(const CLiveFeedSettings& settings,
                               std::chrono::milliseconds timeout) {
    CFeedCheck check;
    const std::string broker = FeedBrokerText(settings);
    const std::string wrong = CheckFeedSettings(settings);
    if (!wrong.empty()) {
        check.strText = "The settings cannot be used: " + wrong + ".";
        return check;
    }
    Attempt attempt;
    std::string error;
    mosquitto* m = MakeMqttClient(settings, &attempt, &error);
    if (!m) {
        check.strText = "No connection to the broker at " + broker + ": " + error + ".";
        return check;
    }
    // The attempt comes back as obj and must outlive the client. The callback runs inside
    // mosquitto_loop on this thread, so it needs no lock.
    mosquitto_connect_callback_set(m, [](mosquitto*, void* obj, int rc) {
        auto* a = static_cast<Attempt*>(obj);
        a->bAnswered = true;
        a->nCode = rc;
    });
    int rc = mosquitto_connect_async(m, settings.strHost.c_str(), settings.nPort, 10);
    // Saved at once, because later calls may overwrite errno before the text is made.
    int err = errno;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (rc == MOSQ_ERR_SUCCESS && !attempt.bAnswered &&
           std::chrono::steady_clock::now() < deadline) {
        // Waits at most 50 ms for traffic, so the deadline is checked often.
        rc = mosquitto_loop(m, 50, 1);
        err = errno;
    }
    // The answer is tested before rc: a broker that refuses may also drop the line, and its
    // refusal says more than the loop error.
    if (attempt.bAnswered && attempt.nCode == 0) {
        check.bConnected = true;
        check.strText =
            "Connected to the broker at " + broker + (settings.bTls ? " over TLS" : "") +
            (settings.strUser.empty() ? "" : " as " + settings.strUser) + ": the settings work.";
        mosquitto_disconnect(m);
        // Gives the disconnect message up to ten short passes to leave; an error, expected once
        // the line closes, ends them early.
        for (int i = 0; i < 10 && mosquitto_loop(m, 20, 1) == MOSQ_ERR_SUCCESS; ++i) {
        }
    } else if (attempt.bAnswered) {
        check.strText =
            "The broker at " + broker + " answered, but " + MqttRefusedText(attempt.nCode) + ".";
    } else if (rc != MOSQ_ERR_SUCCESS) {
        check.strText =
            "No connection to the broker at " + broker + ": " + MqttErrorText(rc, err) + ".";
    } else {
        check.strText = "No answer from the broker at " + broker + " within " +
                        std::to_string(timeout.count() / 1000) + " s.";
    }
    mosquitto_destroy(m);
    return check;
}
