#pragma once
// The local time of day, behind an interface so that outputs can be tested at any hour.
#include <functional>

struct CLocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;  // hour 0..23
};

class IClock {
  public:
    virtual ~IClock() = default;
    virtual CLocalTime Now() const = 0;
};

// The machine's local time.
const IClock& SystemClock();

// The hour on a 12-hour dial: hour of day modulo 12, 0 shown as 12.
inline int DialHour(int hourOfDay) {
    const int h = hourOfDay % 12;
    return h == 0 ? 12 : h;
}
