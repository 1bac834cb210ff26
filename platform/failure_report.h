#pragma once
// When to tell the operator about a failure that may last (saves that fail, a log that cannot be
// written): at once when it starts, then at most once per repeat period while it lasts, and once
// when it ends. A decision only; the caller words the message. Not locked: the owner keeps it
// under the lock of whatever fails.
#include <chrono>

class CFailureReport {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Say {
        kNothing,
        kStarted,  // the first failure after success
        kStill,    // failing for another repeat period since the last report
        kEnded,    // the first success after failures
    };

    explicit CFailureReport(Clock::duration repeat = std::chrono::minutes(1)) : m_repeat(repeat) {}
    void SetRepeat(Clock::duration repeat) { m_repeat = repeat; }

    Say Failed(Clock::time_point now) {
        if (!m_bFailing) {
            m_bFailing = true;
            m_lastReport = now;
            return Say::kStarted;
        }
        if (now - m_lastReport < m_repeat) return Say::kNothing;
        m_lastReport = now;
        return Say::kStill;
    }
    Say Succeeded() {
        if (!m_bFailing) return Say::kNothing;
        m_bFailing = false;
        return Say::kEnded;
    }
    bool IsFailing() const { return m_bFailing; }

  private:
    Clock::duration m_repeat;
    bool m_bFailing = false;
    Clock::time_point m_lastReport{};
};
