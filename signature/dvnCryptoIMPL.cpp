/*
 * Carries out each cryptographic operation as a request to a crypto service on another host and
 * port. A method turns its input, if it has any, into Base64, m_requestCreator builds the package,
 * Exchange sends it, and TResponseManager reads the XML reply into the output arguments. The
 * package stands in m_requestCreator between building and sending, so one TCryptoOperation must
 * not run two operations at once. Failure is a false result, with AErrorMessage for the text. The
 * CS functions at the end give each call a TCryptoOperation of its own and let no exception of the
 * operation through.
 */
#include "signature/dvnCryptoIMPL.h"

const QString CertStoreName = QStringLiteral("MY");

// Only stores the settings; nothing is connected before Exchange. Mind the order of the two
// timeouts, send before receive: both have the same type, so a swap would compile.
TCryptoOperation::TCryptoOperation(const QString& hostCriptoservise, int32_t portCryptoservise, int32_t sendTimeout,
                                   int32_t reciveTimeout)
    : m_portCS(portCryptoservise), m_hostCS(hostCriptoservise), m_reciveTimeout(reciveTimeout),
      m_sendTimeout(sendTimeout)
{
}

// Sends the package that m_requestCreator holds now, so the matching CreateBufFor call must come
// first and code must name the same operation. AReply and ASize are set only on success; on
// failure they stay as they were and AErrorMessage is as the network manager left it.
bool TCryptoOperation::Exchange(uint8_t code, QByteArray& AReply, int32_t& ASize, QString& AErrorMessage)
{
    // Negative timeouts become 0 before the cast; -1 would otherwise turn into 4294967295.
    TWinsockNetworkManager network(m_hostCS, m_portCS, static_cast<uint32_t>(std::max(m_sendTimeout, 0)),
                                   static_cast<uint32_t>(std::max(m_reciveTimeout, 0)));
    if (!network.SendRequstAndReciveResponse(code, m_requestCreator.BufferForPackage(),
                                             m_requestCreator.SizeBufferForPackage(), AErrorMessage))
        return false;
    AReply = network.XmlBufferFromCS();
    ASize = network.SizeXmlBufferFromCS();
    return true;
}

// The one operation here that sends no content, so it has no Base64 step. A failed exchange
// returns false with the message as it stands; only an exception adds the prefix below.
bool TCryptoOperation::GetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage)
{
    AErrorMessage.clear();
    try {
        m_requestCreator.CreateBufForSignCertificateList();
        QByteArray reply;
        int32_t size = 0;
        if (!Exchange(CSPackageCertificateList, reply, size, AErrorMessage))
            return false;
        return TResponseManager().XmlBufWithCertificatesToCertificateList(reply, size, ACetificateList,
                                                                          AErrorMessage);
    } catch (...) {
        // A step may have set a text before it threw; it is kept behind the prefix.
        AErrorMessage = QStringLiteral("Ошибка при выполнении криптооперации") + AErrorMessage;
        return false;
    }
}

// The encoding runs outside the try block of Sign, so an exception from it leaves this method.
// Called through CSSignStream, it ends in RunOperation, which sets its own text.
bool TCryptoOperation::SignStream(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                                  const QByteArray& AContent, QByteArray& ASignature,
                                  TCertificateInfo& ACertificateInfo, QString& AErrorMessage)
{
    AErrorMessage.clear();
    QString content;
    if (!TBase64Converter().EncodeMemoryStreamToBase64(AContent, content, AErrorMessage))
        return false;
    return Sign(AIDCertificate, APassword, ANow, content, ASignature, ACertificateInfo, AErrorMessage);
}

// Differs from SignStream only in where the Base64 text comes from; the exchange and the reply are
// handled in Sign for both.
bool TCryptoOperation::SignFile(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                                const QString& AFileName, QByteArray& ASignature, TCertificateInfo& ACertificateInfo,
                                QString& AErrorMessage)
{
    AErrorMessage.clear();
    QString content;
    if (!TBase64Converter().EncodeFileToBase64(AFileName, content, AErrorMessage))
        return false;
    return Sign(AIDCertificate, APassword, ANow, content, ASignature, ACertificateInfo, AErrorMessage);
}

