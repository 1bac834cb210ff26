/*
 * Moves the feed's settings between a JSON file and a plain struct, and judges whether they can be
 * used. Loading runs from file checks through parsing and typed reads to the same range and syntax
 * check that the feed makes again at its start, so a bad file yields defaults instead of a
 * half-read mix. Saving goes through a private temporary file and a rename. The remaining
 * functions derive texts from the settings or split a command-line address, and no state is kept
 * between calls.
 */
#include "feed/feed_settings.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using Json = nlohmann::ordered_json;

// A configured prefix replaces the whole default, so the venue then plays no part in the topics.
std::string FeedTopicPrefix(const CLiveFeedSettings& s) {
    return s.strPrefix.empty() ? "zeltennis/" + s.strVenue : s.strPrefix;
}

std::string FeedBrokerText(const CLiveFeedSettings& s) {
    // A colon can only come from an IPv6 address, since the port is held apart; host ::1 with port
    // 1883 gives [::1]:1883.
    const bool v6 = s.strHost.find(':') != std::string::npos;
    return (v6 ? "[" + s.strHost + "]" : s.strHost) + ":" + std::to_string(s.nPort);
}

namespace {
// A topic level of our own must not hold the wildcards or a level separator of its own.
bool HasTopicWildcard(const std::string& s) { return s.find_first_of("+#") != std::string::npos; }
bool HasControl(const std::string& s) {
    // The bytes are read as unsigned: with a signed char, the UTF-8 bytes of an accented letter
    // would be negative, fall below 32 and count as control characters.
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}
}  // namespace

// Returns at the first problem found, so the order matters: later tests rely on earlier ones
// having passed.
std::string CheckFeedSettings(const CLiveFeedSettings& s) {
    if (s.strHost.empty()) return "\"host\" is empty: name the broker's host or address";
    if (HasControl(s.strHost)) return "\"host\" holds a control character";
    if (s.nPort < 1 || s.nPort > 65535)
        return "\"port\" must be from 1 to 65535 (it is " + std::to_string(s.nPort) + ")";
    if (s.strVenue.empty() && s.strPrefix.empty())
        return "\"venue\" is empty and no \"prefix\" is given";
    // The venue becomes a single level of the default prefix, hence no slash. It is checked even
    // when a prefix makes it unused.
    if (s.strVenue.find('/') != std::string::npos || HasTopicWildcard(s.strVenue) ||
        HasControl(s.strVenue))
        return "\"venue\" must not hold '/', '+', '#' or control characters (it is \"" +
               s.strVenue + "\")";
    // Inner slashes are allowed: "club/hall" passes, "/club" and "club/" do not. The feed adds its
    // own slash before each topic, so one at the end would create an empty level. The empty test
    // must come first, because front() and back() need a character.
    if (!s.strPrefix.empty() && (HasTopicWildcard(s.strPrefix) || HasControl(s.strPrefix) ||
                                 s.strPrefix.front() == '/' || s.strPrefix.back() == '/'))
        return "\"prefix\" must not hold '+', '#' or control characters, nor begin or end with "
               "'/' (it is \"" +
               s.strPrefix + "\")";
    if (s.strCertFile.empty() != s.strKeyFile.empty())
        return "\"certFile\" and \"keyFile\" go together: give both or neither";
    // The key file needs no test here: the pair rule above has already ensured that it is set
    // exactly when the certificate is.
    if (!s.bTls && (!s.strCaFile.empty() || !s.strCertFile.empty()))
        return "\"caFile\", \"certFile\" and \"keyFile\" need \"tls\": true";
    if (s.strPassword.size() > 0 && s.strUser.empty())
        return "a \"password\" is given without a \"user\"";
    // MQTT sends a string with a two-byte length in front, which can count no further than 65535.
    if (s.strClientId.size() > 65535) return "\"clientId\" is too long";
    return {};
}

namespace {
// Judges the text alone and resolves no names, so a name like broker.lan counts as another machine
// even if it leads back here.
bool IsThisMachine(const std::string& host) {
    if (host == "localhost" || host == "ip6-localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
        if (std::memcmp(&v6, &loopback, sizeof v6) == 0) return true;
        // ::ffff:127.x.x.x, an IPv4 loopback address in IPv6 form.
        const unsigned char* b = v6.s6_addr;
        static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        return std::memcmp(b, kMapped, sizeof kMapped) == 0 && b[12] == 127;
    }
    return false;
}
}  // namespace

