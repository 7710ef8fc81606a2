#pragma once
// Sign-in with the ID card through the local ID-card service: temporary key, server time,
// signing by the card, then the login call.
#include "components/krxClientLoginThread.h"

using TGetDataFromLoginComponentIDCard =
    std::function<void(QString& SoftwareID, QString& Version, QString& LoginURL, QString& Proxy,
                       QString& ProxyUserName, QString& ProxyPassword)>;

class TdmClientLoginThreadIDCard {
public:
    explicit TdmClientLoginThreadIDCard(const TSignVerifyFactory& factory);
    std::unique_ptr<TSimpleSignVerify> SimpleSignVerify;
    TSoapClient HTTPRIO;
};

class TClienLoginThreadIDCard final : public TClientLoginThreadCommon {
    Q_OBJECT
public:
    // Starts at once and frees itself when done. signer: as for the signature thread.
    TClienLoginThreadIDCard(QObject* receiver, TWorkerAttemptPtr attempt,
                            TGetDataFromLoginComponentIDCard AGetDataFromComponent,
                            TSendDataToLoginComponenent ASendDataToComponent,
                            TSendErrorToLoginComponent ASendErrorToComponent, const TSignVerifyFactory& signer = {});
    ~TClienLoginThreadIDCard() override;

protected:
    bool ReadInputs() override;
    TAuthorizedUserData SignIn() override;

private:
    void SignTempKey() override;

    TGetDataFromLoginComponentIDCard FGetDataFromComponent;
    std::unique_ptr<TdmClientLoginThreadIDCard> FdmClientLoginIDCard;
    int FProviderType = 0;
};