// AContent is already Base64 and comes back empty. AErrorMessage is not cleared here: the callers
// do so before they encode, or an old text would end up behind the prefix of the catch block.
bool TCryptoOperation::Sign(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                            QString& AContent, QByteArray& ASignature, TCertificateInfo& ACertificateInfo,
                            QString& AErrorMessage)
{
    try {
        m_requestCreator.CreateBufForSignString(AIDCertificate, APassword, ANow, AContent);
        // The request has been built, so the Base64 text need not take up memory during the
        // exchange.
        AContent.clear();
        QByteArray reply;
        int32_t size = 0;
        if (!Exchange(CSPackageSign, reply, size, AErrorMessage))
            return false;
        return TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(reply, size, ASignature,
                                                                            ACertificateInfo, AErrorMessage);
    } catch (...) {
        AErrorMessage = QStringLiteral("Ошибка подписи. ") + AErrorMessage;
        return false;
    }
}

// Content is encoded here, while the signature goes to the request creator as the bytes it came
// in. As in SignStream, only what follows the encoding is inside the try block.
bool TCryptoOperation::VerifySignature(const QByteArray& AContent, const QByteArray& ASignature,
                                       TVerifyInfo& AVerifyInfo, TCertificateInfo& ACertificateInfo,
                                       QString& AErrorMessage)
{
    AErrorMessage.clear();
    QString content;
    if (!TBase64Converter().EncodeMemoryStreamToBase64(AContent, content, AErrorMessage))
        return false;
    try {
        m_requestCreator.CreateBufForVerifySignature(content, ASignature);
        content.clear();
        QByteArray reply;
        int32_t size = 0;
        if (!Exchange(CSPackageVerify, reply, size, AErrorMessage))
            return false;
        return TResponseManager().GetVerifyInfoAndCertificateInfoFromXmlBuff(reply, size, AVerifyInfo,
                                                                             ACertificateInfo, AErrorMessage);
    } catch (...) {
        AErrorMessage = QStringLiteral("Ошибка при проверке подписи. ") + AErrorMessage;
        return false;
    }
}

bool TCryptoOperation::EnvelopSubscriberStream(const QString& AIDCertificate, const QString& APassword,
                                               TDateTime ANow, const QByteArray& ASubscriber, QByteArray& ASoap,
                                               QString& AErrorMessage)
{
    // The lambda may capture by reference because Envelop runs it before returning. It writes to
    // the same AErrorMessage that Envelop clears first, so a text from the encoder survives.
    return Envelop(
        [&](QString& base64) { return TBase64Converter().EncodeMemoryStreamToBase64(ASubscriber, base64, AErrorMessage); },
        AIDCertificate, APassword, ANow, ASoap, QStringLiteral("Ошибка EnvelopSubscriberStream. "), AErrorMessage);
}

bool TCryptoOperation::EnvelopSubscriberFile(const QString& AIDCertificate, const QString& APassword,
                                             TDateTime ANow, const QString& ASubscriberFileName, QByteArray& ASoap,
                                             QString& AErrorMessage)
{
    // Same path as for a stream; the prefix tells the two apart when an exception is reported.
    return Envelop(
        [&](QString& base64) { return TBase64Converter().EncodeFileToBase64(ASubscriberFileName, base64, AErrorMessage); },
        AIDCertificate, APassword, ANow, ASoap, QStringLiteral("Ошибка EnvelopSubscriberFile. "), AErrorMessage);
}

// Common part of the two public variants, which differ in encode and APrefix. Here the encoder
// runs inside the try block, so an exception from it gets APrefix and does not leave the method.
bool TCryptoOperation::Envelop(const TEncoder& encode, const QString& AIDCertificate, const QString& APassword,
                               TDateTime ANow, QByteArray& ASoap, const QString& APrefix, QString& AErrorMessage)
{
    AErrorMessage.clear();
    try {
        QString subscriber;
        // An encoder that returns false has its message passed on without a prefix.
        if (!encode(subscriber))
            return false;
        // Exceptions while building, sending or reading are caught inside EnvelopEncoded and come
        // back as false, so their text has that method's prefix and not APrefix as well.
        return EnvelopEncoded(AIDCertificate, APassword, ANow, subscriber, ASoap, AErrorMessage);
    } catch (...) {
        AErrorMessage = APrefix + AErrorMessage;
        return false;
    }
}

