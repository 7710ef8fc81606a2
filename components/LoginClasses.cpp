/*
 * Converts the login service's records between C++ structures and SOAP nodes. Each ToSoap wraps
 * the fields in a structure node under the element name its caller passes, with a fixed namespace
 * and type name, and the matching FromSoap looks the members up by name and returns a new value.
 * The member names tie the two directions together, so a name changed in one has to change in the
 * other. No state is kept between calls. TAuthorizedUserData alone reads some of its members
 * leniently.
 */
#include "components/LoginClasses.h"

using namespace remotable;

namespace {

// Str and Int take plain char literals so the member lists below stay short. The name is read as
// Latin-1, so it has to stay within that character set.
TSoapNode Str(const char* name, const QString& value)
{
    return TSoapNode::String(QLatin1String(name), value);
}

TSoapNode Int(const char* name, int value)
{
    return TSoapNode::Int(QLatin1String(name), value);
}

} // namespace

// The caller picks the element name because the same record can fill differently named parameters;
// the type name stays fixed. Members are listed in the order the structure declares them.
TSoapNode TAuthorisationData::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, LoginClasses::Namespace, QStringLiteral("TAuthorisationData"),
                             {Str("Login", Login), Str("Password", Password), Str("IDApplication", IDApplication),
                              Str("ApplicationVersion", ApplicationVersion)});
}

// The braces fill the fields by position, not by name. All four are QString, so reordering the
// fields in the structure without reordering these reads would still compile and would swap, say,
// Login and Password.
TAuthorisationData TAuthorisationData::FromSoap(const TSoapNode& node)
{
    return {Text(node, QStringLiteral("Login")), Text(node, QStringLiteral("Password")),
            Text(node, QStringLiteral("IDApplication")), Text(node, QStringLiteral("ApplicationVersion"))};
}

TSoapNode TAuthorisationDataEDS::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, LoginClasses::Namespace, QStringLiteral("TAuthorisationDataEDS"),
                             {Str("TempKey", TempKey), Str("TempKeySignature", TempKeySignature),
                              Str("IDApplication", IDApplication), Str("ApplicationVersion", ApplicationVersion)});
}

// Filled by position like TAuthorisationData: TempKey first, then its signature, then the two
// application fields.
TAuthorisationDataEDS TAuthorisationDataEDS::FromSoap(const TSoapNode& node)
{
    return {Text(node, QStringLiteral("TempKey")), Text(node, QStringLiteral("TempKeySignature")),
            Text(node, QStringLiteral("IDApplication")), Text(node, QStringLiteral("ApplicationVersion"))};
}

// IDTrader is written even when nobody set it, and then goes out as its default 0.
TSoapNode TAuthorisationDataPhone::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, LoginClasses::Namespace, QStringLiteral("TAuthorisationDataPhone"),
                             {Int("IDTrader", IDTrader), Str("SMSCode", SMSCode), Str("IDApplication", IDApplication)});
}

TAuthorisationDataPhone TAuthorisationDataPhone::FromSoap(const TSoapNode& node)
{
    return {Int32(node, QStringLiteral("IDTrader")), Text(node, QStringLiteral("SMSCode")),
            Text(node, QStringLiteral("IDApplication"))};
}

// Needed for requests as well as replies: the sign-in calls send the caller's record out before
// reading the answer into it, so an untouched record travels with empty strings and zeros.
TSoapNode TAuthorizedUserData::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, LoginClasses::Namespace, QStringLiteral("TAuthorizedUserData"),
                             {Str("SessionKey", SessionKey), Int("IDTrader", IDTrader), Int("IDFirm", IDFirm),
                              Int("IDRole", IDRole), Int("ErrorCode", ErrorCode),
                              Str("WarningMessage", WarningMessage), Str("IDLanguage", IDLanguage)});
}

// The session key and the three IDs go through the strict readers, the rest through the lenient
// ones. ILogin's ReadAuthorizedUserData checks that the three IDs are present before it calls
// this.
TAuthorizedUserData TAuthorizedUserData::FromSoap(const TSoapNode& node)
{
    TAuthorizedUserData d;
    d.SessionKey = Text(node, QStringLiteral("SessionKey"));
    d.IDTrader = Int32(node, QStringLiteral("IDTrader"));
    d.IDFirm = Int32(node, QStringLiteral("IDFirm"));
    d.IDRole = Int32(node, QStringLiteral("IDRole"));
    // Not acted on by the sign-in: a malformed one must not fail it.
    d.ErrorCode = LenientInt32(node, QStringLiteral("ErrorCode"));
    d.WarningMessage = LenientText(node, QStringLiteral("WarningMessage"));
    d.IDLanguage = LenientText(node, QStringLiteral("IDLanguage"));
    return d;
}

