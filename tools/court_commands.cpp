/*
 * Turns the words of a small command language into actions, which hold either bytes to send or a
 * pause. SplitWords cuts a line into words, and ParseCourtCommands groups words into a command
 * name and its arguments. One then picks the checks and the encoder for that name, handing the
 * longer court syntax to Court and captured logs to ReadFile. On bad input the helper that finds
 * the mistake, or its caller, writes the message, and false travels up to end the parse.
 */
#include "tools/court_commands.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

#include "devices/console_frame.h"
#include "inputs/switch_frame.h"

namespace {
const std::set<std::string> kCommands = {"switch", "court", "team", "replay", "raw", "sleep"};

// Takes plain digits only, so a sign is refused. At most nine digits keep stoi within a 32-bit int
// (999999999 fits), and *out is untouched on false.
bool ToInt(const std::string& s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int v = std::stoi(s);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A "-" becomes two blanks. Other words are upper-cased before the check, so "ad" passes as "AD";
// a single character such as "0" is not padded here.
bool Game(const std::string& word, std::string* game) {
    if (word == "-") {
        *game = "  ";
        return true;
    }
    const std::string g = Upper(word);
    if (g.empty() || g.size() > 2) return false;
    for (const char c : g)
        if (!IsConsoleDigit(static_cast<std::uint8_t>(c)) || c == ' ') return false;
    *game = g;
    return true;
}

// Blank sides are -1, set before the digits are read: "7-" gives 7 and -1, "-" gives -1 twice.
// Exactly one dash is needed, so "6-4-2" fails, as does "10-8", since a side goes up to 9.
bool SetPair(const std::string& word, int* home, int* visitor) {
    const std::size_t dash = word.find('-');
    if (dash == std::string::npos || word.find('-', dash + 1) != std::string::npos) return false;
    const std::string h = word.substr(0, dash), v = word.substr(dash + 1);
    *home = -1;
    *visitor = -1;
    return (h.empty() || ToInt(h, 0, 9, home)) && (v.empty() || ToInt(v, 0, 9, visitor));
}

bool Court(const std::vector<std::string>& a, CCourtAction* action, std::string* error) {
    CConsoleCourtState s;
    if (a.size() < 3 || !ToInt(a[0], 1, 8, &s.court)) {
        *error = "court: expected COURT (1 to 8), HOME and VISITOR game";
        return false;
    }
    if (!Game(a[1], &s.homeGame) || !Game(a[2], &s.visitorGame)) {
        *error = "court: a game is one or two of 0-9, A, D, S, or - for blank";
        return false;
    }
    int sets = 0;
    for (std::size_t i = 3; i < a.size(); ++i) {
        const std::string w = a[i];
        if (w == "next") {
            s.nextCourt = true;
        } else if ((w == "serve" || w == "winner") && i + 1 < a.size()) {
            // Uses up the word after serve or winner. Without such a word, serve or winner falls
            // through to the set branch and ends as unexpected.
            const std::string side = a[++i];
            const bool home = side == "home" || side == "both";
            const bool visitor = side == "visitor" || side == "both";
            if (!home && !visitor && side != "none") {
                *error = "court: " + w + " takes home, visitor" + (w == "winner" ? ", both" : "") +
                         " or none";
                return false;
            }
            if (w == "serve") {
                // The side words are shared with winner, where "both" is allowed, so serve has to
                // turn it down itself.
                if (home && visitor) {
                    *error = "court: one side serves";
                    return false;
                }
                s.serve = home      ? EConsoleServe::Home
                          : visitor ? EConsoleServe::Visitor
                                    : EConsoleServe::None;
            } else {
                s.homeWinner = home;
                s.visitorWinner = visitor;
            }
        } else if (sets < 3 && SetPair(w, &s.homeSets[sets], &s.visitorSets[sets])) {
            // Moves on only after a set was taken, which with the test against 3 keeps the index
            // at 0 to 2. A blank set uses up a place: "6-4 - 7-5" leaves the second one blank.
            ++sets;
        } else {
            *error = "court: unexpected \"" + w + "\" (sets are H-V, at most three)";
            return false;
        }
    }
    const auto frame = EncodeConsoleCourtFrame(s);
    if (!frame) {
        *error = "court: the state cannot be carried by a console frame";
        return false;
    }
    action->bytes.assign(frame->begin(), frame->end());
    return true;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "replay: cannot read " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    // The size is checked before the buffer grows, so an oversized log costs no memory; exactly
    // 67108864 bytes still passes.
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxReplayBytes) {
        *error = "replay: " + path + " is not a readable file of at most 64 MiB";
        return false;
    }
    in.seekg(0);
    bytes->resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes->data()), size);
    if (!in) {
        *error = "replay: cannot read " + path;
        return false;
    }
    return true;
}

