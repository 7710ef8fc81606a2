/*
 * Converts certificate and signature records to SOAP nodes and back. The readers in remotable
 * fetch one member by name and turn a missing or nil one into a default, so the FromSoap methods
 * need no presence checks of their own. A conversion error from a strict reader passes through
 * FromSoap and fails the whole record. Writing and reading name the members in separate literals,
 * so a renamed member has to change in both.
 */
#include "components/CryptoClasses.h"

#include "soap/SoapErrors.h"
#include "soap/SoapReads.h"

namespace remotable {

namespace {

// Folds a missing member and a nil one into nullptr, so the scalar readers need a single test for
// both.
const TSoapNode* Scalar(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = s.Child(member);
    if (!m || m->Kind() == TSoapNode::TKind::Nil)
        return nullptr;
    return m;
}

} // namespace

QString Text(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = Scalar(s, member);
    return m ? m->AsString() : QString();
}

int Int32(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = Scalar(s, member);
    // A missing member gives 0, which the caller can't tell from a 0 that was sent.
    return m ? soap::Int32Of(*m, member) : 0;
}

int LenientInt32(const TSoapNode& s, const QString& member)
{
    // Only the conversion error is absorbed; other exceptions still reach the caller. For example
    // 2147483648, one above the 32-bit maximum, makes Int32 throw and reads as 0 here.
    try {
        return Int32(s, member);
    } catch (const ESOAPDomConvertError&) {
        return 0;
    }
}

QString LenientText(const TSoapNode& s, const QString& member)
{
    try {
        return Text(s, member);
    } catch (const ESOAPDomConvertError&) {
        return {};
    }
}

bool Boolean(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = Scalar(s, member);
    // An absent flag reads as false, so a validation status without IsValid counts as not valid.
    return m ? m->AsBool() : false;
}

TDateTime DateTime(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = Scalar(s, member);
    if (!m)
        return 0;
    // Blank text is treated like a missing member and gives 0; any other text has to parse as a
    // date-time or the read throws.
    const QString text = m->AsString().trimmed();
    if (text.isEmpty())
        return 0;
    TDateTime result = 0;
    // The message quotes at most 64 characters of the value. Both arguments go into one arg call,
    // so a "%1" inside the value is not itself replaced.
    if (!TryXSDateTimeToDateTime(text, result))
        throw ESOAPDomConvertError(
            QStringLiteral("The value of \"%1\" is no date-time: \"%2\"").arg(member, text.left(64)));
    return result;
}

TSoapNode DateTimeNode(const QString& name, TDateTime value)
{
    // A zero date is written like any other value, not as nil.
    return TSoapNode::DateTime(name, DateTimeToXSDateTime(value));
}

QList<TSoapNode> Items(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = s.Child(member);
    if (!m || m->Kind() == TSoapNode::TKind::Nil)
        return {};
    // A present member of another kind is an error, whereas an empty array gives an empty list,
    // just as a missing one does.
    if (m->Kind() != TSoapNode::TKind::Array)
        throw ESOAPDomConvertError(QStringLiteral("The value of \"%1\" is no array").arg(member));
    return m->Children();
}

TSoapNode Member(const TSoapNode& s, const QString& member)
{
    const TSoapNode* m = s.Child(member);
    // The kind is not checked here: a present member is copied as it is, even when it is nil or no
    // structure. The substitute nil node carries the name asked for.
    return m ? *m : TSoapNode::Nil(member);
}

} // namespace remotable

using namespace remotable;

TSoapNode TCertificateOIDRec::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, CryptoClasses::Namespace, QStringLiteral("TCertificateOIDRec"),
                             {TSoapNode::String(QStringLiteral("OIDName"), OIDName),
                              TSoapNode::String(QStringLiteral("OIDValue"), OIDValue)});
}

TCertificateOIDRec TCertificateOIDRec::FromSoap(const TSoapNode& node)
{
    // The braces fill the fields in their declared order, so swapping OIDName and OIDValue in the
    // structure would exchange the values with no compile error.
    return {Text(node, QStringLiteral("OIDName")), Text(node, QStringLiteral("OIDValue"))};
}

