#pragma once
// Settings of the live feed, kept in ZelTenFeed.json beside ZelTenCfg.dat (which has no field
// for them and keeps its format). The file is described in docs/live-feed.md. It may hold the
// broker password, so it is written for its owner only (mode 0600), and nothing here ever puts
// the password into a message.
#include <filesystem>
#include <optional>
#include <string>

inline constexpr char kFeedSettingsFileName[] = "ZelTenFeed.json";

struct CLiveFeedSettings {
    bool bEnabled = false;  // off until the venue turns it on
    std::string strHost = "localhost";
    int nPort = 1883;
    bool bTls = false;
    std::string strCaFile;    // empty: the system's certificate authorities
    std::string strCertFile;  // client certificate and its key, both or neither
    std::string strKeyFile;
    std::string strUser;      // empty: no user name is sent
    std::string strPassword;  // never logged or shown
    std::string strClientId;  // empty: the broker's client id is made up by the library
    std::string strPrefix;    // empty: "zeltennis/<venue>"
    std::string strVenue = "venue";

    bool operator==(const CLiveFeedSettings&) const = default;
};

// The topic prefix in use: the configured one, or "zeltennis/<venue>".
std::string FeedTopicPrefix(const CLiveFeedSettings& settings);
// "127.0.0.1:1883", "[::1]:1883", for messages (no credentials).
std::string FeedBrokerText(const CLiveFeedSettings& settings);
// What is wrong with the settings for a start of the feed, as one sentence naming the setting;
// empty when they can be used.
std::string CheckFeedSettings(const CLiveFeedSettings& settings);
// When the settings send a password to a broker on another machine without TLS: the sentence
// that says it crosses the network in clear text (without the password); empty otherwise. A
// broker on this machine (localhost, 127.0.0.0/8, ::1) is reached without the network.
std::string FeedPasswordInClearWarning(const CLiveFeedSettings& settings);

struct CFeedSettingsLoad {
    bool bFound = false;         // the file was there
    CLiveFeedSettings settings;  // the defaults unless the file was read
    std::string strError;        // why the file cannot be used; empty when it can
    std::string strWarning;      // what to tell the operator, the file still used (sentences)
};

// Reads the file. Missing: the defaults, no error. A file that cannot be used gives the
// defaults (feed off) and an error naming the file and what is wrong with it.
CFeedSettingsLoad LoadFeedSettings(const std::filesystem::path& file);
// The file's text for these settings.
std::string FeedSettingsText(const CLiveFeedSettings& settings);
// Writes the file atomically (temporary file of mode 0600, flushed, renamed over the old one).
// False with the reason in *error; the old file is then untouched.
bool SaveFeedSettings(const std::filesystem::path& file, const CLiveFeedSettings& settings,
                      std::string* error);

// "HOST:PORT" of the command line: "127.0.0.1:1883", "broker.lan:8883", "[::1]:1883".
// Null with the reason in *error.
std::optional<std::pair<std::string, int>> ParseFeedAddress(const std::string& text,
                                                            std::string* error);
