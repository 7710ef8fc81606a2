#pragma once
// Shared pieces of the login tests: a running fake exchange with the users model, and a
// signer that records what it is asked and answers as a test scripts it.
#include "components/krxClientLoginThread.h"
#include "components/krxWorkerThread.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeUsers.h"
#include "signature/krxSSVCore.h"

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

// What the recording signer does and saw.
struct TSignerScript {
    std::mutex Mutex;
    TContainerList Containers;       // what GetContainerList gives (copied into the caller's list)
    QString ListFailure;             // non-empty: GetContainerList raises this text
    QString SignFailure;             // non-empty: SignByCont / SignByIDCard raise this text
    QByteArray Signature = "SIGNATURE-BYTES";   // what SignByCont writes
    QString IDCardSignature = QStringLiteral("SUQtQ0FSRC1TSUc=");   // what SignByIDCard returns
    std::function<void(const QString& event)> OnEvent;   // runs on the caller's thread

    // Recorded.
    QStringList Events;   // "list", "signByCont", "signByIDCard"
    QByteArray SignedText;
    QString KeyPassword;
    QString ContainerFQCN;
    TDateTime SigningTime = -1;
    int Created = 0;
};

class TRecordingSigner : public TSimpleSignVerify {
public:
    explicit TRecordingSigner(std::shared_ptr<TSignerScript> script) : FScript(std::move(script))
    {
        std::lock_guard lock(FScript->Mutex);
        ++FScript->Created;
    }

    void GetContainerList(TContainerList& list, TSignContainerList) override
    {
        Event(QStringLiteral("list"));
        std::lock_guard lock(FScript->Mutex);
        list.clear();
        if (!FScript->ListFailure.isEmpty())
            throw Exception(FScript->ListFailure);
        list = FScript->Containers;
    }

    void SignByCont(const TContainerInfo* info, const QString& password, const QByteArray& text, QByteArray& signature,
                    TCertInfo* certInfo, TDateTime signingTime) override
    {
        Event(QStringLiteral("signByCont"));
        std::lock_guard lock(FScript->Mutex);
        FScript->SignedText = text;
        FScript->KeyPassword = password;
        FScript->ContainerFQCN = info ? info->FQCN : QString();
        FScript->SigningTime = signingTime;
        if (!FScript->SignFailure.isEmpty())
            throw Exception(FScript->SignFailure);
        signature = FScript->Signature;
        if (certInfo && info)
            certInfo->ProviderType = int(info->ProviderType);
    }

    void SignByIDCard(const QByteArray& text, QString& encoded, int& providerType, TDateTime signingTime) override
    {
        Event(QStringLiteral("signByIDCard"));
        std::lock_guard lock(FScript->Mutex);
        FScript->SignedText = text;
        FScript->SigningTime = signingTime;
        encoded.clear();
        if (!FScript->SignFailure.isEmpty())
            throw Exception(FScript->SignFailure);
        encoded = FScript->IDCardSignature;
        providerType = ProviderTypeIDCard;
    }

private:
    void Event(const QString& e)
    {
        std::function<void(const QString&)> onEvent;
        {
            std::lock_guard lock(FScript->Mutex);
            FScript->Events.append(e);
            onEvent = FScript->OnEvent;
        }
        if (onEvent)
            onEvent(e);
    }

    std::shared_ptr<TSignerScript> FScript;
};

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

inline TContainerListEntry Container(const QString& name, uint32_t providerType, const QString& fqcn = {})
{
    auto info = std::make_shared<TContainerInfo>();
    info->ContainerName = name;
    info->ProviderType = providerType;
    info->FQCN = fqcn.isEmpty() ? name : fqcn;
    info->IsPasswordSet = true;
    return {name, info};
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