TSoapNode ArrayOfCertificateOIDsToSoap(const QString& name, const TArrayOfCertificateOIDs& items)
{
    QList<TSoapNode> nodes;
    for (const TCertificateOIDRec& r : items)
        nodes.append(r.ToSoap(QStringLiteral("item")));
    // The element type named here has to match the one TCertificateOIDRec::ToSoap writes for each
    // item. An empty list becomes an array without items, not a nil node.
    return TSoapNode::Array(name, CryptoClasses::Namespace, QStringLiteral("TArrayOfCertificateOIDs"),
                            CryptoClasses::Namespace, QStringLiteral("TCertificateOIDRec"), nodes);
}

TArrayOfCertificateOIDs ArrayOfCertificateOIDsFromSoap(const QList<TSoapNode>& items)
{
    TArrayOfCertificateOIDs result;
    // Order and duplicates are kept, and the names of the item nodes are not checked.
    for (const TSoapNode& n : items)
        result.append(TCertificateOIDRec::FromSoap(n));
    return result;
}

TSoapNode TSignerCertificateData::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, CryptoClasses::Namespace, QStringLiteral("TSignerCertificateData"),
                             {TSoapNode::String(QStringLiteral("SerialNumber"), SerialNumber),
                              TSoapNode::String(QStringLiteral("PublicKey"), PublicKey),
                              DateTimeNode(QStringLiteral("ValidFrom"), ValidFrom),
                              DateTimeNode(QStringLiteral("ValidTo"), ValidTo),
                              TSoapNode::Int(QStringLiteral("ProviderType"), ProviderType),
                              ArrayOfCertificateOIDsToSoap(QStringLiteral("SubjectInfo"), SubjectInfo),
                              ArrayOfCertificateOIDsToSoap(QStringLiteral("IssuerInfo"), IssuerInfo)});
}

TSignerCertificateData TSignerCertificateData::FromSoap(const TSoapNode& node)
{
    TSignerCertificateData d;
    d.SerialNumber = Text(node, QStringLiteral("SerialNumber"));
    d.PublicKey = Text(node, QStringLiteral("PublicKey"));
    d.ValidFrom = DateTime(node, QStringLiteral("ValidFrom"));
    d.ValidTo = DateTime(node, QStringLiteral("ValidTo"));
    d.ProviderType = Int32(node, QStringLiteral("ProviderType"));
    // A missing SubjectInfo or IssuerInfo leaves an empty list, but one that is present and no
    // array makes Items throw, and the caller gets no partly filled record.
    d.SubjectInfo = ArrayOfCertificateOIDsFromSoap(Items(node, QStringLiteral("SubjectInfo")));
    d.IssuerInfo = ArrayOfCertificateOIDsFromSoap(Items(node, QStringLiteral("IssuerInfo")));
    return d;
}

TSoapNode TSignatureValidationStatus::ToSoap(const QString& name) const
{
    return TSoapNode::Struct(name, CryptoClasses::Namespace, QStringLiteral("TSignatureValidationStatus"),
                             {TSoapNode::Int(QStringLiteral("ProviderType"), ProviderType),
                              DateTimeNode(QStringLiteral("SigningDateTime"), SigningDateTime),
                              TSoapNode::Bool(QStringLiteral("IsValid"), IsValid),
                              TSoapNode::String(QStringLiteral("VerificationStatus"), VerificationStatus),
                              TSoapNode::Bool(QStringLiteral("IsSignatureValid"), IsSignatureValid),
                              TSoapNode::Bool(QStringLiteral("IsCertificateValid"), IsCertificateValid),
                              TSoapNode::String(QStringLiteral("CertificatePublicKey"), CertificatePublicKey),
                              TSoapNode::String(QStringLiteral("SignatureValue"), SignatureValue)});
}

TSignatureValidationStatus TSignatureValidationStatus::FromSoap(const TSoapNode& node)
{
    TSignatureValidationStatus s;
    s.ProviderType = Int32(node, QStringLiteral("ProviderType"));
    s.SigningDateTime = DateTime(node, QStringLiteral("SigningDateTime"));
    // The three flags are read independently: IsValid is taken as sent, not derived from
    // IsSignatureValid and IsCertificateValid, so they can disagree.
    s.IsValid = Boolean(node, QStringLiteral("IsValid"));
    s.VerificationStatus = Text(node, QStringLiteral("VerificationStatus"));
    s.IsSignatureValid = Boolean(node, QStringLiteral("IsSignatureValid"));
    s.IsCertificateValid = Boolean(node, QStringLiteral("IsCertificateValid"));
    s.CertificatePublicKey = Text(node, QStringLiteral("CertificatePublicKey"));
    s.SignatureValue = Text(node, QStringLiteral("SignatureValue"));
    return s;
}
