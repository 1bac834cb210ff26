#pragma once
// The commands of the court controller simulator and the bytes each one sends:
//   switch N                     the 39-byte frame of switch N (0 to 999)
//   court C HOME VISITOR [SET...] [serve home|visitor|none] [winner home|visitor|both|none]
//         [next]                 the console frame of court C (1 to 8): game digits such as 0,
//                                15, 40, AD, SD, 6A or - (blank); up to three sets as H-V with
//                                either side left empty for a blank (6-4, 7-, -)
//   team H V                     the team-score frame (0 to 99 each)
//   replay FILE                  the bytes of a captured input log, as they were received
//   raw HEX...                   bytes given in hexadecimal (55 AA 0B ...)
//   sleep MS                     a pause
// A command word starts a new command, so several commands can follow one another on one line;
// a ";" between them is allowed, and "#" starts a comment.
#include <cstdint>
#include <string>
#include <vector>

struct CCourtAction {
    enum class EKind { Send, Sleep };
    EKind kind = EKind::Send;
    std::vector<std::uint8_t> bytes;
    int sleepMs = 0;
    std::string what;  // the command, for messages
};

// Words of one or more commands (arguments, or a line split at blanks). False with a message
// naming the command when one is wrong; nothing is returned then.
bool ParseCourtCommands(const std::vector<std::string>& words, std::vector<CCourtAction>* actions,
                        std::string* error);
std::vector<std::string> SplitWords(const std::string& line);

// The longest input log that replay reads.
inline constexpr std::size_t kMaxReplayBytes = 64u * 1024 * 1024;
