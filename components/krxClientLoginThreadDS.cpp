#include "components/krxClientLoginThreadDS.h"

TdmClientLoginThreadDS::TdmClientLoginThreadDS(const TSignVerifyFactory& factory)
    : SimpleSignVerify(MakeThreadSignVerify(factory)), SignED(std::make_unique<TSignED>())
{
    SignED->setObjectName(QStringLiteral("SignED"));
    SignED->SetSimpleSignVerify(SimpleSignVerify.get());
}

TClienLoginThreadDS::TClienLoginThreadDS(QObject* receiver, TWorkerAttemptPtr attempt,
                                         TGetDataFromLoginComponentDS AGetDataFromComponent,
                                         TSendDataToLoginComponenent ASendDataToComponent,
                                         TSendErrorToLoginComponent ASendErrorToComponent,
                                         const TSignVerifyFactory& signer)
    : TClientLoginThreadCommon(receiver, std::move(attempt), std::move(ASendDataToComponent),
                               std::move(ASendErrorToComponent)),
      FGetDataFromComponent(std::move(AGetDataFromComponent)),
      FdmClientLoginDS(std::make_unique<TdmClientLoginThreadDS>(signer))
{
    // Started only here, once the signer and the callback that Work's virtual calls use exist.
    Start();
}

TClienLoginThreadDS::~TClienLoginThreadDS() = default;

bool TClienLoginThreadDS::ReadInputs()
{
    return Prepare(FdmClientLoginDS->HTTPRIO, [this] {
        if (FGetDataFromComponent)
            FGetDataFromComponent(FContainerInfo, FPassword, FSoftwareID, FVersion, FLoginURL, FProxy, FProxyUserName,
                                  FProxyPassword);
    });
}

void TClienLoginThreadDS::SignTempKey()
{
    TSimpleSignVerify& signer = *FdmClientLoginDS->SimpleSignVerify;
    // The signature covers the key's windows-1251 bytes, not its UTF-16 text.
    const QByteArray text = AnsiBytes(FTempKey);
    QByteArray signature;
    TCertInfo certificateInfo;
    // FContainerInfo is not null here, because SignIn checked it; the signing time is the
    // server's.
    signer.SignByCont(FContainerInfo.get(), FPassword, text, signature, &certificateInfo, FSigningTime);
    QString encoded;
    if (!signer.EncodeMIME(signature, encoded))
        throw Exception(QStringLiteral("Не удалось закодировать подпись временного ключа"));
    // Added after encoding, so the prefix itself is not MIME-encoded.
    AddProviderTypePrefix(encoded, int(FContainerInfo->ProviderType));
    FEncodedTempKeySignature = encoded;
}

TAuthorizedUserData TClienLoginThreadDS::SignIn()
{
    // Nothing is asked of the service without a container to sign with.
    if (!FContainerInfo)
        throw Exception(QStringLiteral("Не выбран сертификат для входа"));
    return SignInBySignature(FdmClientLoginDS->HTTPRIO);
}