// ASubscriber is Base64 and is emptied once the request holds it. The reply is read in two steps:
// its XML yields a Base64 text, which is then decoded into ASoap.
bool TCryptoOperation::EnvelopEncoded(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                               QString& ASubscriber, QByteArray& ASoap, QString& AErrorMessage)
{
    QByteArray encodedSoap; // the reply's Base64 text, decoded below
    bool ok = false;
    try {
        m_requestCreator.CreateBufForEnvelopSubscriberString(AIDCertificate, APassword, ANow, ASubscriber);
        ASubscriber.clear();
        QByteArray reply;
        int32_t size = 0;
        if (Exchange(CSPackageEnvelop, reply, size, AErrorMessage))
            ok = TResponseManager().GetSoapFromXmlBuff(reply, size, &encodedSoap, AErrorMessage);
    } catch (...) {
        AErrorMessage = QStringLiteral("Ошибка envelop subscriber. ") + AErrorMessage;
        return false;
    }
    // Outside the try block above: an exception from decoding passes to Envelop and gets APrefix
    // instead of the text used for the exchange.
    if (ok) {
        // Drops what the earlier steps may have left, so that any text found afterwards comes from
        // the decoding.
        AErrorMessage.clear();
        TBase64Converter().DecodeMemoryStreamFromBase64(encodedSoap, ASoap, AErrorMessage);
    }
    return ok;
}

