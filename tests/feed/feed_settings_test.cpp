// ZelTenFeed.json: read, checked, written for its owner only; --feed HOST:PORT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>

#include "feed/feed_settings.h"

namespace {
// Writes settings files into a temporary directory, loads them and compares the settings, the
// error and the warning that come back. An error means the file was rejected and the defaults
// apply with the feed off; a warning leaves the loaded settings in force. The fixture gives each
// test its own directory, so a test starts without a settings file. The last test needs no file:
// it parses the broker address of the command line.
class FeedSettingsTest : public ::testing::Test {
  protected:
    std::filesystem::path File() const {
        return std::filesystem::path(m_dir.path().toStdString()) / kFeedSettingsFileName;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load. Opening it truncates the file, which lets the table tests write case after case to the
    // same path.
    void Write(const std::string& text) { std::ofstream(File()) << text; }
    QTemporaryDir m_dir;
};

TEST_F(FeedSettingsTest, MissingFileGivesTheDefaultsWithTheFeedOff) {
    const CFeedSettingsLoad r = LoadFeedSettings(File());
    // A missing file is no error: bFound tells it apart from a file that was read and rejected.
    EXPECT_FALSE(r.bFound);
    EXPECT_TRUE(r.strError.empty());
    EXPECT_FALSE(r.settings.bEnabled);
    EXPECT_EQ(FeedTopicPrefix(r.settings), "zeltennis/venue");
    EXPECT_EQ(FeedBrokerText(r.settings), "localhost:1883");
}

TEST_F(FeedSettingsTest, SavedFileIsPrivateAndReadsBackTheSame) {
    CLiveFeedSettings s;
    s.bEnabled = true;
    // An IPv6 host is stored without brackets. FeedBrokerText adds them, giving [::1]:8883, so
    // that the port can be told from the address.
    s.strHost = "::1";
    s.nPort = 8883;
    s.bTls = true;
    s.strCaFile = "/etc/zeltennis/ca.pem";
    s.strCertFile = "client.pem";
    s.strKeyFile = "client.key";
    s.strUser = "venue7";
    // The quotes in the password check that saving escapes them in the JSON and loading restores
    // them.
    s.strPassword = "s3cret \"pw\"";
    s.strClientId = "zeltennis-court-centre";
    s.strVenue = "Centre";
    ::umask(022);  // what a user's session usually has
    std::string error;
    ASSERT_TRUE(SaveFeedSettings(File(), s, &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(File().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions. With umask 022 an ordinary new
    // file would be 0644, so 0600 shows that the save restricts the mode itself.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const CFeedSettingsLoad r = LoadFeedSettings(File());
    EXPECT_TRUE(r.strError.empty()) << r.strError;
    EXPECT_TRUE(r.strWarning.empty()) << r.strWarning;
    EXPECT_EQ(r.settings, s);
    EXPECT_EQ(FeedTopicPrefix(r.settings), "zeltennis/Centre");
    EXPECT_EQ(FeedBrokerText(r.settings), "[::1]:8883");
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(m_dir.path().toStdString()))
        ++files;
    EXPECT_EQ(files, 1);
}

// A password to a broker on another machine without TLS crosses the network in clear text.
TEST_F(FeedSettingsTest, PasswordWithoutTlsToAnotherMachineIsWarnedAbout) {
    const struct {
        const char* settings;
        bool warned;
    } cases[] = {
        {R"({"host": "broker.lan", "user": "u", "password": "hunter2"})", true},
        {R"({"host": "10.0.0.5", "port": 1884, "user": "u", "password": "hunter2"})", true},
        {R"({"host": "broker.lan", "tls": true, "user": "u", "password": "hunter2"})", false},
        {R"({"host": "broker.lan", "user": "u"})", false},  // no password to lose
        {R"({"host": "localhost", "user": "u", "password": "hunter2"})", false},
        {R"({"host": "127.0.0.2", "user": "u", "password": "hunter2"})", false},
        {R"({"host": "::1", "user": "u", "password": "hunter2"})", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.settings);
        // The mode is set to 0600 after the write because a password file that others can read
        // brings a warning of its own, which would upset the exact comparisons below.
        Write(k.settings);
        ::chmod(File().c_str(), 0600);
        const CFeedSettingsLoad r = LoadFeedSettings(File());
        EXPECT_TRUE(r.strError.empty()) << r.strError;
        if (k.warned) {
            EXPECT_EQ(r.strWarning, "The live feed settings " + File().string() +
                                        " have \"tls\": false. The broker password goes to " +
                                        FeedBrokerText(r.settings) +
                                        " without TLS: it crosses the network in clear text, and "
                                        "anyone on the way can read it. Turn TLS on, or run the "
                                        "broker on this computer.");
        } else {
            EXPECT_EQ(r.strWarning, "");
        }
        EXPECT_EQ(r.strWarning.find("hunter2"), std::string::npos);
    }
}

TEST_F(FeedSettingsTest, PasswordInAFileOthersCanReadIsWarnedAbout) {
    // No host is given, so the default localhost applies and the clear text warning stays out of
    // this case.
    Write(R"({"enabled": true, "user": "u", "password": "pw"})");
    ::chmod(File().c_str(), 0644);
    const CFeedSettingsLoad r = LoadFeedSettings(File());
    EXPECT_TRUE(r.strError.empty()) << r.strError;
    EXPECT_TRUE(r.settings.bEnabled);
    EXPECT_NE(r.strWarning.find("chmod 600"), std::string::npos) << r.strWarning;
    EXPECT_EQ(r.strWarning.find("pw\""), std::string::npos);
}

// Every bad file names what is wrong, leaves the feed off, and never shows the password.
TEST_F(FeedSettingsTest, BadFilesNameWhatIsWrong) {
    // Each pair is a file and a part of the error it must give. The first text lacks its closing
    // brace; the others are valid JSON with a wrong shape, key, type, value or combination.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"enabled": true, "host": "b", "port": 1883)", "not valid JSON"},
        {R"([1, 2])", "one JSON object"},
        {R"({"enabled": true, "hots": "b"})", "unknown setting \"hots\""},
        {R"({"enabled": "yes"})", "\"enabled\" must be true or false"},
        {R"({"port": "1883"})", "\"port\" must be a whole number"},
        {R"({"port": 70000})", "\"port\" must be from 1 to 65535 (it is 70000)"},
        {R"({"host": ""})", "\"host\" is empty"},
        {R"({"venue": "a/b"})", "\"venue\" must not hold '/'"},
        {R"({"prefix": "zeltennis/#"})", "\"prefix\" must not hold '+', '#'"},
        {R"({"tls": true, "certFile": "c.pem"})", "\"certFile\" and \"keyFile\" go together"},
        {R"({"caFile": "ca.pem"})", "need \"tls\": true"},
        {R"({"password": "hunter2"})", "a \"password\" is given without a \"user\""},
        {R"({"user": "u", "password": 12345678})", "\"password\" must be a text in quotes"},
        {R"({"schema": 2})", "\"schema\" is 2, this program reads 1"},
    };
    for (const auto& [text, why] : cases) {
        Write(text);
        const CFeedSettingsLoad r = LoadFeedSettings(File());
        EXPECT_TRUE(r.bFound);
        EXPECT_NE(r.strError.find(File().string()), std::string::npos) << r.strError;
        EXPECT_NE(r.strError.find(why), std::string::npos) << text << "\n" << r.strError;
        EXPECT_NE(r.strError.find("The live feed stays off"), std::string::npos) << r.strError;
        // The message may quote a bad value, as it does for port 70000, but not a password, even
        // one given as a number.
        EXPECT_EQ(r.strError.find("hunter2"), std::string::npos);
        EXPECT_EQ(r.strError.find("12345678"), std::string::npos);
        // Nothing of a rejected file is kept: the case with "hots" also says "enabled": true, yet
        // the settings equal the defaults, so the feed is off.
        EXPECT_EQ(r.settings, CLiveFeedSettings());
    }
}

TEST(FeedAddress, HostAndPortOfTheCommandLine) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    for (const Case& c : {Case{"127.0.0.1:1883", "127.0.0.1", 1883},
                          Case{"broker.lan:8883", "broker.lan", 8883}, Case{"[::1]:1", "::1", 1}}) {
        std::string error;
        const auto a = ParseFeedAddress(c.text, &error);
        ASSERT_TRUE(a.has_value()) << c.text << ": " << error;
        EXPECT_EQ(a->first, c.host);
        EXPECT_EQ(a->second, c.port);
    }
    // These lack a port, a host or both sides of the range 1 to 65535 (0 and 65536 lie just
    // outside), have letters after the digits, or write IPv6 without brackets or without the colon
    // after them.
    for (const char* bad : {"localhost", ":1883", "host:", "host:0", "host:65536", "host:12a",
                            "::1:1883", "[::1]1883"}) {
        std::string error;
        EXPECT_FALSE(ParseFeedAddress(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}
}  // namespace