std::string FeedPasswordInClearWarning(const CLiveFeedSettings& s) {
    // Without both a user and a password there is nothing to warn about.
    if (s.bTls || s.strUser.empty() || s.strPassword.empty() || IsThisMachine(s.strHost)) return {};
    return "The broker password goes to " + FeedBrokerText(s) +
           " without TLS: it crosses the network in clear text, and anyone on the way can read "
           "it. Turn TLS on, or run the broker on this computer.";
}

namespace {
// A name missing here makes the loader refuse the file. A new setting has to be added to this set,
// to the reads in LoadFeedSettings and to FeedSettingsText together, or a saved file could not be
// loaded again.
const std::set<std::string> kKeys = {"schema",   "enabled",  "host",    "port", "tls",
                                     "caFile",   "certFile", "keyFile", "user", "password",
                                     "clientId", "prefix",   "venue"};

// Reads one member into `out` when present; the reason when it has the wrong type. The value of
// "password" is never quoted back.
template <typename T>
std::string Take(const Json& doc, const char* key, T& out) {
    // An absent member leaves `out` as it was, which is how the struct's defaults survive a file
    // that names only a few settings.
    const auto it = doc.find(key);
    if (it == doc.end()) return {};
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return std::string("\"") + key + "\" must be true or false";
        out = it->get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        // A number written with a fraction, even 1883.0, is stored as floating point and refused
        // here.
        if (!it->is_number_integer() || it->get<long long>() < -2147483647LL ||
            it->get<long long>() > 2147483647LL)
            return std::string("\"") + key + "\" must be a whole number";
        out = static_cast<int>(it->get<long long>());
    } else {
        if (!it->is_string()) return std::string("\"") + key + "\" must be a text in quotes";
        out = it->get<std::string>();
    }
    return {};
}
}  // namespace

