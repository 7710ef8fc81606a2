#pragma once
// Shared pieces of the login tests: a running fake exchange with the users model, and the
// recording signer (RecordingSigner.h).
#include "components/krxClientLoginThread.h"
#include "components/krxWorkerThread.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeUsers.h"
#include "signature/krxSSVCore.h"
#include "tests/components/RecordingSigner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <mutex>

// Readable QString values in failure messages (internal linkage: other test files may
// have their own).
static inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace logintest {

// Runs the event loop until cond holds or timeoutMs passed.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline TSignVerifyFactory FactoryFor(const std::shared_ptr<TSignerScript>& script)
{
    return [script] { return std::make_unique<TRecordingSigner>(script); };
}

// A fake exchange whose login service answers from a users model.
class LoginFakeTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Fake.Start();
        fake::InstallLoginHandlers(Fake, Users);
    }
    void TearDown() override
    {
        // No worker may outlive the test (or the fake it talks to).
        EXPECT_TRUE(TWorkerThread::WaitForAll(20000));
        Fake.Stop();
    }

    QStringList LoginOperations() const
    {
        QStringList ops;
        for (const fake::TCall& c : Fake.Calls())
            if (c.Service == fake::TService::Login)
                ops << c.Operation;
        return ops;
    }

    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeUsers> Users = std::make_shared<fake::TFakeUsers>();
};

} // namespace logintest
