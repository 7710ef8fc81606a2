#include "components/krxClientLoginThread.h"

#include "components/LoginIntf.h"
#include "platform/VersionInfo.h"
#include "signature/krxSSVCore.h"

#include <QCryptographicHash>

const QString NoSessionKeyText = QStringLiteral("Сервер входа не выдал ключ сессии. Вход не выполнен");

std::unique_ptr<TSimpleSignVerify> MakeSignVerify(const TSignVerifyFactory& factory)
{
    // A factory that returns null falls through to the default component, so callers get an object
    // in either case and may dereference it unchecked.
    if (factory)
        if (std::unique_ptr<TSimpleSignVerify> s = factory())
            return s;
    return std::make_unique<TSimpleSignVerify>();
}

std::unique_ptr<TSimpleSignVerify> MakeThreadSignVerify(const TSignVerifyFactory& factory,
                                                        const QString& idCardReaderURL)
{
    // A factory's component comes with its own settings; only the library's own is set here.
    if (factory)
        if (std::unique_ptr<TSimpleSignVerify> s = factory())
            return s;
    auto s = std::make_unique<TSimpleSignVerify>();
    s->CryptoServer = QStringLiteral("127.0.0.1");
    s->CryptoPort = 49018;
    s->CryptoSendTimeOut = 300;
    s->CryptoReciveTimeOut = 600;
    if (!idCardReaderURL.isEmpty())
        s->IdCardReaderURL = idCardReaderURL;
    return s;
}

QString LoginPasswordDigest(const QString& password)
{
    // toHex gives lower-case digits, hence toUpper: the password abc becomes
    // 900150983CD24FB0D6963F7D28E17F72.
    return QString::fromLatin1(QCryptographicHash::hash(AnsiBytes(password), QCryptographicHash::Md5).toHex().toUpper());
}

QString ReadFileVersionString()
{
    return TVersionInfo::FileVersion();
}

TClientLoginThreadCommon::TClientLoginThreadCommon(QObject* receiver, TWorkerAttemptPtr attempt,
                                                   TSendDataToLoginComponenent send, TSendErrorToLoginComponent error)
    : TWorkerThread(receiver, std::move(attempt)), FSendDataToComponent(std::move(send)),
      FSendErrorToComponent(std::move(error))
{
}

bool TClientLoginThreadCommon::Prepare(TSoapClient& client, const std::function<void()>& readInputs)
{
    return Synchronize([&] {
        // Must come first: it fills FLoginURL and the proxy fields that the next lines pass to the
        // client.
        readInputs();
        client.SetURL(FLoginURL.trimmed() + ILogin::EndpointPath);
        client.SetProxy(FProxy, FProxyUserName, FProxyPassword);
        // A cancelled sign-in ends with its current call.
        client.SetAbortFlag(AbortFlag());
    });
}

void TClientLoginThreadCommon::Work()
{
    try {
        if (!ReadInputs())
            return;
        const TAuthorizedUserData user = SignIn();
        // Thrown inside the try, so a reply without a key takes the same path to the error
        // callback as a failed call.
        if (user.SessionKey.isEmpty())
            throw Exception(NoSessionKeyText);
        FSessionKey = user.SessionKey;
        FTraderID = user.IDTrader;
        FFirmID = user.IDFirm;
        FRole = user.IDRole;
        Synchronize([this] {
            if (FSendDataToComponent)
                FSendDataToComponent(FSessionKey, FTraderID, FFirmID, FRole);
        });
    } catch (...) {
        const TWorkerFailure failure = ClassifyFailure(std::current_exception(), THttpTextTable::Standard, false);
        // An abandoned attempt ends here with neither callback called.
        if (failure.Abort)
            return;
        FErrorCode = failure.Code;
        const Exception error(failure.Message);
        try {
            Synchronize([&] {
                if (FSendErrorToComponent)
                    FSendErrorToComponent(error, FErrorCode);
            });
        } catch (...) {
            // The error callback failed itself: nothing is left to report to.
        }
    }
}

TClienLoginThread::TClienLoginThread(QObject* receiver, TWorkerAttemptPtr attempt,
                                     TGetDataFromLoginComponent AGetDataFromComponent,
                                     TSendDataToLoginComponenent ASendDataToComponent,
                                     TSendErrorToLoginComponent ASendErrorToComponent)
    : TClientLoginThreadCommon(receiver, std::move(attempt), std::move(ASendDataToComponent),
                               std::move(ASendErrorToComponent)),
      FGetDataFromComponent(std::move(AGetDataFromComponent)), FdmClientLogin(std::make_unique<TdmClientLoginThread>())
{
    // The last step of a final class's constructor: Work calls the virtual ReadInputs and SignIn,
    // which need the callback and the SOAP module already in place.
    Start();
}

TClienLoginThread::~TClienLoginThread() = default;

bool TClienLoginThread::ReadInputs()
{
    return Prepare(FdmClientLogin->HTTPRIO, [this] {
        if (FGetDataFromComponent)
            FGetDataFromComponent(FLogin, FPassword, FSoftwareID, FVersion, FLoginURL, FProxy, FProxyUserName,
                                  FProxyPassword);
    });
}

TAuthorizedUserData TClienLoginThread::SignIn()
{
    TAuthorisationData auth;
    auth.Login = FLogin;
    auth.Password = LoginPasswordDigest(FPassword);
    auth.IDApplication = FSoftwareID;
    auth.ApplicationVersion = FVersion;
    TAuthorizedUserData user;
    ILogin(FdmClientLogin->HTTPRIO).LoginByPassword(auth, user);
    return user;
}

TAuthorizedUserData TClientLoginThreadCommon::SignInBySignature(TSoapClient& client)
{
    ILogin login(client);
    // The order is fixed: SignTempKey works from FTempKey and FSigningTime, so both are fetched
    // before it. If it throws, the login call is not made.
    login.GetTempKey(FTempKey);
    FSigningTime = login.GetServerDateTime();
    SignTempKey();

    TAuthorisationDataEDS auth;
    auth.TempKey = FTempKey;
    auth.TempKeySignature = FEncodedTempKeySignature;
    auth.IDApplication = FSoftwareID;
    auth.ApplicationVersion = FVersion;
    TAuthorizedUserData user;
    TSignerCertificateData certificate;
    login.LoginByElectronicSignature(auth, user, certificate);
    return user;
}
