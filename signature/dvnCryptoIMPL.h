#pragma once
// The operations of the local crypto service, and the four entry points the signature
// component reaches it through. Every call returns a Boolean and one Russian text; none
// raises.
#include "platform/DateTime.h"
#include "signature/dvnRequestsCreator.h"
#include "signature/dvnResponseManager.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Name of the personal certificate store that the system back end opens.
extern const QString CertStoreName;

// One operation object serves one operation.
class TCryptoOperation {
public:
    TCryptoOperation(const QString& hostCriptoservise, int32_t portCryptoservise, int32_t sendTimeout,
                     int32_t reciveTimeout);

    bool GetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage);
    bool SignStream(const QString& AIDCertificate, const QString& APassword, TDateTime ANow, const QByteArray& AContent,
                    QByteArray& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage);
    bool SignFile(const QString& AIDCertificate, const QString& APassword, TDateTime ANow, const QString& AFileName,
                  QByteArray& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage);
    bool VerifySignature(const QByteArray& AContent, const QByteArray& ASignature, TVerifyInfo& AVerifyInfo,
                         TCertificateInfo& ACertificateInfo, QString& AErrorMessage);
    // The subscriber data in a signed envelope: ASoap receives the decoded envelope.
    bool EnvelopSubscriberStream(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                                 const QByteArray& ASubscriber, QByteArray& ASoap, QString& AErrorMessage);
    bool EnvelopSubscriberFile(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                               const QString& ASubscriberFileName, QByteArray& ASoap, QString& AErrorMessage);
    bool CreateIAPFromStream(const QByteArray& ASoap, QByteArray& AIap, QString& ASignPublicKey,
                             QString& ACrptPublicKey, QString& AErrorMessage);
    bool CreateIAPFromFile(const QString& ASoapFileName, QByteArray& AIap, QString& ASignPublicKey,
                           QString& ACrptPublicKey, QString& AErrorMessage);

private:
    int32_t m_portCS;
    QString m_hostCS;
    int32_t m_reciveTimeout;
    int32_t m_sendTimeout;
    TRequestsCreatorForCS m_requestCreator;

    // Sends the builder's frame; on success the reply's XML is in AReply.
    bool Exchange(uint8_t code, QByteArray& AReply, int32_t& ASize, QString& AErrorMessage);
    // The rest of an operation once its input is in Base64.
    bool Sign(const QString& AIDCertificate, const QString& APassword, TDateTime ANow, QString& AContent,
              QByteArray& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage);
    // Puts the input into its Base64 text; false with the converter's text.
    using TEncoder = std::function<bool(QString& base64)>;
    bool Envelop(const TEncoder& encode, const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                 QByteArray& ASoap, const QString& APrefix, QString& AErrorMessage);
    bool EnvelopEncoded(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                        QString& ASubscriber, QByteArray& ASoap, QString& AErrorMessage);
    bool CreateIap(const TEncoder& encode, QByteArray& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
                   QString& AErrorMessage);
    bool CreateIapEncoded(QString& ASoap, QByteArray& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
                          QString& AErrorMessage);
};

// The entry points: each takes, after its own arguments, the service's dotted address, the
// port and the send and receive time-outs in seconds.
bool CSGetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage, const QString& AHost,
                          int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout);
bool CSSignStream(const QString& AIDCertificate, const QString& APassword, const QByteArray& AContent,
                  TDateTime ANow, QByteArray& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage,
                  const QString& AHost, int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout);
bool CSVerifySignature(const QByteArray& AContent, const QByteArray& ASignature, TVerifyInfo& AVerifyInfo,
                       TCertificateInfo& ACertificateInfo, QString& AErrorMessage, const QString& AHost,
                       int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout);
bool CSCreateIAP(const QByteArray& ASoap, QByteArray& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
                 QString& AErrorMessage, const QString& AHost, int32_t APort, int32_t ASendTimeout,
                 int32_t AReciveTimeout);
