#include "components/krxClientLoginThreadIDCard.h"

#include "signature/krxSSVCore.h"

TdmClientLoginThreadIDCard::TdmClientLoginThreadIDCard(const TSignVerifyFactory& factory)
    : SimpleSignVerify(MakeThreadSignVerify(factory, QStringLiteral("http://127.0.0.1:8084/sign_kta_cms")))
{
}

TClienLoginThreadIDCard::TClienLoginThreadIDCard(QObject* receiver, TWorkerAttemptPtr attempt,
                                                 TGetDataFromLoginComponentIDCard AGetDataFromComponent,
                                                 TSendDataToLoginComponenent ASendDataToComponent,
                                                 TSendErrorToLoginComponent ASendErrorToComponent,
                                                 const TSignVerifyFactory& signer)
    : TClientLoginThreadCommon(receiver, std::move(attempt), std::move(ASendDataToComponent),
                               std::move(ASendErrorToComponent)),
      FGetDataFromComponent(std::move(AGetDataFromComponent)),
      FdmClientLoginIDCard(std::make_unique<TdmClientLoginThreadIDCard>(signer))
{
    // Comes after all members are built, because the running thread uses the callback and the data
    // module.
    Start();
}

TClienLoginThreadIDCard::~TClienLoginThreadIDCard() = default;

bool TClienLoginThreadIDCard::ReadInputs()
{
    return Prepare(FdmClientLoginIDCard->HTTPRIO, [this] {
        if (FGetDataFromComponent)
            FGetDataFromComponent(FSoftwareID, FVersion, FLoginURL, FProxy, FProxyUserName, FProxyPassword);
    });
}

void TClienLoginThreadIDCard::SignTempKey()
{
    QString encoded;
    // A local takes the signature, and the field is set only once the prefix is on, so an
    // exception in either call leaves the field as it was.
    FdmClientLoginIDCard->SimpleSignVerify->SignByIDCard(AnsiBytes(FTempKey), encoded, FProviderType, FSigningTime);
    AddProviderTypePrefix(encoded, FProviderType);
    FEncodedTempKeySignature = encoded;
}

TAuthorizedUserData TClienLoginThreadIDCard::SignIn()
{
    return SignInBySignature(FdmClientLoginIDCard->HTTPRIO);
}
