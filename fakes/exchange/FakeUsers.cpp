/*
 * Answers the login service's four operations from a list of users, the temporary keys handed out
 * and the sessions opened. InstallLoginHandlers routes those operations to TFakeUsers::Answer,
 * which holds FMutex for the whole call; Open and CheckSignature take no lock and rely on their
 * caller's. A signature login uses up a key issued by GetTempKey, and each successful login ends
 * in Open, whose session FindSession then finds by key. With trusted certificates set, the CMS
 * signature is verified and the signer's certificate picks the user; with none, only the
 * signature's form is checked and the login given to SetSignatureLogin is signed in.
 */
#include "fakes/exchange/FakeUsers.h"

#include <QRegularExpression>
#include <QUuid>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>

namespace fake {

namespace {

const QString KLoginClasses = QStringLiteral("urn:LoginClasses");
const QString KBadSignature = QStringLiteral("Неверная подпись временного ключа");
const QString KNotRegistered = QStringLiteral("Сертификат не зарегистрирован");

// ChainTrusted and SignerCertificate mean something only when SignatureValid is true. The
// certificate is filled in even when the chain is not trusted.
struct TCmsCheck {
    bool SignatureValid = false;
    bool ChainTrusted = false;
    QByteArray SignerCertificate;   // DER
};

// Checks a detached CMS signature over content and the chain of its signer's certificate
// (through the certificates the signature carries) to one of the trusted certificates.
TCmsCheck CheckDetachedCms(const QByteArray& der, const QByteArray& content, const QList<QByteArray>& trusted)
{
    TCmsCheck result;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        d2i_CMS_ContentInfo(nullptr, &p, long(der.size())), CMS_ContentInfo_free);
    // The parser moves p past the structure it read, so p short of the end means extra bytes after
    // it; such input is refused like one that does not parse.
    if (!cms || p != reinterpret_cast<const unsigned char*>(der.constData()) + der.size())
        return result;
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(content.constData(), int(content.size())), BIO_free);
    // The signer's chain is left out here and checked separately below, so that a bad signature
    // and an untrusted signer can get different refusals. CMS_BINARY hashes the content byte for
    // byte, without line-end conversion.
    result.SignatureValid =
        CMS_verify(cms.get(), nullptr, nullptr, in.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
    // OpenSSL knows the signers only after a successful CMS_verify, hence the condition.
    STACK_OF(X509)* signers = result.SignatureValid ? CMS_get0_signers(cms.get()) : nullptr;
    // Exactly one signer is accepted; a valid message with two signers is reported as an invalid
    // signature.
    X509* signer = signers && sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
    // Frees the list only. The certificate still belongs to cms, so signer stays usable until this
    // function returns.
    sk_X509_free(signers);
    if (!signer) {
        result.SignatureValid = false;
        ERR_clear_error();
        return result;
    }
    unsigned char* signerDer = nullptr;
    const int n = i2d_X509(signer, &signerDer);
    // A failed encoding gives a negative length, which becomes an empty array here.
    result.SignerCertificate = QByteArray(reinterpret_cast<const char*>(signerDer), std::max(n, 0));
    OPENSSL_free(signerDer);

    X509_STORE* store = X509_STORE_new();
    for (const QByteArray& ca : trusted) {
        const auto* c = reinterpret_cast<const unsigned char*>(ca.constData());
        // An entry that does not parse as DER is skipped silently. The store takes its own
        // reference, so x is released at once.
        if (X509* x = d2i_X509(nullptr, &c, long(ca.size()))) {
            X509_STORE_add_cert(store, x);
            X509_free(x);
        }
    }
    // A trusted certificate may also be the signer's own (a self-issued one registered as is).
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
    // Unlike the signers' list, this one owns references to its certificates, so both are freed
    // below. They only help to build the chain and add no trust.
    STACK_OF(X509)* carried = CMS_get1_certs(cms.get());
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    // No verification time is set, so validity periods are judged by the system clock, not by the
    // fake's model clock.
    result.ChainTrusted = X509_STORE_CTX_init(ctx, store, signer, carried) == 1 && X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    sk_X509_pop_free(carried, X509_free);
    X509_STORE_free(store);
    ERR_clear_error();
    return result;
}
const QString KCryptoClasses = QStringLiteral("urn:CryptoClasses");

QString Guid()
{
    // Id128 leaves out braces and dashes: 32 hexadecimal digits, in upper case here.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// A missing part, a missing member and a member that is not a scalar all read as an empty string,
// so callers cannot tell them from empty text.
QString Member(const TCall& call, const QString& part, const QString& member)
{
    const TSoapNode* p = call.Message.Part(part);
    const TSoapNode* m = p ? p->Child(member) : nullptr;
    return m && m->Kind() == TSoapNode::TKind::Scalar ? m->Text() : QString();
}

// ErrorCode is always 0 because a refused login is answered with a fault and never reaches this
// reply.
TSoapNode UserData(const TFakeSession& s)
{
    return TSoapNode::Struct(QStringLiteral("AuthorizedUserData"), KLoginClasses, QStringLiteral("TAuthorizedUserData"),
                             {TSoapNode::String(QStringLiteral("SessionKey"), s.SessionKey),
                              TSoapNode::Int(QStringLiteral("IDTrader"), s.TraderID),
                              TSoapNode::Int(QStringLiteral("IDFirm"), s.FirmID),
                              TSoapNode::Int(QStringLiteral("IDRole"), s.Role),
                              TSoapNode::Int(QStringLiteral("ErrorCode"), 0),
                              TSoapNode::String(QStringLiteral("WarningMessage"), QString()),
                              TSoapNode::String(QStringLiteral("IDLanguage"), QStringLiteral("ru"))});
}

TSoapNode OIDs(const QString& name, const QList<std::pair<QString, QString>>& items)
{
    QList<TSoapNode> nodes;
    for (const auto& [oid, value] : items)
        nodes.append(TSoapNode::Struct(QStringLiteral("item"), KCryptoClasses, QStringLiteral("TCertificateOIDRec"),
                                       {TSoapNode::String(QStringLiteral("OIDName"), oid),
                                        TSoapNode::String(QStringLiteral("OIDValue"), value)}));
    return TSoapNode::Array(name, KCryptoClasses, QStringLiteral("TArrayOfCertificateOIDs"), KCryptoClasses,
                            QStringLiteral("TCertificateOIDRec"), nodes);
}

// Built from the login and the given time alone, also when a real certificate was checked: the
// serial number is fixed and the validity runs from a year before now to a year after.
TSoapNode SignerData(const QString& login, int providerType, const QDateTime& now)
{
    return TSoapNode::Struct(
        QStringLiteral("SignerCertificateData"), KCryptoClasses, QStringLiteral("TSignerCertificateData"),
        {TSoapNode::String(QStringLiteral("SerialNumber"), QStringLiteral("01A2B3")),
         TSoapNode::String(QStringLiteral("PublicKey"), QString()),
         TSoapNode::DateTime(QStringLiteral("ValidFrom"), XsdDateTime(now.addYears(-1))),
         TSoapNode::DateTime(QStringLiteral("ValidTo"), XsdDateTime(now.addYears(1))),
         TSoapNode::Int(QStringLiteral("ProviderType"), providerType),
         OIDs(QStringLiteral("SubjectInfo"), {{QStringLiteral("2.5.4.3"), login}, {QStringLiteral("2.5.4.6"), "BY"}}),
         OIDs(QStringLiteral("IssuerInfo"), {{QStringLiteral("2.5.4.3"), QStringLiteral("Fake CA")}})});
}

} // namespace

// Only the digest is stored; LoginByPassword compares it with the digest the client sends.
TFakeLoginUser MakeLoginUser(const QString& login, const QString& password, int traderID, int firmID, int role)
{
    return {login, PasswordDigest(password), traderID, firmID, role, {}};
}

QList<TFakeLoginUser> DemoLoginUsers()
{
    const QString pw = QLatin1String(DemoPassword);
    // The ids follow the role: role 5 has firm 50 and trader 501, role 10 has firm 100 and trader
    // 1001.
    return {MakeLoginUser("broker", pw, 301, 30, 3), MakeLoginUser("operator", pw, 401, 40, 4),
            MakeLoginUser("trader5", pw, 501, 50, 5), MakeLoginUser("trader6", pw, 601, 60, 6),
            MakeLoginUser("trader10", pw, 1001, 100, 10)};
}

TFakeUsers::TFakeUsers(QList<TFakeLoginUser> users) : FUsers(std::move(users)) {}

// Sessions already open are kept, with the ids and role copied when they were opened, even if
// their user is no longer listed.
void TFakeUsers::SetUsers(QList<TFakeLoginUser> users)
{
    std::lock_guard lock(FMutex);
    FUsers = std::move(users);
}

QList<TFakeLoginUser> TFakeUsers::Users() const
{
    std::lock_guard lock(FMutex);
    return FUsers;
}

void TFakeUsers::SetSignatureLogin(const QString& login)
{
    std::lock_guard lock(FMutex);
    FSignatureLogin = login;
}

// A non-empty list turns on real verification of signature logins; an empty one turns it off
// again.
void TFakeUsers::SetTrustedCAs(QList<QByteArray> certificates)
{
    std::lock_guard lock(FMutex);
    FTrustedCAs = std::move(certificates);
}

// The login must match in case. The bytes must be the DER of the signer's own certificate, since
// CheckSignature compares them whole.
bool TFakeUsers::AddUserCertificate(const QString& login, const QByteArray& certificate)
{
    std::lock_guard lock(FMutex);
    for (TFakeLoginUser& u : FUsers)
        if (u.Login == login) {
            u.Certificates.append(certificate);
            return true;
        }
    return false;
}

// Gives the user or the text of the refusal. The caller must hold FMutex.
std::variant<TFakeLoginUser, QString> TFakeUsers::CheckSignature(int providerType, const QString& base64,
                                                                 const QString& tempKey) const
{
    const auto strict = QByteArray::AbortOnBase64DecodingErrors;
    auto der = QByteArray::fromBase64Encoding(base64.toLatin1(), strict);
    // The crypto service's signature travels as the Base64 of its own Base64 text.
    if (der && providerType == 99999)
        der = QByteArray::fromBase64Encoding(*der, strict);
    if (!der || der.decoded.isEmpty())
        return KBadSignature;
    // What is signed is the key's text, its 32 characters, not the 16 bytes they spell.
    const TCmsCheck check = CheckDetachedCms(*der, tempKey.toLatin1(), FTrustedCAs);
    if (!check.SignatureValid)
        return KBadSignature;
    if (!check.ChainTrusted)
        return KNotRegistered;
    // If several users hold the same certificate, the first in the list is signed in.
    for (const TFakeLoginUser& u : FUsers)
        if (u.Certificates.contains(check.SignerCertificate))
            return u;
    return KNotRegistered;
}

// The generator runs inside Open with FMutex held, so it must not call back into this object.
// While unset, keys come from Guid.
void TFakeUsers::SetSessionKeyGenerator(std::function<QString()> generator)
{
    std::lock_guard lock(FMutex);
    FKeyGenerator = std::move(generator);
}

QList<TFakeSession> TFakeUsers::Sessions() const
{
    std::lock_guard lock(FMutex);
    return FSessions;
}

// An empty or unknown key gives a default-constructed session.
TFakeSession TFakeUsers::FindSession(const QString& sessionKey) const
{
    std::lock_guard lock(FMutex);
    for (const TFakeSession& s : FSessions)
        if (!sessionKey.isEmpty() && s.SessionKey == sessionKey)
            return s;
    return {};
}

// Opens a session without any password or signature. The login must match in case, unlike in
// LoginByPassword; an unknown one gives a default-constructed session.
TFakeSession TFakeUsers::SignIn(const QString& login)
{
    std::lock_guard lock(FMutex);
    for (const TFakeLoginUser& u : FUsers)
        if (u.Login == login)
            return Open(u);
    return {};
}

void TFakeUsers::EndSession(const QString& sessionKey)
{
    std::lock_guard lock(FMutex);
    FSessions.removeIf([&](const TFakeSession& s) { return s.SessionKey == sessionKey; });
}

QStringList TFakeUsers::OutstandingTempKeys() const
{
    std::lock_guard lock(FMutex);
    return FTempKeys;
}

// Earlier sessions of the same user stay open, so one user can hold several keys at once.
TFakeSession TFakeUsers::Open(const TFakeLoginUser& user)
{
    TFakeSession s{FKeyGenerator ? FKeyGenerator() : Guid(), user.Login, user.TraderID, user.FirmID, user.Role};
    FSessions.append(s);
    return s;
}

TScriptedReply TFakeUsers::Answer(const TCall& call, const QDateTime& serverTime)
{
    std::lock_guard lock(FMutex);
    const QString& op = call.Operation;

    if (op == QLatin1String("GetServerDateTime"))
        return TScriptedReply::Exactly({TSoapNode::DateTime(QStringLiteral("return"), XsdDateTime(serverTime))});

    if (op == QLatin1String("GetTempKey")) {
        const QString key = Guid();
        FTempKeys.append(key);
        return TScriptedReply::Exactly({TSoapNode::String(QStringLiteral("TempKey"), key)});
    }

    if (op == QLatin1String("LoginByPassword")) {
        const QString login = Member(call, QStringLiteral("AuthorisationData"), QStringLiteral("Login"));
        const QString digest = Member(call, QStringLiteral("AuthorisationData"), QStringLiteral("Password"));
        // Case is ignored in the login but not in the digest. An unknown login and a wrong
        // password get the same fault.
        for (const TFakeLoginUser& u : std::as_const(FUsers))
            if (u.Login.compare(login, Qt::CaseInsensitive) == 0 && u.PasswordDigest == digest)
                return TScriptedReply::Exactly({UserData(Open(u))});
        return TScriptedReply::Fault(QStringLiteral("Неверное имя пользователя или пароль"));
    }

    if (op == QLatin1String("LoginByElectronicSignature")) {
        const QString tempKey = Member(call, QStringLiteral("AuthorisationData"), QStringLiteral("TempKey"));
        const QString signature = Member(call, QStringLiteral("AuthorisationData"), QStringLiteral("TempKeySignature"));
        // A temporary key is good for one login.
        if (tempKey.isEmpty() || !FTempKeys.removeOne(tempKey))
            return TScriptedReply::Fault(QStringLiteral("Неизвестный временный ключ"));
        // Provider type, three exclamation marks, Base64: "1!!!QUJD" gives type 1 and signature
        // "QUJD".
        static const QRegularExpression form(QStringLiteral("^(-?\\d+)!!!([A-Za-z0-9+/]+={0,2})$"));
        const QRegularExpressionMatch m = form.match(signature);
        if (!m.hasMatch())
            return TScriptedReply::Fault(KBadSignature);
        const int providerType = m.captured(1).toInt();
        if (!FTrustedCAs.isEmpty()) {
            const auto checked = CheckSignature(providerType, m.captured(2), tempKey);
            if (const QString* refusal = std::get_if<QString>(&checked))
                return TScriptedReply::Fault(*refusal);
            const TFakeLoginUser& u = std::get<TFakeLoginUser>(checked);
            return TScriptedReply::Exactly({UserData(Open(u)), SignerData(u.Login, providerType, serverTime)});
        }
        // Nothing is verified in this mode; a login that matches no user is refused as an
        // unregistered certificate.
        for (const TFakeLoginUser& u : std::as_const(FUsers))
            if (u.Login.compare(FSignatureLogin, Qt::CaseInsensitive) == 0)
                return TScriptedReply::Exactly({UserData(Open(u)), SignerData(u.Login, providerType, serverTime)});
        return TScriptedReply::Fault(KNotRegistered);
    }

    return TScriptedReply::Default();
}

void InstallLoginHandlers(TFakeExchange& exchange, std::shared_ptr<TFakeUsers> users)
{
    // The handler shares ownership of the users but holds the exchange by plain pointer, so the
    // exchange must stay at its address while the handler can be called.
    TFakeExchange* fake = &exchange;
    for (const char* op : {"GetTempKey", "GetServerDateTime", "LoginByPassword", "LoginByElectronicSignature"})
        exchange.SetHandler(TService::Login, QLatin1String(op), [fake, users](const TCall& call) {
            return users->Answer(call, fake->Model().Now());
        });
}

} // namespace fake
