#pragma once
// The signature component: lists the identities the user can sign with (the key pairs of
// the installed PKCS#11 tokens and the certificates of the local crypto service), describes
// certificates, and signs with them.
//
// The operations the sign-in uses (GetContainerList, SignByCont, SignByIDCard) are virtual
// so that a test can stand in a signer of its own (see the login threads).
#include "platform/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

typedef struct x509_st X509;
typedef uint32_t AVCM_HANDLE;
class TCertificateInfo;
class TVerifyInfo;

// Provider type of the local crypto service's certificates.
inline constexpr int ProviderTypeCryptoService = 99999;
// Provider type of a signature made with the ID card.
inline constexpr int ProviderTypeIDCard = 424;
// Provider type of a PKCS#11 token (every token is a provider of this type).
inline constexpr uint32_t ProviderTypePkcs11Token = 1011;

enum TChainEngine { ceCurrentUser = 0, ceLocalMachine = 1 };
enum TSiteCRL { scStore = 0, scFile = 1 };
// Which entries GetContainerList keeps.
enum TSignContainerList { coListWithCert = 0, coListWithoutCert = 1, coListAll = 2, coListOnlyContainerCert = 3 };

using ArrayofProvidersType = QList<uint32_t>;

// The certificate copy a container offers for signing: the container's own copy when it
// has one, else the personal store's.
struct TCertEncodedData {
    bool IsAvailable = false;
    QString CertName;
    QByteArray CertEncodedData; // DER
    uint32_t CertEncodedSize = 0;
};

// One key container or certificate the user can sign with.
class TContainerInfo {
public:
    QString ContainerName;      // display name
    QString FQCN;               // the name it is opened again by (token: PKCS#11 URI; crypto service: certificate id)
    bool IsPasswordSet = false; // a password is asked for
    bool IsCertOnContainer = false; // kept for the record's shape; never set
    QString ProviderName;
    uint32_t ProviderType = 0;
    QString CertContName;
    QString CertStorName;
    uint32_t KeySpecification = 0; // 2 signature key, 1 exchange key, 0 not determined

    bool IsCertInCont() const { return !FCertContData.isEmpty(); }
    bool IsCertInStor() const { return !FCertStorData.isEmpty(); }
    TCertEncodedData CertData() const;

    // Replace a copy; an empty buffer leaves the old copy in place.
    void LoadCertAsCertCont(const QByteArray& buffer);
    void LoadCertAsCertStor(const QByteArray& buffer);

private:
    QByteArray FCertContData;
    QByteArray FCertStorData;
};
using TContainerInfoPtr = std::shared_ptr<TContainerInfo>;

// A line of a container list: its text and its description. The list owns the
// descriptions; a caller that needs one beyond the list keeps its own reference.
struct TContainerListEntry {
    QString Text;
    TContainerInfoPtr Object;
};
using TContainerList = QList<TContainerListEntry>;

// The description of one certificate. The list-backed texts read as the list's lines each
// followed by CR LF; writing one replaces the list's lines by the lines of the text.
class TCertInfo {
public:
    TCertInfo() { Clear(); }

    // Empties the raw data, the lists and the derived values; SubjectString, IssuerString,
    // SigningTime and ProviderType stay.
    void Clear();
    void LoadCertFromStream(const QByteArray& Stream) { FCertRawData = Stream; }
    // Does nothing for an absent buffer or size 0.
    void GetCertificateRawDataFromCertContext(const void* SourceBuffer, uint32_t iSourceBufferSize);

    const QByteArray& CertRawData() const { return FCertRawData; }

    QString CertName;
    QString SerialNumber;
    TDateTime ValidFrom = 0;
    TDateTime ValidTo = 0;
    TDateTime SigningTime = 0;
    uint32_t ProviderType = 0;
    int32_t PublicKeyLength = 0;
    QString PublicKey;
    QString PublicKeySHA1;
    QString SubjectString;
    QString IssuerString;

    QString SubjectOIDString() const { return Joined(FSubjectOID); }
    QString SubjectX500String() const { return Joined(FSubjectX500); }
    QString IssuerOIDString() const { return Joined(FIssuerOID); }
    QString IssuerX500String() const { return Joined(FIssuerX500); }
    QString ExtensionsOIDString() const { return Joined(FExtensionsOID); }
    void SetSubjectOIDString(const QString& text) { FSubjectOID = Lines(text); }
    void SetSubjectX500String(const QString& text) { FSubjectX500 = Lines(text); }
    void SetIssuerOIDString(const QString& text) { FIssuerOID = Lines(text); }
    void SetIssuerX500String(const QString& text) { FIssuerX500 = Lines(text); }
    void SetExtensionsOIDString(const QString& text) { FExtensionsOID = Lines(text); }

private:
    friend void FillCertInfoFromContext(X509* Context, TCertInfo* CertInfo);
    friend void FillCertInfoFromAvest(AVCM_HANDLE Session, AVCM_HANDLE Certificate, TCertInfo* CertInfo);

