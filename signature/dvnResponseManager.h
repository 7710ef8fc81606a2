#pragma once
// Reads the replies of the crypto service (the XML of a reply frame) into the certificate
// model. Every parser returns false with one Russian text on failure and never raises.
#include "platform/DateTime.h"
#include "signature/dvnWinsockNetworkManager.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// One certificate as the service describes it. Created empty: texts empty, dates 0.
class TCertificateInfo {
public:
    QString IDCertificate;
    // Display text: "common name (organisation) на период с dd.MM.yyyy по dd.MM.yyyy issuer".
    QString CertSubjectName() const;
    void SetCertSubjectName(const QString& value) { FCertSubjectName = value; }   // kept, not read back
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    QString SubjectCommonName;
    QString SubjectOrganizationName;
    QString SubjectCountryName;
    QString SubjectRegion;
    QString SubjectDistrict;
    QString SubjectCity;
    QString SubjectStreet;
    QString SubjectZip;
    QString SubjectTitle;
    QString SubjectOrganizationUnit;
    QString SubjectSurName;
    QString SubjectSubjectName;
    QString SubjectCredentialDocum;
    QString SubjectCredentialNum;
    TDateTime SubjectCredentialDate = 0;
    TDateTime SubjectCredentialDateBegin = 0;
    TDateTime SubjectCredentialDateEnd = 0;
    QString IssuerCommonName;
    QString IssuerOrganizationName;
    QString IssuerCountryName;
    QString IssuerRegion;
    QString IssuerCity;
    QString IssuerStreet;
    QString IssuerMail;
    QString IssuerKeyldentifier;
    QString SubjectType;
    QString KeyUsage;
    QString Keyldentifier;
    QString ExtendedKeyUsage;
    QString UNP;
    QString PassportSerial;
    QString PassportInfo;
    QString PublicKey;
    QString IncorporationForm;
    bool IsCanBeVisitor = false;

private:
    QString FCertSubjectName;
};

// The list and its certificates belong to the caller that received them.
using TArrayCertificateInfo = std::vector<std::unique_ptr<TCertificateInfo>>;

// The service's verdict on a signature.
class TVerifyInfo {
public:
    bool CertificateValid = false;
    QString CertificateValidDescription;
    bool SignatureValid = false;
    QString SignatureValidDescription;
    TDateTime SigningDate = 0;
};

class TResponseManager {
public:
    bool XmlBufWithCertificatesToCertificateList(const ByteArray& xmlBufferWithCertificates, int32_t sizeXmlBuffer,
                                                 TArrayCertificateInfo& ACetificateList, QString& AErrorMessage);
    // ASignature receives the signature text's bytes as the service wrote them.
    bool GetSignatureAndCertificateInfoFromXmlBuff(const ByteArray& xmlBufferWithSignature, int32_t sizeXmlBuffer,
                                                   QByteArray& ASignature, TCertificateInfo& ACertificateInfo,
                                                   QString& AErrorMessage);
    bool GetVerifyInfoAndCertificateInfoFromXmlBuff(const ByteArray& xmlBufferWithVerifyData, int32_t sizeXmlBuffer,
                                                    TVerifyInfo& AVerifyInfo, TCertificateInfo& ACertificateInfo,
                                                    QString& AErrorMessage);
    // The Base64 text of the SOAP or IAP element, undecoded.
    bool GetSoapFromXmlBuff(const ByteArray& xmlBufferWithSoap, int32_t sizeXmlBuffer, QByteArray* ASoap,
                            QString& AErrorMessage);
    bool GetIapFromXmlBuff(const ByteArray& xmlBufferWithIap, int32_t sizeXmlBuffer, QByteArray& AIap,
                           QString& ASignPublicKey, QString& ACrptPublicKey, QString& AErrorMessage);
};
