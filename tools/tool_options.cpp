/*
 * Strips options out of an argument vector step by step. Each taker erases what it matched, with
 * its value, and leaves the rest in order, so the vector carries the state from call to call. The
 * search for unknown options is therefore meaningful only after the known ones have been taken.
 */
#include "tools/tool_options.h"

#include <cctype>

// More than nine characters are refused before std::stoi, which throws on a number too large:
// 999999999 still fits an int. A sign, a space or an empty text also fails, and *value then keeps
// the caller's default.
bool ParseCount(const std::string& text, int lo, int hi, int* value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int v = std::stoi(text);
    if (v < lo || v > hi) return false;
    *value = v;
    return true;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string* value,
                bool* found) {
    *found = false;
    // Only the first match is taken; a second one stays in args. The next word is the value
    // whatever it looks like, so "--quiet --once" gives the value "--once".
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) return false;
            *value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            *found = true;
            return true;
        }
        // The "=" is part of the match, so "--baud" does not take "--baudrate=9600"; "--baud="
        // yields an empty value and counts as found.
        if (args[i].rfind(name + "=", 0) == 0) {
            *value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            *found = true;
            return true;
        }
    }
    return true;
}

std::string FindUnknownOption(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.rfind("--", 0) == 0 ||
            (a.size() > 1 && a[0] == '-' && std::isalpha(static_cast<unsigned char>(a[1]))))
            return a;
    return {};
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
    // A flag given twice means the same as once.
    const auto n = std::erase(args, name);
    return n > 0;
}

bool TakeLineOptions(std::vector<std::string>& args, CToolLineOptions* options, bool* given,
                     std::string* error) {
    struct Kind {
        const char* name;
        CToolLineOptions::EKind kind;
    };
    const Kind kinds[] = {{"--device", CToolLineOptions::EKind::Device},
                          {"--listen", CToolLineOptions::EKind::Listen},
                          {"--connect", CToolLineOptions::EKind::Connect}};
    *given = false;
    for (const Kind& k : kinds) {
        std::string value;
        bool found = false;
        if (!TakeOption(args, k.name, &value, &found)) {
            *error = std::string(k.name) + " needs a value";
            return false;
        }
        if (!found) continue;
        // Two different kinds fail here. The same kind given twice does not: its second copy stays
        // in args.
        if (*given) {
            *error = "name one line only (--device, --listen or --connect)";
            return false;
        }
        *given = true;
        options->kind = k.kind;
        options->target = value;
        if (k.kind != CToolLineOptions::EKind::Device) {
            std::string host;
            int port = 0;
            if (!SplitHostPort(value, &host, &port)) {
                *error = std::string(k.name) + ": not a HOST:PORT address: " + value;
                return false;
            }
        }
    }
    std::string baud;
    bool found = false;
    // Without --baud, options->baud keeps the value it came with.
    if (!TakeOption(args, "--baud", &baud, &found) ||
        (found && !ParseCount(baud, 1, 10000000, &options->baud))) {
        *error = "--baud needs a number";
        return false;
    }
    return true;
}