    static QString Joined(const QStringList& lines);
    static QStringList Lines(const QString& text);
    // The value of the first line named so (case ignored), or empty text.
    static QString FieldOf(const QStringList& lines, const QString& name);
    QString GetSubjectFieldByOIDName(const QString& name) const { return FieldOf(FSubjectOID, name); }
    QString GetSubjectFieldByX500Name(const QString& name) const { return FieldOf(FSubjectX500, name); }
    QString GetIssuerFieldByOIDName(const QString& name) const { return FieldOf(FIssuerOID, name); }
    QString GetIssuerFieldByX500Name(const QString& name) const { return FieldOf(FIssuerX500, name); }
    QString GetExtensionFieldByOIDName(const QString& name) const { return FieldOf(FExtensionsOID, name); }

    QByteArray FCertRawData;
    QStringList FSubjectOID;
    QStringList FSubjectX500;
    QStringList FIssuerOID;
    QStringList FIssuerX500;
    QStringList FExtensionsOID;
};

// The OID under which a description writes the value of an attribute found as oid.
QString TranslateCertOID(const QString& oid);

// Describes a certificate. Raises ECryptoError when a text extension cannot be decoded.
void FillCertInfoFromContext(X509* Context, TCertInfo* CertInfo);
// Describes a certificate of the local crypto service (and the signing time of its verdict,
// when given). Keeps the raw data and the key digest: the service hands over neither.
void FillCertInfoFromCertificateInfo(TCertInfo* CertInfo, const TCertificateInfo* CertificateInfo,
                                     const TVerifyInfo* VerifyInfo = nullptr);

// Adds the attributes of an Avest attribute certificate to a description of its holder's
// certificate; only a certificate with the attribute 1.3.6.1.4.1.40346.1 adds any. Raises
// the library's text when an attribute cannot be read, Exception for a date that is none.
void FillCertInfoFromAvest(AVCM_HANDLE Session, AVCM_HANDLE Certificate, TCertInfo* CertInfo);

// The verdict of a verification.
struct TEDInfo {
    bool Valid = false;     // SignValid and CertValid
    bool SignValid = false; // the signature matches the text
    bool CertValid = false; // the signer's certificate was found valid
    QString CertTrustStatusErrorDescription;
    QString CertTrustStatusInfoDescription; // revocation texts included
    QString SignatureValue;                 // Base64 of the signature value (Avest only)
};

class TSimpleSignVerify : public QObject {
public:
    explicit TSimpleSignVerify(QObject* owner = nullptr);
    ~TSimpleSignVerify() override;

    // Published properties. About always reads as the banner; writing it changes nothing.
    QString About() const;
    void SetAbout(const QString&) {}
    TChainEngine ChainEngine = ceCurrentUser;
    TSiteCRL SiteCRL = scStore;
    QString DirectoryCRL;
    int CryptoPort = 49018;
    QString CryptoServer = QStringLiteral("127.0.0.1");
    int CryptoSendTimeOut = 300;
    int CryptoReciveTimeOut = 600;
    QString IdCardReaderURL;

    // The provider type of every token the program can use, one element per token.
    ArrayofProvidersType GetCryptoProvidersType();

    // Fills the caller's list (cleared first) with one line per identity: the tokens' key
    // pairs, filtered by signCont, then the crypto service's certificates (unfiltered; an
    // unreachable service adds none and raises nothing).
    virtual void GetContainerList(TContainerList& slContainerList, TSignContainerList signCont);

    // Describes the key pair that the PKCS#11 URI sContainerNameUnique names.
    void GetContainerInfo(const QString& sContainerNameUnique, TContainerInfo& ContainerInfo, uint32_t iProviderType);

    // The subject names of the personal store's certificates, in the store's order.
    void GetCertificateList(QStringList& slCertificateList);

    // Whether the local crypto service answers a certificate-list request, and its failure
    // text when it does not. Raises nothing.
    void CheckIsCryptoServiceLive(bool& AIsCryptoSErviceLive, QString& ACheckMessage);

    // Describes a DER certificate, or the certificate in a file.
    void GetCertificateInfoFromStream(const QByteArray& msCertificate, TCertInfo& CertificateInfo);
    void GetCertificateInfoFromFile(const QString& sCertFileName, TCertInfo& CertificateInfo);

