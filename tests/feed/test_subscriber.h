/*
 * Records what a broker delivers and lets a test block until an expected message has come.
 * Subscribe connects and starts the library's network thread; from then on the callbacks run on
 * that thread, store what arrives and signal m_changed. The waiting methods sleep on that
 * condition in the test's thread and look again after each signal. m_mutex guards the messages and
 * the subscribed flag, which both threads use.
 */
#pragma once
// An MQTT subscriber for a test (libmosquitto, its own network thread): keeps every message per
// topic and lets the test wait for the one it expects, with a deadline.
#include <mosquitto.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace feedtest {
struct Received {
    std::string payload;
    bool bRetained = false;
};

class TestSubscriber {
  public:
    TestSubscriber() {
        mosquitto_lib_init();
        // With no client id given, the library makes one up, which it allows only together with a
        // clean session. The last argument comes back to the callbacks as self, since plain C
        // callbacks cannot capture this.
        m_client = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(m_client, [](mosquitto*, void* self, int rc) {
            auto* s = static_cast<TestSubscriber*>(self);
            // Subscribing here rather than once after connecting renews the subscription after a
            // reconnect, when a clean session has left the broker without it.
            if (rc == 0) mosquitto_subscribe(s->m_client, nullptr, s->m_topic.c_str(), 1);
        });
        mosquitto_subscribe_callback_set(m_client,
                                         [](mosquitto*, void* self, int, int, const int*) {
                                             auto* s = static_cast<TestSubscriber*>(self);
                                             std::lock_guard lock(s->m_mutex);
                                             s->m_bSubscribed = true;
                                             s->m_changed.notify_all();
                                         });
        mosquitto_message_callback_set(m_client, [](mosquitto*, void* self,
                                                    const mosquitto_message* m) {
            auto* s = static_cast<TestSubscriber*>(self);
            std::lock_guard lock(s->m_mutex);
            // The payload is copied by its length, as it need not end in a zero byte and the
            // library frees it after the callback.
            s->m_messages[m->topic].push_back({std::string(static_cast<const char*>(m->payload),
                                                           static_cast<std::size_t>(m->payloadlen)),
                                               m->retain});
            s->m_changed.notify_all();
        });
    }
    ~TestSubscriber() {
        // Disconnecting comes first: stopping without force waits for the network thread to end,
        // which it does once disconnected. Only then may the client be freed.
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, false);
        mosquitto_destroy(m_client);
    }
    // The client holds a pointer to this object, so a copy would share and later destroy the same
    // client.
    TestSubscriber(const TestSubscriber&) = delete;
    TestSubscriber& operator=(const TestSubscriber&) = delete;

    // Connects and subscribes to topic (wildcards allowed); true once the broker confirmed it.
    bool Subscribe(int port, const std::string& topic) {
        // Set before the network thread starts, because the connect callback reads it without the
        // lock.
        m_topic = topic;
        if (mosquitto_connect(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) return false;
        if (mosquitto_loop_start(m_client) != MOSQ_ERR_SUCCESS) return false;
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_bSubscribed; });
    }

    // Waits until the newest message on topic satisfies done.
    bool WaitFor(const std::string& topic, const std::function<bool(const Received&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        // The check runs with m_mutex held, so done must not call All or Topics, which lock it
        // too. A message that is already there counts at once.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            const auto it = m_messages.find(topic);
            return it != m_messages.end() && done(it->second.back());
        });
    }
    bool WaitForPayload(const std::string& topic, const std::string& payload,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return WaitFor(
            topic, [&](const Received& r) { return r.payload == payload; }, timeout);
    }
    std::vector<Received> All(const std::string& topic) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_messages.find(topic);
        return it == m_messages.end() ? std::vector<Received>() : it->second;
    }
    std::vector<std::string> Topics() const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> t;
        for (const auto& [topic, list] : m_messages) t.push_back(topic);
        return t;
    }

  private:
    mosquitto* m_client = nullptr;
    std::string m_topic;
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSubscribed = false;
    std::map<std::string, std::vector<Received>> m_messages;
};
}  // namespace feedtest
