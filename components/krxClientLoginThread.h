#pragma once
// The login threads: one per sign-in mode, each one login attempt against the login
// service (see krxWorkerThread.h for the pattern). This unit holds the password thread and
// what the three share; krxClientLoginThreadDS and krxClientLoginThreadIDCard the others.
//
// A reply without a session key is a failed sign-in: the error callback gets
// NoSessionKeyText. The session key and the passwords go nowhere but to the callbacks and
// the service (the password only as its digest).
#include "components/LoginClasses.h"
#include "components/krxWorkerThread.h"
#include "platform/Ansi.h"
#include "platform/DateTime.h"
#include "soap/SoapClient.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TSimpleSignVerify;

// Callbacks; each runs on the user-interface thread while the worker waits.
using TGetDataFromLoginComponent =
    std::function<void(QString& Login, QString& Password, QString& SoftwareID, QString& Version, QString& LoginURL,
                       QString& Proxy, QString& ProxyUserName, QString& ProxyPassword)>;
using TSendDataToLoginComponenent =
    std::function<void(const QString& SessionKey, int TraderID, int FirmID, int Role)>;
using TSendErrorToLoginComponent = std::function<void(const Exception& ErrorObject, int ErrorCode)>;

// Makes the signature component of a signing thread or of the dialog's certificate list;
// empty: the library's own. Called on the user-interface thread.
using TSignVerifyFactory = std::function<std::unique_ptr<TSimpleSignVerify>()>;
std::unique_ptr<TSimpleSignVerify> MakeSignVerify(const TSignVerifyFactory& factory);
// The same for a signing thread's data module. The library's own is set to the local crypto
// service's standard address, port and time-outs, and to idCardReaderURL when given; a
// factory's component keeps the settings it was made with.
std::unique_ptr<TSimpleSignVerify> MakeThreadSignVerify(const TSignVerifyFactory& factory,
                                                        const QString& idCardReaderURL = {});

// MD5 of the password's bytes in that code page: 32 upper-case hexadecimal digits.
QString LoginPasswordDigest(const QString& password);
// The program's file version, as sent to the login service ("" when unknown).
QString ReadFileVersionString();

// Failure text of a reply that names no session.
extern const QString NoSessionKeyText;

// What the three threads share: the connection values, the results, the common start
// and the reporting.
class TClientLoginThreadCommon : public TWorkerThread {
    Q_OBJECT
public:
    TClientLoginThreadCommon(QObject* receiver, TWorkerAttemptPtr attempt, TSendDataToLoginComponenent send,
                             TSendErrorToLoginComponent error);

protected:
    void Work() final;

    // Runs the mode's get callback on the user-interface thread (through ReadInputs) and
    // points the SOAP client at the login service. False: the attempt was abandoned.
    bool Prepare(TSoapClient& client, const std::function<void()>& readInputs);
    // The mode's own steps: the inputs, then the calls. False from ReadInputs ends quietly.
    virtual bool ReadInputs() = 0;
    virtual TAuthorizedUserData SignIn() = 0;

    // The two signature modes: the temporary key and the server's time, the mode's signing
    // of the key (SignTempKey fills FEncodedTempKeySignature), then the login call.
    TAuthorizedUserData SignInBySignature(TSoapClient& client);
    virtual void SignTempKey() {}
    QString FTempKey;
    TDateTime FSigningTime = 0;
    QString FEncodedTempKeySignature;

    QString FSoftwareID, FVersion, FLoginURL, FProxy, FProxyUserName, FProxyPassword;
    QString FSessionKey;
    int FTraderID = 0, FFirmID = 0, FRole = 0, FErrorCode = 0;

private:
    TSendDataToLoginComponenent FSendDataToComponent;
    TSendErrorToLoginComponent FSendErrorToComponent;
};

class TdmClientLoginThread {
public:
    TSoapClient HTTPRIO;
};

// Sign-in with a user name and a password.
class TClienLoginThread final : public TClientLoginThreadCommon {
    Q_OBJECT
public:
    // Starts at once and frees itself when done.
    TClienLoginThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromLoginComponent AGetDataFromComponent,
                      TSendDataToLoginComponenent ASendDataToComponent,
                      TSendErrorToLoginComponent ASendErrorToComponent);
    ~TClienLoginThread() override;

protected:
    bool ReadInputs() override;
    TAuthorizedUserData SignIn() override;

private:
    TGetDataFromLoginComponent FGetDataFromComponent;
    std::unique_ptr<TdmClientLoginThread> FdmClientLogin;
    QString FLogin, FPassword;
};
