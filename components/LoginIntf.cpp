/*
 * Turns each operation of the login service into one blocking SOAP call: the parameters become
 * nodes, the client invokes the operation by name, and the reply's parts are copied back into the
 * caller's variables. The replies are read under three rules: a required part throws when it is
 * missing, an optional one leaves the caller's value alone, and malformed certificate data is
 * ignored. The object holds no state but a reference to the client, which must outlive it.
 */
#include "components/LoginIntf.h"

#include "soap/SoapClient.h"
#include "soap/SoapErrors.h"
#include "soap/SoapReads.h"

const QString ILogin::Namespace = QStringLiteral("urn:LoginIntf-ILogin");
const QString ILogin::EndpointPath = QStringLiteral("/soap/ILoginSRV");

namespace {

// A reply's part as a one-member structure, so the member readers apply to it.
TSoapNode AsHolder(const soap::TSoapMessage& reply, const QString& part)
{
    // A missing part gives an empty structure, not an error, so callers check for the part
    // themselves before they read from the holder.
    QList<TSoapNode> parts;
    if (const TSoapNode* p = reply.Part(part))
        parts.append(*p);
    // The namespace and type stay empty because this node is only read locally and never sent.
    return TSoapNode::Struct(QStringLiteral("reply"), {}, {}, parts);
}

// The user data of a sign-in reply: the part and the three numbers the program acts on
// must be there (the session key's absence is the login thread's to report); the members
// nobody acts on are read leniently.
TAuthorizedUserData ReadAuthorizedUserData(const soap::TSoapMessage& reply, const QString& operation)
{
    // The reference points into reply, so it must not be kept beyond this call.
    const TSoapNode& user = soap::RequireReplyPart(reply, operation, QStringLiteral("AuthorizedUserData"));
    for (const char* member : {"IDTrader", "IDFirm", "IDRole"}) {
        // A member sent as nil counts as missing too. With IDTrader present and IDFirm nil, the
        // loop stops at IDFirm and names it in the error, before any field is converted.
        const TSoapNode* m = user.Child(QLatin1String(member));
        if (!m || m->Kind() == TSoapNode::TKind::Nil)
            soap::ThrowMissingValue(operation, QLatin1String(member));
    }
    return TAuthorizedUserData::FromSoap(user);
}

} // namespace

// The namespace is stored in the client, not here, so another service interface built on the same
// client replaces it.
ILogin::ILogin(TSoapClient& client) : FClient(client)
{
    FClient.SetNamespace(Namespace);
}

TDateTime ILogin::GetServerDateTime()
{
    const soap::TSoapMessage reply = FClient.Invoke(QStringLiteral("GetServerDateTime"), {});
    // Checked first because AsHolder would hide a missing part. The name "return" then appears
    // twice below: once to pick the part, once to find it inside the holder.
    soap::RequireReplyPart(reply, QStringLiteral("GetServerDateTime"), QStringLiteral("return"));
    return remotable::DateTime(AsHolder(reply, QStringLiteral("return")), QStringLiteral("return"));
}

void ILogin::LoginByPassword(const TAuthorisationData& AuthorisationData, TAuthorizedUserData& AuthorizedUserData)
{
    const soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("LoginByPassword"),
                       {AuthorisationData.ToSoap(QStringLiteral("AuthorisationData")),
                        AuthorizedUserData.ToSoap(QStringLiteral("AuthorizedUserData"))});
    // Assigned after the whole reply has been read, so a throw leaves the caller's record as it
    // was.
    AuthorizedUserData = ReadAuthorizedUserData(reply, QStringLiteral("LoginByPassword"));
}

void ILogin::GetTempKey(QString& TempKey)
{
    const soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("GetTempKey"), {TSoapNode::String(QStringLiteral("TempKey"), TempKey)});
    // No key is no key to sign.
    soap::RequireReplyPart(reply, QStringLiteral("GetTempKey"), QStringLiteral("TempKey"));
    TempKey = remotable::Text(AsHolder(reply, QStringLiteral("TempKey")), QStringLiteral("TempKey"));
}

// The part is optional: if the caller passes 0 and the reply omits it, the value is still 0
// afterwards.
void ILogin::GetServerUTCDateTime(TDateTime& ServerDateTime)
{
    const soap::TSoapMessage reply = FClient.Invoke(
        QStringLiteral("GetServerUTCDateTime"), {remotable::DateTimeNode(QStringLiteral("ServerDateTime"), ServerDateTime)});
    if (reply.Part(QStringLiteral("ServerDateTime")))
        ServerDateTime =
            remotable::DateTime(AsHolder(reply, QStringLiteral("ServerDateTime")), QStringLiteral("ServerDateTime"));
}

void ILogin::LoginByElectronicSignature(const TAuthorisationDataEDS& AuthorisationData,
                                        TAuthorizedUserData& AuthorizedUserData,
                                        TSignerCertificateData& SignerCertificateData)
{
    const soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("LoginByElectronicSignature"),
                       {AuthorisationData.ToSoap(QStringLiteral("AuthorisationData")),
                        AuthorizedUserData.ToSoap(QStringLiteral("AuthorizedUserData")),
                        SignerCertificateData.ToSoap(QStringLiteral("SignerCertificateData"))});
    // Read before the certificate data, so a reply without valid user data throws while both of
    // the caller's records are still unchanged.
    AuthorizedUserData = ReadAuthorizedUserData(reply, QStringLiteral("LoginByElectronicSignature"));
    // The sign-in does not act on the certificate data: a malformed one leaves it as it was.
    if (const TSoapNode* p = reply.Part(QStringLiteral("SignerCertificateData"))) {
        try {
            // FromSoap builds a separate value first, so a conversion error partway cannot leave
            // the record half filled. Other exception types still reach the caller, by then with
            // AuthorizedUserData already updated.
            SignerCertificateData = TSignerCertificateData::FromSoap(*p);
        } catch (const ESOAPDomConvertError&) {
        }
    }
}

// AIDTrader goes out with the caller's value and is overwritten only when the reply carries the
// part.
void ILogin::GetTempCode(const QString& ALogin, const QString& APasswordHash, int& AIDTrader)
{
    const soap::TSoapMessage reply = FClient.Invoke(QStringLiteral("GetTempCode"),
                                                    {TSoapNode::String(QStringLiteral("ALogin"), ALogin),
                                                     TSoapNode::String(QStringLiteral("APasswordHash"), APasswordHash),
                                                     TSoapNode::Int(QStringLiteral("AIDTrader"), AIDTrader)});
    if (reply.Part(QStringLiteral("AIDTrader")))
        AIDTrader = remotable::Int32(AsHolder(reply, QStringLiteral("AIDTrader")), QStringLiteral("AIDTrader"));
}

void ILogin::LogInBySMSCode(const TAuthorisationDataPhone& AuthorisationData, TAuthorizedUserData& AuthorizedUserData)
{
    const soap::TSoapMessage reply =
        FClient.Invoke(QStringLiteral("LogInBySMSCode"),
                       {AuthorisationData.ToSoap(QStringLiteral("AuthorisationData")),
                        AuthorizedUserData.ToSoap(QStringLiteral("AuthorizedUserData"))});
    // Read straight through FromSoap when the part is there; otherwise the record keeps the values
    // it was passed with.
    if (const TSoapNode* p = reply.Part(QStringLiteral("AuthorizedUserData")))
        AuthorizedUserData = TAuthorizedUserData::FromSoap(*p);
}
