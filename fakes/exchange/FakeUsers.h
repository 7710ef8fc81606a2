#pragma once
// The fake exchange's users and its login service ILogin: the users a demo or a test signs
// in as, the temporary keys handed out and the sessions opened. InstallLoginHandlers puts
// the four operations the client calls on a fake through its handler API.
//
// Demo users (DemoLoginUsers), every one with the password DemoPassword = "demo":
//   login      role  trader  firm
//   "broker"      3     301    30   exchange staff
//   "operator"    4     401    40   session operator
//   "trader5"     5     501    50   sees the message board
//   "trader6"     6     601    60   sees the message board
//   "trader10"   10    1001   100
// A signature or ID-card login signs in as SignatureLogin ("trader5" unless set), as long
// as no trusted CA is set. With trusted CAs the signature is checked as the exchange does:
// "<provider type>!!!<Base64>" (for the crypto service, 99999, the Base64 of its Base64
// text), a detached CMS signature over the temporary key's bytes whose signer's
// certificate chains to a trusted CA; the user holding that certificate signs in.
#include "fakes/exchange/FakeExchange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <variant>

namespace fake {

inline constexpr const char* DemoPassword = "demo";

struct TFakeLoginUser {
    QString Login;
    QString PasswordDigest;   // MD5 of the password in Windows-1251, 32 upper-case hex digits
    int TraderID = 0;
    int FirmID = 0;
    int Role = 0;
    QList<QByteArray> Certificates;   // DER; the certificates this user signs in with
};

// A user with the digest of a clear-text password.
TFakeLoginUser MakeLoginUser(const QString& login, const QString& password, int traderID, int firmID, int role);
QList<TFakeLoginUser> DemoLoginUsers();

// What the login service knows; safe to use from the fake's server threads and the test.
class TFakeUsers {
public:
    explicit TFakeUsers(QList<TFakeLoginUser> users = DemoLoginUsers());

    void SetUsers(QList<TFakeLoginUser> users);
    QList<TFakeLoginUser> Users() const;
    void SetSignatureLogin(const QString& login);
    // The CAs (DER) whose certificates a signature login accepts, or certificates trusted
    // as they are; empty: no check.
    void SetTrustedCAs(QList<QByteArray> certificates);
    // Adds a certificate (DER) a user signs in with; false for an unknown login.
    bool AddUserCertificate(const QString& login, const QByteArray& certificate);
    // Makes the session keys (default: a fresh GUID text each time).
    void SetSessionKeyGenerator(std::function<QString()> generator);

    QList<TFakeSession> Sessions() const;
    // The session with this key, or an empty one (empty key).
    TFakeSession FindSession(const QString& sessionKey) const;
    QStringList OutstandingTempKeys() const;
    // Opens a session for a user as a password login does (tests); an empty session for an
    // unknown login.
    TFakeSession SignIn(const QString& login);
    // Ends (expires) a session: its key is no longer known.
    void EndSession(const QString& sessionKey);

    // The reply of a login-service call. serverTime: the exchange's clock for
    // GetServerDateTime.
    TScriptedReply Answer(const TCall& call, const QDateTime& serverTime);

private:
    TFakeSession Open(const TFakeLoginUser& user);
    // The user whose certificate made signature over tempKey, or the refusal's text.
    std::variant<TFakeLoginUser, QString> CheckSignature(int providerType, const QString& base64,
                                                         const QString& tempKey) const;

    mutable std::mutex FMutex;
    QList<TFakeLoginUser> FUsers;
    QString FSignatureLogin = QStringLiteral("trader5");
    QList<QByteArray> FTrustedCAs;
    std::function<QString()> FKeyGenerator;
    QList<TFakeSession> FSessions;
    QStringList FTempKeys;
};

// Installs handlers for GetTempKey, GetServerDateTime, LoginByPassword and
// LoginByElectronicSignature that answer from users (the fake's model clock for the time).
void InstallLoginHandlers(TFakeExchange& exchange, std::shared_ptr<TFakeUsers> users);

} // namespace fake
