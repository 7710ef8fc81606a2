#pragma once
// SOAP types of the login service's certificate data, in "urn:CryptoClasses". Each type is
// a structure whose members are its fields in this order; ToSoap writes it, FromSoap reads
// it back (a missing or nil member reads as its default).
#include "platform/DateTime.h"
#include "soap/SoapNode.h"

#include <QList>
#include <QString>

namespace remotable {

// Reading and writing the members of a remotable structure.
QString Text(const TSoapNode& s, const QString& member);
int Int32(const TSoapNode& s, const QString& member);   // out of the 32-bit range: ESOAPDomConvertError
// For members nobody acts on: a malformed one reads as its default instead of failing
// the whole reply.
int LenientInt32(const TSoapNode& s, const QString& member);
QString LenientText(const TSoapNode& s, const QString& member);
bool Boolean(const TSoapNode& s, const QString& member);
TDateTime DateTime(const TSoapNode& s, const QString& member);
TSoapNode DateTimeNode(const QString& name, TDateTime value);
// The items of an array member (none when missing or nil).
QList<TSoapNode> Items(const TSoapNode& s, const QString& member);
// A member of struct kind, or a nil node when missing.
TSoapNode Member(const TSoapNode& s, const QString& member);

} // namespace remotable

namespace CryptoClasses {
inline const QString Namespace = QStringLiteral("urn:CryptoClasses");
}

struct TCertificateOIDRec {
    QString OIDName;
    QString OIDValue;

    TSoapNode ToSoap(const QString& name) const;
    static TCertificateOIDRec FromSoap(const TSoapNode& node);
    bool operator==(const TCertificateOIDRec&) const = default;
};

using TArrayOfCertificateOIDs = QList<TCertificateOIDRec>;
TSoapNode ArrayOfCertificateOIDsToSoap(const QString& name, const TArrayOfCertificateOIDs& items);
TArrayOfCertificateOIDs ArrayOfCertificateOIDsFromSoap(const QList<TSoapNode>& items);

struct TSignerCertificateData {
    QString SerialNumber;
    QString PublicKey;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    int ProviderType = 0;
    TArrayOfCertificateOIDs SubjectInfo;
    TArrayOfCertificateOIDs IssuerInfo;

    TSoapNode ToSoap(const QString& name) const;
    static TSignerCertificateData FromSoap(const TSoapNode& node);
};

struct TSignatureValidationStatus {
    int ProviderType = 0;
    TDateTime SigningDateTime = 0;
    bool IsValid = false;
    QString VerificationStatus;
    bool IsSignatureValid = false;
    bool IsCertificateValid = false;
    QString CertificatePublicKey;
    QString SignatureValue;

    TSoapNode ToSoap(const QString& name) const;
    static TSignatureValidationStatus FromSoap(const TSoapNode& node);
};
