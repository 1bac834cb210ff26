/*
 * Fills the local-time structure from the system clock, shifting the C library's years since 1900
 * and months from 0 to calendar values, and hands out one shared instance.
 */
#include "platform/clock.h"

#include <ctime>

namespace {
class CSystemClock : public IClock {
  public:
    CLocalTime Now() const override {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        CLocalTime lt;
        lt.year = tm.tm_year + 1900;
        lt.month = tm.tm_mon + 1;
        lt.day = tm.tm_mday;
        lt.hour = tm.tm_hour;
        lt.minute = tm.tm_min;
        lt.second = tm.tm_sec;
        return lt;
    }
};
}  // namespace

const IClock& SystemClock() {
    static const CSystemClock clock;
    return clock;
}
