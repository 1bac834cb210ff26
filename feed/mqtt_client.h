#pragma once
// What the live feed and the connection check share of libmosquitto: the library's start, a
// client set up from the feed settings (credentials, TLS), and the reasons of failures in words.
#include <string>

#include "feed/feed_settings.h"

struct mosquitto;

void InitMqttLibrary();
// A client with the settings' client id, user name, password and TLS files; obj is handed to its
// callbacks. Null with the reason in *error. The caller destroys it (mosquitto_destroy).
mosquitto* MakeMqttClient(const CLiveFeedSettings& settings, void* obj, std::string* error);
// A libmosquitto result code (with errno for MOSQ_ERR_ERRNO) as a reason.
std::string MqttErrorText(int rc, int err);
// The broker's refusal in its CONNACK return code as a reason.
std::string MqttRefusedText(int rc);
