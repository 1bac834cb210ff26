#include "devices/port_number.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstdint>

#include "devices/port_settings.h"

namespace {

// Numbers made from text lie above every device number, so the two never meet.
constexpr std::uint32_t kTextNumberBase = 0x40000000;

int NumberFromText(const std::string& text) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(kTextNumberBase | (h & 0x3FFFFFFF));
}

}  // namespace

int PortNumberFor(int nKind, const std::string& strName) {
    if (strName.empty()) return 0;
    if (nKind == kPortSerial) {
        struct stat st {};
        // stat follows links: a by-id link and its device give the same number.
        if (::stat(strName.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
            const unsigned maj = major(st.st_rdev);
            const unsigned min = minor(st.st_rdev);
            if (maj < 0x4000 && min < 0x10000) return static_cast<int>((maj << 16) | min);
        }
        return NumberFromText(strName);
    }
    if (nKind == kPortNetwork) {
        // Host names are case-blind; the port part is digits.
        std::string key = "tcp:";
        for (const unsigned char c : strName) key.push_back(static_cast<char>(std::tolower(c)));
        return NumberFromText(key);
    }
    return 0;
}
