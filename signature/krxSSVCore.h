#pragma once
// The signature component: lists the identities the user can sign with and signs with
// them. This build carries no back end yet: the container list is always empty and every
// signing request is refused with a Russian text, so the sign-in by signature reports a
// clear failure instead of doing nothing.
//
// The operations the sign-in uses are virtual so that a test can stand in a signer of its
// own (see the login threads).
#include "platform/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// Provider type of the local crypto service's certificates.
inline constexpr int ProviderTypeCryptoService = 99999;
// Provider type of a signature made with the ID card.
inline constexpr int ProviderTypeIDCard = 424;

// Which entries GetContainerList keeps.
enum TSignContainerList { coListWithCert = 0, coListWithoutCert = 1, coListAll = 2, coListOnlyContainerCert = 3 };

// The certificate copy a container offers for signing: the container's own copy when it
// has one, else the personal store's.
struct TCertEncodedData {
    bool IsAvailable = false;
    QString CertName;
    QByteArray CertEncodedData;   // DER
};

// One key container or certificate the user can sign with.
class TContainerInfo {
public:
    QString ContainerName;       // display name
    QString FQCN;                // the name it is opened again by (crypto service: certificate id)
    bool IsPasswordSet = false;  // a password is asked for
    QString ProviderName;
    uint32_t ProviderType = 0;
    QString CertContName;
    QString CertStorName;
    uint32_t KeySpec = 0;            // 2 signature key, 1 exchange key, 0 not determined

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

// What signing tells of the signer's certificate. Only the fields the sign-in needs are
// kept here.
class TCertInfo {
public:
    QString CertName;
    int ProviderType = 0;
};

class TSimpleSignVerify : public QObject {
public:
    explicit TSimpleSignVerify(QObject* owner = nullptr);
    ~TSimpleSignVerify() override;

    // Published properties.
    QString CryptoServer = QStringLiteral("127.0.0.1");
    int CryptoPort = 49018;
    int CryptoSendTimeOut = 300;
    int CryptoReciveTimeOut = 600;
    QString IdCardReaderURL;

    // Fills the caller's list (cleared first) with one line per identity.
    virtual void GetContainerList(TContainerList& slContainerList, TSignContainerList signCont);

    // Signs the bytes of ATextStream with the container; ASignatureStream receives the
    // signature. ASigningTime 0 means now. Raises on every failure.
    virtual void SignByCont(const TContainerInfo* AContainerInfo, const QString& APassword,
                            const QByteArray& ATextStream, QByteArray& ASignatureStream,
                            TCertInfo* ACertificateInfo, TDateTime ASigningTime);

    // Signs with the ID card: AEncodedSignature receives the Base64 signature and
    // AProviderType 424. Raises on every failure.
    virtual void SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature, int& AProviderType,
                              TDateTime ASigningTime);

    // Base64 (standard alphabet, "=" padding, no line breaks) of all bytes of InStream.
    bool EncodeMIME(const QByteArray& InStream, QString& Str64);
};

// text := decimal provider type + "!!!" + text.
void AddProviderTypePrefix(QString& text, int providerType);
