#pragma once
// Sign-in with a signature made by a key container (an installed provider or the local
// crypto service): temporary key, server time, signing, then the login call.
#include "components/krxClientLoginThread.h"
#include "components/krxSEDCore.h"
#include "signature/krxSSVCore.h"

// The container description is shared with the dialog, so it stays valid until the thread
// has ended even when the dialog has gone.
using TGetDataFromLoginComponentDS =
    std::function<void(TContainerInfoPtr& ContainerInfo, QString& Password, QString& SoftwareID, QString& Version,
                       QString& LoginURL, QString& Proxy, QString& ProxyUserName, QString& ProxyPassword)>;

class TdmClientLoginThreadDS {
public:
    explicit TdmClientLoginThreadDS(const TSignVerifyFactory& factory);
    std::unique_ptr<TSimpleSignVerify> SimpleSignVerify;
    // Wired to SimpleSignVerify; the sign-in does not use it.
    std::unique_ptr<TSignED> SignED;
    TSoapClient HTTPRIO;
};

class TClienLoginThreadDS final : public TClientLoginThreadCommon {
    Q_OBJECT
public:
    // Starts at once and frees itself when done. signer: makes the thread's signature
    // component (empty: the library's own).
    TClienLoginThreadDS(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromLoginComponentDS AGetDataFromComponent,
                        TSendDataToLoginComponenent ASendDataToComponent,
                        TSendErrorToLoginComponent ASendErrorToComponent, const TSignVerifyFactory& signer = {});
    ~TClienLoginThreadDS() override;

protected:
    bool ReadInputs() override;
    TAuthorizedUserData SignIn() override;

private:
    void SignTempKey() override;

    TGetDataFromLoginComponentDS FGetDataFromComponent;
    std::unique_ptr<TdmClientLoginThreadDS> FdmClientLoginDS;
    TContainerInfoPtr FContainerInfo;
    QString FPassword;   // the key password
};
