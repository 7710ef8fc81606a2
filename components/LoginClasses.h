#pragma once
// SOAP types of the login service, in "urn:LoginClasses"; the types the service declares
// for its signature interface travel in "urn:krxDSLServerIntf" and live in the C++
// namespace of that name. Each is a structure of its fields in this order.
#include "components/CryptoClasses.h"

namespace LoginClasses {
inline const QString Namespace = QStringLiteral("urn:LoginClasses");
}

struct TAuthorisationData {
    QString Login;
    QString Password;   // the password's digest, never the password itself
    QString IDApplication;
    QString ApplicationVersion;

    TSoapNode ToSoap(const QString& name) const;
    static TAuthorisationData FromSoap(const TSoapNode& node);
};

struct TAuthorisationDataEDS {
    QString TempKey;
    QString TempKeySignature;
    QString IDApplication;
    QString ApplicationVersion;

    TSoapNode ToSoap(const QString& name) const;
    static TAuthorisationDataEDS FromSoap(const TSoapNode& node);
};

struct TAuthorisationDataPhone {
    int IDTrader = 0;
    QString SMSCode;
    QString IDApplication;

    TSoapNode ToSoap(const QString& name) const;
    static TAuthorisationDataPhone FromSoap(const TSoapNode& node);
};

struct TAuthorizedUserData {
    QString SessionKey;
    int IDTrader = 0;
    int IDFirm = 0;
    int IDRole = 0;
    int ErrorCode = 0;
    QString WarningMessage;
    QString IDLanguage;

    TSoapNode ToSoap(const QString& name) const;
    static TAuthorizedUserData FromSoap(const TSoapNode& node);
};

namespace krxDSLServerIntf {

inline const QString Namespace = QStringLiteral("urn:krxDSLServerIntf");

// The twin of CryptoClasses' record, in the signature interface's namespace.
struct TCertificateOIDRec {
    QString OIDName;
    QString OIDValue;

    TSoapNode ToSoap(const QString& name) const;
    static TCertificateOIDRec FromSoap(const TSoapNode& node);
};
using TArrayOfCertificateOIDs = QList<TCertificateOIDRec>;

struct TUserCertificateInfo {
    QString SerialNumber;
    QString PublicKey;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    int ProviderType = 0;
    TArrayOfCertificateOIDs SubjectInfo;

    TSoapNode ToSoap(const QString& name) const;
    static TUserCertificateInfo FromSoap(const TSoapNode& node);
};

struct TTraderData {
    int IDTrader = 0;
    int IDFirm = 0;
    int Role = 0;
    QString SessionKey;
    int ErrorCode = 0;
    QString WarningMessage;

    TSoapNode ToSoap(const QString& name) const;
    static TTraderData FromSoap(const TSoapNode& node);
};

struct TUserTraderData {
    QString Location;
    QString ClientSoftwareGUID;
    QString ClientSoftwareVersion;
    QString ClientHardwareID;
    QString ClientLocalIP;

    TSoapNode ToSoap(const QString& name) const;
    static TUserTraderData FromSoap(const TSoapNode& node);
};

} // namespace krxDSLServerIntf