    // Signs the bytes of ATextStream with the container; ASignatureStream receives the
    // signature. ASigningTime 0 means now. Raises on every failure.
    virtual void SignByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
                            const QByteArray& ATextStream, QByteArray& ASignatureStream,
                            TCertInfo* ACertificateInfo, TDateTime ASigningTime);

    // Signs with the ID card: AEncodedSignature receives the Base64 signature and
    // AProviderType 424. Raises on every failure.
    virtual void SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature, int& AProviderType,
                              TDateTime ASigningTime);

    // Checks a detached signature over msText. The first form takes provider type 421; the
    // second the component's crypto-service settings. 99999 asks the local crypto service,
    // 420 to 424 the Avest library while it is loaded, anything else is checked here: a DER
    // CMS SignedData, its first signer, the chain and the revocation lists (ChainEngine,
    // SiteCRL, DirectoryCRL). CertificateInfo may be null. RevocationCheckingTime counts
    // for the Avest library only. Raises for a signature that cannot be checked or is bad.
    void Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo, TCertInfo* CertificateInfo,
                TDateTime RevocationCheckingTime);
    void Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo, TCertInfo* CertificateInfo,
                int iProviderType, TDateTime RevocationCheckingTime);
    void Verify(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo, TCertInfo* CertificateInfo,
                int iProviderType, const QString& ipAddressCS, int portCS, int sendTimeoutCS, int reciveTimeoutCS,
                TDateTime RevocationCheckingTime);

    // Signs with the first personal-store certificate whose subject holds the text (case
    // ignored). The key of such a certificate signs with a digest no library here has, so a
    // found certificate is refused with NTE_BAD_ALGID before any token is opened.
    void SignByCert(const QString& sSignerNameAsCertId, const QString& sPassword, const QByteArray& msText,
                    QByteArray& msSignature, TCertInfo* CertificateInfo);

    // Signs every piece of the "@!@!@!"-joined input (Base64, or text signed as its bytes in
    // the single-byte code page) and joins the signature texts the same way. A failing piece
    // raises; the out text then holds the pieces before it.
    void SignStringArrayByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
                               const QString& AEncodedFilesList, QString& AEncodedSignaturesList,
                               TCertInfo* ACertificateInfo, TDateTime ASigningTime, bool ISStringInBASE64);
    void SignStringArrayByIDCRD(const QString& aEncodedFilesList, QString& aEncodedSignaturesList,
                                bool ISStringInBASE64);

    // The crypto service's certificate request; raises the service's text on failure.
    void GenerateContactKeys(const QByteArray& ASubscriberInfo, QByteArray& ACertificateRequest,
                             QString& ASignPublicKey, QString& ACrptPublicKey);
    // Imports an attribute certificate into the Avest provider.
    void ImportAvestAttrCertifite(const QByteArray* ACertificate);

    // Base64 (standard alphabet, "=" padding, no line breaks) of all bytes of InStream.
    bool EncodeMIME(const QByteArray& InStream, QString& Str64);
    // Decodes Base64 into OutStream; text that is no Base64 raises and leaves it unchanged.
    bool DecodeMIME(const QString& Str64, QByteArray& OutStream);
    void AnsiStringToMemoryStream(const QByteArray& InStr, QByteArray& OutStream);
    // The whole file; a missing or unreadable one raises.
    void LoadMemoryStreamFromFile(QByteArray& PMStream, const QString& FileName);

protected:
    // The Avest CSP back end, taken by a container whose provider name holds "AVEST CSP"
    // while the Avest library is loaded.
    bool AvestLibraryLoaded() const;
    // Signs the text; the description is already filled from the container's certificate and
    // gets the attributes of the signer's attribute certificates.
    void SignByContAvest(const TContainerInfo& AContainerInfo, const QByteArray& ATextStream,
                         QByteArray& ASignatureStream, TCertInfo* ACertificateInfo);
    // Signs every text in one library session, handing each signed message to add in order;
    // the attribute certificates go with the first.
    void SignStringArrayByAvest(const TContainerInfo& AContainerInfo, const QList<QByteArray>& ATexts,
                                TCertInfo* ACertificateInfo,
                                const std::function<void(const QByteArray& ASignedMessage)>& add);
    void ImportAvestAttrCertifiteByAvest(const QByteArray& ACertificate);

private:
    QList<QByteArray> BatchTexts(const QStringList& pieces, bool ISStringInBASE64);
    // SignByCont on a PKCS#11 token: a detached CMS by the key pair's private key.
    void SignByContToken(const TContainerInfo& AContainerInfo, const QString& APassword,
                         const QByteArray& ATextStream, QByteArray& ASignatureStream, TCertInfo* ACertificateInfo,
                         TDateTime ASigningTime);

    // Notes the Avest provider among the tokens listed.
    void NoteProviders(const QStringList& providerNames);

    // Loads the Avest library when an Avest provider was seen and it is not loaded yet.
    void LoadAvest();
    // The OpenSSL check of a detached CMS signature (every type but the crypto service's
    // and the loaded Avest library's).
    void VerifyCMS(const QByteArray& msText, const QByteArray& msSignature, TEDInfo& EDInfo, TCertInfo* CertificateInfo);

    bool FIsAvestChecked = false;
    bool FIsAvestExists = false;
    bool FIsAvestBelProExists = false; // a provider of type 423
    void* FAvestDLLHandle = nullptr;   // the component's hold on the Avest library
};

// text := decimal provider type + "!!!" + text.
void AddProviderTypePrefix(QString& text, int providerType);