CFeedSettingsLoad LoadFeedSettings(const std::filesystem::path& file) {
    CFeedSettingsLoad r;
    const std::string name = file.string();
    // Resets whatever was read so far, so a caller never sees settings taken partly from a bad
    // file. bFound stays as set, which tells a bad file from a missing one.
    auto fail = [&](const std::string& why) {
        r.settings = CLiveFeedSettings();
        r.strError = "The live feed settings " + name + " cannot be used: " + why +
                     ". The live feed stays off; the venue runs without it.";
        return r;
    };
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // Only a file that does not exist is the quiet case. Other failures, such as a directory
        // that may not be searched, are reported as a file that is there but unusable.
        if (errno == ENOENT) return r;
        r.bFound = true;
        return fail(std::strerror(errno));
    }
    r.bFound = true;
    // Tested before opening, because opening a named pipe for reading would block until someone
    // writes to it.
    if (!S_ISREG(st.st_mode)) return fail("it is not a regular file");
    if (st.st_size > 64 * 1024) return fail("it is larger than 64 KiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(std::string("it cannot be read (") + std::strerror(errno) + ")");
    std::stringstream text;
    text << in.rdbuf();
    Json doc;
    try {
        doc = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        // The parser's own text names the line and column.
        return fail(std::string("it is not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object()) return fail("it must hold one JSON object { ... }");
    // Unknown names are refused so that a misspelt setting is reported and does not silently leave
    // the default in force.
    for (const auto& item : doc.items())
        if (!kKeys.count(item.key()))
            return fail("it has an unknown setting \"" + item.key() + "\"");
    int schema = 1;
    // A reference into the result, so the reset in fail() clears these values too.
    CLiveFeedSettings& s = r.settings;
    // The list is built completely, left to right, before the loop looks at it: each member is
    // read even if an earlier one failed, and the first reason in this order is the one reported.
    for (const std::string& why :
         {Take(doc, "schema", schema), Take(doc, "enabled", s.bEnabled),
          Take(doc, "host", s.strHost), Take(doc, "port", s.nPort), Take(doc, "tls", s.bTls),
          Take(doc, "caFile", s.strCaFile), Take(doc, "certFile", s.strCertFile),
          Take(doc, "keyFile", s.strKeyFile), Take(doc, "user", s.strUser),
          Take(doc, "password", s.strPassword), Take(doc, "clientId", s.strClientId),
          Take(doc, "prefix", s.strPrefix), Take(doc, "venue", s.strVenue)})
        if (!why.empty()) return fail(why);
    if (schema != 1)
        return fail("its \"schema\" is " + std::to_string(schema) + ", this program reads 1");
    // Applies to a disabled feed as well: a file with "enabled": false and an empty host is still
    // refused.
    const std::string wrong = CheckFeedSettings(s);
    if (!wrong.empty()) return fail(wrong);
    // The command to copy comes last, so that no full stop follows the file's name.
    if (const std::string clear = FeedPasswordInClearWarning(s); !clear.empty())
        r.strWarning = "The live feed settings " + name + " have \"tls\": false. " + clear;
    // The mask 077 covers all group and other permissions: mode 0640 leaves 040 and warns, 0600
    // leaves 0. The text is appended, since the clear-text warning may already be there.
    if (!s.strPassword.empty() && (st.st_mode & 077) != 0)
        r.strWarning += (r.strWarning.empty() ? "" : " ") + ("The live feed settings " + name +
                                                             " hold a password and can be read "
                                                             "by other users; make the file "
                                                             "private with: chmod 600 " +
                                                             name);
    return r;
}

std::string FeedSettingsText(const CLiveFeedSettings& s) {
    Json j;
    j["schema"] = 1;
    j["enabled"] = s.bEnabled;
    j["host"] = s.strHost;
    j["port"] = s.nPort;
    j["tls"] = s.bTls;
    j["caFile"] = s.strCaFile;
    j["certFile"] = s.strCertFile;
    j["keyFile"] = s.strKeyFile;
    j["user"] = s.strUser;
    j["password"] = s.strPassword;
    j["clientId"] = s.strClientId;
    j["prefix"] = s.strPrefix;
    j["venue"] = s.strVenue;
    // dump throws when a string is not valid UTF-8; SaveFeedSettings catches that before it
    // touches the disk.
    return j.dump(2) + "\n";
}

bool SaveFeedSettings(const std::filesystem::path& file, const CLiveFeedSettings& settings,
                      std::string* error) {
    std::string text;
    try {
        text = FeedSettingsText(settings);
    } catch (const Json::exception&) {
        if (error) *error = "a setting is not valid UTF-8 text";
        return false;
    }
    // In the same directory as the target, because rename is atomic only within one file system.
    // The process id keeps two programs saving at once from writing to the same temporary file.
    const std::filesystem::path tmp =
        file.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + tmp.string() + ": " + std::strerror(errno);
        return false;
    };
    // Created for the owner only from the first byte on: the password never sits in a file
    // that others could open, not even for a moment.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot create");
    // The mode given to open counts only when the file is created; this also covers a temporary
    // file left behind by an earlier run.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    // write may take only part of the text. If it takes 100 of 300 bytes, `done` is 100 and the
    // next call starts there.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close may change errno, so the cause of the failure is kept for the message.
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        errno = saved;
        // Called before unlink, which could overwrite the errno that the message is made from.
        fail("cannot write");
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        fail("cannot rename");
        ::unlink(tmp.c_str());
        return false;
    }
    // Flushing the directory makes the rename itself last through a power loss. A failure here is
    // ignored, as the new file is already in place. A bare file name has no parent path, hence
    // ".".
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::pair<std::string, int>> ParseFeedAddress(const std::string& text,
                                                            std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::pair<std::string, int>> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::string host, port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        // The length test comes before the index, so "[::1]" without a port is refused without
        // reading past the end.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return fail("'" + text + "' is not HOST:PORT (an IPv6 address is written [::1]:1883)");
        // For [::1]:1883 the bracket closes at index 4: the host is the 3 characters from index 1,
        // the port starts at index 6.
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos)
            return fail("'" + text + "' is not HOST:PORT (for example 127.0.0.1:1883)");
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // An unbracketed ::1:1883 is refused because it is also a valid IPv6 address, so where the
        // port begins would be a guess.
        if (host.find(':') != std::string::npos)
            return fail("'" + text + "' is not HOST:PORT (an IPv6 address is written [::1]:1883)");
    }
    if (host.empty()) return fail("'" + text + "' names no host");
    // Digits only, so no sign or space gets through, and at most five of them: stoi then sees
    // 99999 at the most and cannot throw.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return fail("the port in '" + text + "' must be a number from 1 to 65535");
    const int n = std::stoi(port);
    // Catches what five digits still allow, 0 and 65536 to 99999.
    if (n < 1 || n > 65535)
        return fail("the port in '" + text + "' must be a number from 1 to 65535");
    return std::make_pair(host, n);
}
