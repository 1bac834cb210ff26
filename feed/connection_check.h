#pragma once
// The "Test" of the live feed settings: one connection to the broker with these settings, then
// a goodbye, and what happened in one sentence for the operator. Publishes nothing. Blocks for at
// most the time-out: call it off the interface thread.
#include <chrono>
#include <string>

#include "feed/feed_settings.h"

struct CFeedCheck {
    bool bConnected = false;
    std::string strText;  // never holds the password
};

CFeedCheck CheckFeedConnection(const CLiveFeedSettings& settings,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10));
