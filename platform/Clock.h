#pragma once
// The one source of the local time. Everything that reads "now" goes through TClock::Now(),
// so that tests can put the program at any moment.
#include <QDateTime>
#include <functional>

class TClock {
public:
    // The current local time (QDateTime in Qt::LocalTime).
    static QDateTime Now();

    // Tests: a fixed moment, or a function that yields the moment (e.g. one that advances).
    static void SetForTest(const QDateTime& fixedNow);
    static void SetForTest(std::function<QDateTime()> source);
    // Back to the system clock.
    static void Reset();
};

// Tests: sets the clock for one scope and resets it afterwards.
class TClockOverride {
public:
    explicit TClockOverride(const QDateTime& fixedNow) { TClock::SetForTest(fixedNow); }
    explicit TClockOverride(std::function<QDateTime()> source) { TClock::SetForTest(std::move(source)); }
    ~TClockOverride() { TClock::Reset(); }
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;
};
