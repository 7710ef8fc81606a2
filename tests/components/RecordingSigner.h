#pragma once
// A signer that records what it is asked and answers as a test scripts it: the one stand-in
// for the signature component, shared by the login tests and the signing component's tests.
#include "platform/Exception.h"
#include "signature/krxSSVCore.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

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

inline TContainerListEntry Container(const QString& name, uint32_t providerType, const QString& fqcn = {})
{
    auto info = std::make_shared<TContainerInfo>();
    info->ContainerName = name;
    info->ProviderType = providerType;
    info->FQCN = fqcn.isEmpty() ? name : fqcn;
    info->IsPasswordSet = true;
    return {name, info};
}

} // namespace logintest