bool One(const std::string& name, const std::vector<std::string>& a, CCourtAction* action,
         std::string* error) {
    // Repeats the command as given, such as "team 3 2". The kind keeps its default, Send, for
    // every command but sleep.
    action->what = name;
    for (const auto& w : a) action->what += " " + w;
    if (name == "switch") {
        int n = 0;
        if (a.size() != 1 || !ToInt(a[0], 0, 999, &n)) {
            *error = "switch: expected one switch number, 0 to 999";
            return false;
        }
        const auto frame = EncodeSwitchFrame(n);
        action->bytes.assign(frame->begin(), frame->end());
        return true;
    }
    if (name == "court") return Court(a, action, error);
    if (name == "team") {
        int h = 0, v = 0;
        if (a.size() != 2 || !ToInt(a[0], 0, 99, &h) || !ToInt(a[1], 0, 99, &v)) {
            *error = "team: expected HOME and VISITOR scores, 0 to 99";
            return false;
        }
        const auto frame = EncodeConsoleTeamFrame(h, v);
        action->bytes.assign(frame->begin(), frame->end());
        return true;
    }
    if (name == "replay") {
        if (a.size() != 1) {
            *error = "replay: expected one file";
            return false;
        }
        return ReadFile(a[0], &action->bytes, error);
    }
    if (name == "raw") {
        if (a.empty()) {
            *error = "raw: expected hexadecimal bytes";
            return false;
        }
        for (const auto& w : a) {
            // The length is tested first so that w[1] exists. Two checked digits also mean that
            // stoi below cannot throw: "0B" gives 11.
            if (w.size() != 2 || !std::isxdigit(static_cast<unsigned char>(w[0])) ||
                !std::isxdigit(static_cast<unsigned char>(w[1]))) {
                *error = "raw: \"" + w + "\" is not a hexadecimal byte";
                return false;
            }
            action->bytes.push_back(static_cast<std::uint8_t>(std::stoi(w, nullptr, 16)));
        }
        return true;
    }
    // sleep
    action->kind = CCourtAction::EKind::Sleep;
    // Reached by elimination: a word added to kCommands without a branch above would be parsed as
    // sleep. The upper limit is one hour.
    if (a.size() != 1 || !ToInt(a[0], 0, 3600000, &action->sleepMs)) {
        *error = "sleep: expected milliseconds";
        return false;
    }
    return true;
}
}  // namespace

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line.substr(0, line.find('#'))) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == ';') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            // The separator needs no blanks around it and becomes a word itself: "switch 5;sleep
            // 100" gives switch, 5, ;, sleep and 100.
            if (c == ';') words.push_back(";");
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool ParseCourtCommands(const std::vector<std::string>& words, std::vector<CCourtAction>* actions,
                        std::string* error) {
    std::vector<CCourtAction> result;
    std::size_t i = 0;
    while (i < words.size()) {
        if (words[i] == ";") {
            ++i;
            continue;
        }
        const std::string name = words[i];
        // "replay" takes any file name, even one spelt like a command.
        if (!kCommands.count(name)) {
            *error = "unknown command \"" + name + "\" (switch, court, team, replay, raw or sleep)";
            return false;
        }
        std::vector<std::string> args;
        // Arguments run up to a ";" or the next command word, so "switch 5 switch 6" is two
        // commands. Only the first word after replay escapes that test: "replay court team 1 2"
        // reads the file court, then sends the team scores.
        for (++i; i < words.size() && words[i] != ";" &&
                  (!kCommands.count(words[i]) || (name == "replay" && args.empty()));
             ++i)
            args.push_back(words[i]);
        CCourtAction action;
        if (!One(name, args, &action, error)) return false;
        result.push_back(std::move(action));
    }
    // Adds to what the caller's vector already holds instead of replacing it; words without a
    // command add nothing and still succeed.
    actions->insert(actions->end(), std::make_move_iterator(result.begin()),
                    std::make_move_iterator(result.end()));
    return true;
}
