// The login service ILogin of the fake exchange (endpoint "/soap/ILoginSRV").
#include "fakes/exchange/FakeServices.h"

#include <QUuid>

namespace fake::detail {

namespace {

// Answers login calls from the model in the service context and changes it along the way.
// GetTempKey stores a fresh key, which LoginByElectronicSignature later takes out again, so that
// call has to come first. Both logins end in OpenSession, which adds a session and returns its key
// to the caller. Refusals leave as a thrown TFault instead of a reply list. A scripted reply
// passed in is ignored, so the model's answer is what goes out.
const QString KLoginClasses = "urn:LoginClasses";
const QString KCryptoClasses = "urn:CryptoClasses";

// Id128 prints the UUID as 32 hex digits without braces or hyphens.
QString NewKey() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

TSoapNode AuthorizedUserData(const TFakeSession& s) {
    return TSoapNode::Struct("AuthorizedUserData", KLoginClasses, "TAuthorizedUserData",
                             {TSoapNode::String("SessionKey", s.SessionKey), TSoapNode::Int("IDTrader", s.TraderID),
                              TSoapNode::Int("IDFirm", s.FirmID), TSoapNode::Int("IDRole", s.Role),
                              TSoapNode::Int("ErrorCode", 0), TSoapNode::String("WarningMessage", QString()),
                              TSoapNode::String("IDLanguage", "ru")});
}

TSoapNode OIDArray(const QString& name) {
    return TSoapNode::Array(name, KCryptoClasses, "TArrayOfCertificateOIDs", KCryptoClasses, "TCertificateOIDRec", {});
}

// The model's clock is read once, so the validity runs from one year before to one year after the
// same moment.
TSoapNode SignerCertificateData(const TFakeModel& m, int providerType) {
    const QDateTime now = m.Now();
    return TSoapNode::Struct("SignerCertificateData", KCryptoClasses, "TSignerCertificateData",
                             {TSoapNode::String("SerialNumber", QString()), TSoapNode::String("PublicKey", QString()),
                              TSoapNode::DateTime("ValidFrom", XsdDateTime(now.addYears(-1))),
                              TSoapNode::DateTime("ValidTo", XsdDateTime(now.addYears(1))),
                              TSoapNode::Int("ProviderType", providerType), OIDArray("SubjectInfo"),
                              OIDArray("IssuerInfo")});
}

// Earlier sessions of the user stay in the model: a second login adds another key instead of
// replacing the first.
TFakeSession OpenSession(TFakeModel& m, const TFakeUser& u) {
    TFakeSession s{NewKey(), u.Login, u.TraderID, u.FirmID, u.Role};
    m.Sessions.append(s);
    return s;
}

// Being noreturn, it lets a branch of LoginAnswer end in a refusal without a return statement.
[[noreturn]] void Refuse(const QString& text) {
    throw TFault{"SOAP-ENV:Server", text};
}

} // namespace

QList<TSoapNode> LoginAnswer(TServiceContext& ctx, const TCall& call, const TScriptedReply*) {
    TFakeModel& m = ctx.Model;
    const QString& op = call.Operation;

    if (op == "GetServerDateTime")
        return {TSoapNode::DateTime("return", XsdDateTime(m.Now()))};

    if (op == "GetTempKey") {
        const QString key = NewKey();
        m.TempKeys.append(key);
        return {TSoapNode::String("TempKey", key)};
    }

    if (op == "LoginByPassword") {
        const QString login = StructMember(call.Message, "AuthorisationData", "Login");
        const QString digest = StructMember(call.Message, "AuthorisationData", "Password");
        // Login and digest must match in the same user, both without regard to case. An unknown
        // login and a wrong password share one fault text.
        for (const auto& u : m.Users) {
            if (u.Login.compare(login, Qt::CaseInsensitive) == 0 &&
                PasswordDigest(u.Password).compare(digest, Qt::CaseInsensitive) == 0)
                return {AuthorizedUserData(OpenSession(m, u))};
        }
        Refuse("Неверное имя пользователя или пароль");
    }

    if (op == "LoginByElectronicSignature") {
        const QString tempKey = StructMember(call.Message, "AuthorisationData", "TempKey");
        const QString signature = StructMember(call.Message, "AuthorisationData", "TempKeySignature");
        // A temporary key is good for one login.
        if (tempKey.isEmpty() || !m.TempKeys.removeOne(tempKey))
            Refuse("Неизвестный временный ключ");
        // The signature must read number, "!!!", then at least one character: "80!!!x" gives
        // provider type 80, while "80!!!" and "!!!x" are refused. The temporary key is already
        // used up here, so a refused caller needs a new one.
        const qsizetype bang = signature.indexOf("!!!");
        bool numeric = false;
        const int providerType = bang > 0 ? signature.left(bang).toInt(&numeric) : 0;
        if (!numeric || signature.size() <= bang + 3)
            Refuse("Неверная подпись временного ключа");
        if (m.Users.isEmpty())
            Refuse("Сертификат не зарегистрирован");
        // The request is not matched to a user; the session goes to the first one in the model.
        return {AuthorizedUserData(OpenSession(m, m.Users.first())), SignerCertificateData(m, providerType)};
    }

    UnknownOperation(call);
}

} // namespace fake::detail
