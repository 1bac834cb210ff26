#pragma once
// Times for the output clock in tests (OutputClock::SetTime), installed for the life of
// the object, before any output opens and until every output has closed:
// - HeldTickTime: the steady clock, but no redraw tick ever comes, so that every picture a test
//   sees was made by something else (a save, a signal, an open); flash steps and the drivers'
//   pauses take their real time.
// - ManualTime: a time that stands still until the test moves it (Advance), ticks held back as
//   well: the steps of a flash and the rest of a paused pass come only when the test says.
#include <atomic>
#include <chrono>

#include "ports/port_output_clock.h"

class HeldTickTime : public IOutputTime {
  public:
    HeldTickTime() { OutputClock::Instance().SetTime(this); }
    ~HeldTickTime() override { OutputClock::Instance().SetTime(nullptr); }
    HeldTickTime(const HeldTickTime&) = delete;
    HeldTickTime& operator=(const HeldTickTime&) = delete;

    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    TimePoint CeilTick(TimePoint) const override { return TimePoint::max(); }
    TimePoint FloorTick(TimePoint t) const override { return t; }
};

class ManualTime : public IOutputTime {
  public:
    ManualTime() { OutputClock::Instance().SetTime(this); }
    ~ManualTime() override { OutputClock::Instance().SetTime(nullptr); }
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;

    TimePoint Now() const override { return TimePoint(TimePoint::duration(m_now.load())); }
    TimePoint CeilTick(TimePoint) const override { return TimePoint::max(); }
    TimePoint FloorTick(TimePoint t) const override { return t; }
    // Moves the time on and lets the clock's thread look at its schedule again.
    void Advance(std::chrono::microseconds step) {
        m_now += std::chrono::duration_cast<TimePoint::duration>(step).count();
        OutputClock::Instance().Notify();
    }

  private:
    // Far from zero, so that "a step before now" never underflows.
    std::atomic<TimePoint::rep> m_now{
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::hours(1000)).count()};
};