namespace krxDSLServerIntf {

// Inside this namespace the unqualified Namespace is "urn:krxDSLServerIntf", not the LoginClasses
// one used above. Moving a method out of the block would change the namespace it writes.
TSoapNode TCertificateOIDRec::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, Namespace, QStringLiteral("TCertificateOIDRec"),
                             {Str("OIDName", OIDName), Str("OIDValue", OIDValue)});
}

TCertificateOIDRec TCertificateOIDRec::FromSoap(const TSoapNode& node)
{
    return {Text(node, QStringLiteral("OIDName")), Text(node, QStringLiteral("OIDValue"))};
}

TSoapNode TUserCertificateInfo::ToSoap(const QString& name) const
{
    // The array's elements are built first, each a structure named "item", in list order. An empty
    // SubjectInfo still yields the array node, with no elements.
    QList<TSoapNode> subject;
    for (const TCertificateOIDRec& r : SubjectInfo)
        subject.append(r.ToSoap(QStringLiteral("item")));
    return TSoapNode::Struct(
        name, Namespace, QStringLiteral("TUserCertificateInfo"),
        {Str("SerialNumber", SerialNumber), Str("PublicKey", PublicKey),
         DateTimeNode(QStringLiteral("ValidFrom"), ValidFrom), DateTimeNode(QStringLiteral("ValidTo"), ValidTo),
         Int("ProviderType", ProviderType),
         TSoapNode::Array(QStringLiteral("SubjectInfo"), Namespace, QStringLiteral("TArrayOfCertificateOIDs"), Namespace,
                          QStringLiteral("TCertificateOIDRec"), subject)});
}

TUserCertificateInfo TUserCertificateInfo::FromSoap(const TSoapNode& node)
{
    // Filled member by member rather than by position, since SubjectInfo has to be gathered in a
    // loop.
    TUserCertificateInfo d;
    d.SerialNumber = Text(node, QStringLiteral("SerialNumber"));
    d.PublicKey = Text(node, QStringLiteral("PublicKey"));
    d.ValidFrom = DateTime(node, QStringLiteral("ValidFrom"));
    d.ValidTo = DateTime(node, QStringLiteral("ValidTo"));
    d.ProviderType = Int32(node, QStringLiteral("ProviderType"));
    // Each element is converted by its own FromSoap and appended in the order it arrives, so the
    // order written by ToSoap survives a round trip.
    for (const TSoapNode& n : Items(node, QStringLiteral("SubjectInfo")))
        d.SubjectInfo.append(TCertificateOIDRec::FromSoap(n));
    return d;
}

// The role member is called "Role" here but "IDRole" in TAuthorizedUserData, so the two records
// cannot share readers or writers.
TSoapNode TTraderData::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, Namespace, QStringLiteral("TTraderData"),
                             {Int("IDTrader", IDTrader), Int("IDFirm", IDFirm), Int("Role", Role),
                              Str("SessionKey", SessionKey), Int("ErrorCode", ErrorCode),
                              Str("WarningMessage", WarningMessage)});
}

TTraderData TTraderData::FromSoap(const TSoapNode& node)
{
    TTraderData d;
    d.IDTrader = Int32(node, QStringLiteral("IDTrader"));
    d.IDFirm = Int32(node, QStringLiteral("IDFirm"));
    d.Role = Int32(node, QStringLiteral("Role"));
    d.SessionKey = Text(node, QStringLiteral("SessionKey"));
    // ErrorCode and WarningMessage use the strict readers here, unlike their namesakes in
    // TAuthorizedUserData.
    d.ErrorCode = Int32(node, QStringLiteral("ErrorCode"));
    d.WarningMessage = Text(node, QStringLiteral("WarningMessage"));
    return d;
}

TSoapNode TUserTraderData::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, Namespace, QStringLiteral("TUserTraderData"),
                             {Str("Location", Location), Str("ClientSoftwareGUID", ClientSoftwareGUID),
                              Str("ClientSoftwareVersion", ClientSoftwareVersion),
                              Str("ClientHardwareID", ClientHardwareID), Str("ClientLocalIP", ClientLocalIP)});
}

// Five strings filled by position: the reads must follow the declaration order, as the compiler
// cannot tell one QString from another.
TUserTraderData TUserTraderData::FromSoap(const TSoapNode& node)
{
    return {Text(node, QStringLiteral("Location")), Text(node, QStringLiteral("ClientSoftwareGUID")),
            Text(node, QStringLiteral("ClientSoftwareVersion")), Text(node, QStringLiteral("ClientHardwareID")),
            Text(node, QStringLiteral("ClientLocalIP"))};
}

} // namespace krxDSLServerIntf
