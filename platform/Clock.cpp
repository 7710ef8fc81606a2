/*
 * Gives the system time unless a test has set a source, which sits in one variable shared by all
 * threads.
 */
#include "platform/Clock.h"

#include <mutex>

namespace {
// Read from the login threads as well (signing time), so guarded.
std::mutex ClockMutex;
std::function<QDateTime()> ClockSource;
} // namespace

QDateTime TClock::Now()
{
    // Copied under the lock but called outside it, so a source may itself call TClock without a
    // deadlock.
    std::function<QDateTime()> source;
    {
        std::lock_guard<std::mutex> lock(ClockMutex);
        source = ClockSource;
    }
    if (source)
        return source().toLocalTime();
    return QDateTime::currentDateTime();
}

void TClock::SetForTest(const QDateTime& fixedNow)
{
    SetForTest(std::function<QDateTime()>([fixedNow] { return fixedNow; }));
}

void TClock::SetForTest(std::function<QDateTime()> source)
{
    std::lock_guard<std::mutex> lock(ClockMutex);
    ClockSource = std::move(source);
}

void TClock::Reset()
{
    std::lock_guard<std::mutex> lock(ClockMutex);
    ClockSource = nullptr;
}