bool TCryptoOperation::CreateIAPFromStream(const QByteArray& ASoap, QByteArray& AIap, QString& ASignPublicKey,
                                           QString& ACrptPublicKey, QString& AErrorMessage)
{
    // The lambda runs inside the try block of CreateIap, so an exception from encoding ends there
    // as false.
    return CreateIap(
        [&](QString& base64) { return TBase64Converter().EncodeMemoryStreamToBase64(ASoap, base64, AErrorMessage); },
        AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
}

bool TCryptoOperation::CreateIAPFromFile(const QString& ASoapFileName, QByteArray& AIap, QString& ASignPublicKey,
                                         QString& ACrptPublicKey, QString& AErrorMessage)
{
    return CreateIap(
        [&](QString& base64) { return TBase64Converter().EncodeFileToBase64(ASoapFileName, base64, AErrorMessage); },
        AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
}

// Common part of the stream and file variants. Both key strings are emptied at the start, so a
// call that fails before the reply is read cannot leave the keys of an earlier call in them.
bool TCryptoOperation::CreateIap(const TEncoder& encode, QByteArray& AIap, QString& ASignPublicKey,
                                 QString& ACrptPublicKey, QString& AErrorMessage)
{
    AErrorMessage.clear();
    ASignPublicKey.clear();
    ACrptPublicKey.clear();
    try {
        QString soap;
        if (!encode(soap))
            return false;
        return CreateIapEncoded(soap, AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
    } catch (...) {
        // The attribute-certificate operations keep the text as it stood.
        return false;
    }
}

// Built like EnvelopEncoded: ASoap is emptied after packaging and the result arrives as Base64.
// The two public keys are taken from the reply as text and are not decoded here.
bool TCryptoOperation::CreateIapEncoded(QString& ASoap, QByteArray& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
                                 QString& AErrorMessage)
{
    QByteArray encodedIap;
    bool ok = false;
    try {
        m_requestCreator.CreateBufForCreateIapString(ASoap);
        ASoap.clear();
        QByteArray reply;
        int32_t size = 0;
        if (Exchange(CSPackageCreateIAP, reply, size, AErrorMessage))
            ok = TResponseManager().GetIapFromXmlBuff(reply, size, encodedIap, ASignPublicKey, ACrptPublicKey,
                                                      AErrorMessage);
    } catch (...) {
        // This prefix is the only one an exception can get on this path, since CreateIap adds
        // none.
        AErrorMessage = QStringLiteral("Ошибка iap. ") + AErrorMessage;
        return false;
    }
    // An exception from this decoding is caught in CreateIap, which returns false and leaves the
    // message as it is then.
    if (ok) {
        AErrorMessage.clear();
        TBase64Converter().DecodeMemoryStreamFromBase64(encodedIap, AIap, AErrorMessage);
    }
    return ok;
}

// ---------------------------------------------------------------- entry points

namespace {

// Builds a TCryptoOperation for one call, so no request buffer is shared between calls, and runs
// operation on it. A false result keeps the message the operation set; an exception, also one from
// the constructor, replaces the message with failureText, so nothing of the earlier text remains.
template <typename F>
bool RunOperation(const QString& AHost, int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout,
                  const QString& failureText, QString& AErrorMessage, F operation)
{
    try {
        TCryptoOperation op(AHost, APort, ASendTimeout, AReciveTimeout);
        return operation(op);
    } catch (...) {
        AErrorMessage = failureText;
        return false;
    }
}

} // namespace

// GetCertificateList catches the exceptions of its own steps and adds its own prefix, so the text
// given here is left for what throws outside that block, such as the construction of the
// operation.
bool CSGetCertificateList(TArrayCertificateInfo& ACetificateList, QString& AErrorMessage, const QString& AHost,
                          int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout)
{
    return RunOperation(AHost, APort, ASendTimeout, AReciveTimeout,
                        QStringLiteral("Ошибка при получении списка сертификатов"), AErrorMessage,
                        [&](TCryptoOperation& op) { return op.GetCertificateList(ACetificateList, AErrorMessage); });
}

// Takes AContent before ANow, while SignStream has them the other way round. An exception from the
// Base64 encoding is reported with the text given here, one from the exchange with the prefix set
// in Sign.
bool CSSignStream(const QString& AIDCertificate, const QString& APassword, const QByteArray& AContent,
                  TDateTime ANow, QByteArray& ASignature, TCertificateInfo& ACertificateInfo, QString& AErrorMessage,
                  const QString& AHost, int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout)
{
    return RunOperation(AHost, APort, ASendTimeout, AReciveTimeout, QStringLiteral("Ошибка при подписи потока"),
                        AErrorMessage, [&](TCryptoOperation& op) {
                            return op.SignStream(AIDCertificate, APassword, ANow, AContent, ASignature,
                                                 ACertificateInfo, AErrorMessage);
                        });
}

// Needs no certificate id or password, unlike signing. The text given here covers an exception
// from encoding AContent; later ones are caught in VerifySignature.
bool CSVerifySignature(const QByteArray& AContent, const QByteArray& ASignature, TVerifyInfo& AVerifyInfo,
                       TCertificateInfo& ACertificateInfo, QString& AErrorMessage, const QString& AHost,
                       int32_t APort, int32_t ASendTimeout, int32_t AReciveTimeout)
{
    return RunOperation(AHost, APort, ASendTimeout, AReciveTimeout, QStringLiteral("Ошибка при проверки подписи"),
                        AErrorMessage, [&](TCryptoOperation& op) {
                            return op.VerifySignature(AContent, ASignature, AVerifyInfo, ACertificateInfo,
                                                      AErrorMessage);
                        });
}

// Takes its input from memory only. Exceptions of the operation are already turned into false by
// CreateIap without a text of its own, so a false result may come with an empty AErrorMessage.
bool CSCreateIAP(const QByteArray& ASoap, QByteArray& AIap, QString& ASignPublicKey, QString& ACrptPublicKey,
                 QString& AErrorMessage, const QString& AHost, int32_t APort, int32_t ASendTimeout,
                 int32_t AReciveTimeout)
{
    return RunOperation(AHost, APort, ASendTimeout, AReciveTimeout, QStringLiteral("Ошибка CreateIAP потока"),
                        AErrorMessage, [&](TCryptoOperation& op) {
                            return op.CreateIAPFromStream(ASoap, AIap, ASignPublicKey, ACrptPublicKey, AErrorMessage);
                        });
}
