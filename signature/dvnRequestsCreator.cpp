#include "signature/dvnRequestsCreator.h"

#include "platform/Ansi.h"
#include "platform/Exception.h"

#include <QStringDecoder>
#include <QXmlStreamWriter>

namespace {

// A literal CR would reach the service as LF (XML's line-end rule), and a signature must go
// back exactly as the service wrote it: CR travels as a character reference.
void WriteText(QXmlStreamWriter& w, const QString& text)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', from);
        const QString chunk = text.mid(from, cr < 0 ? -1 : cr - from);
        if (!chunk.isEmpty())
            w.writeCharacters(chunk);
        if (cr < 0)
            break;
        w.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
}

} // namespace

TRequestsCreatorForCS::TRequestsCreatorForCS() = default;

void TRequestsCreatorForCS::CreateCertificateList(const QString& mask)
{
    Build(QStringLiteral("privateKeysEnumeration"), CSPackageCertificateList,
          {{QStringLiteral("KeyUsageMask"), mask},
           {QStringLiteral("Restrictions"), QStringLiteral("valid")},
           {QStringLiteral("ReturnCertType"), QStringLiteral("xml")}});
}

void TRequestsCreatorForCS::CreateBufForSignCertificateList()
{
    CreateCertificateList(QStringLiteral("0x80"));
}

void TRequestsCreatorForCS::CreateBufForAllCertificateList()
{
    CreateCertificateList(QStringLiteral("0xFF"));
}

void TRequestsCreatorForCS::CreateBufForCryptCertificateList()
{
    CreateCertificateList(QStringLiteral("0x08"));
}

bool TRequestsCreatorForCS::CreateBufForSignString(const QString& AIDCertificate, const QString& APassword,
                                                   TDateTime ANow, const QString& strForSigned)
{
    Build(QStringLiteral("sign"), CSPackageSign,
          {{QStringLiteral("CertificateId"), AIDCertificate},
           {QStringLiteral("Password"), ThroughAnsi(APassword)},
           {QStringLiteral("SigningTime"), TTimeManager().FormattedTimeForCS(ANow)},
           {QStringLiteral("Content"), strForSigned},
           {QStringLiteral("ReturnCertType"), QStringLiteral("xml")}});
    return true;
}

bool TRequestsCreatorForCS::CreateBufForVerifySignature(const QString& strContentInBase64, const QByteArray& ASignature)
{
    Build(QStringLiteral("verify"), CSPackageVerify,
          {{QStringLiteral("Content"), strContentInBase64},
           {QStringLiteral("Signature"), QStringDecoder("windows-1251").decode(ASignature)},
           {QStringLiteral("ReturnCertType"), QStringLiteral("xml")}});
    return true;
}

bool TRequestsCreatorForCS::CreateBufForEnvelopSubscriberString(const QString& AIDCertificate,
                                                                const QString& APassword, TDateTime ANow,
                                                                const QString& strForSigned)
{
    Build(QStringLiteral("envelopSubscriber"), CSPackageEnvelop,
          {{QStringLiteral("CertificateId"), AIDCertificate},
           {QStringLiteral("Password"), ThroughAnsi(APassword)},
           {QStringLiteral("SigningTime"), TTimeManager().FormattedTimeForCS(ANow)},
           {QStringLiteral("Subscriber"), strForSigned, true}});
    return true;
}

bool TRequestsCreatorForCS::CreateBufForCreateIapString(const QString& strForSoap)
{
    Build(QStringLiteral("createIAP"), CSPackageCreateIAP, {{QStringLiteral("SOAP"), strForSoap, true}});
    return true;
}

void TRequestsCreatorForCS::Build(const QString& type, uint8_t code, QList<TChild> children)
{
    m_type = type;
    m_children.append(std::move(children));

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(false);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("OperationRequest"));
    w.writeAttribute(QStringLiteral("Type"), m_type);
    for (const TChild& c : std::as_const(m_children)) {
        w.writeStartElement(c.Name);
        if (c.Base64Encoding)
            w.writeAttribute(QStringLiteral("Encoding"), QStringLiteral("Base64"));
        WriteText(w, c.Text);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // The writer drops a character XML cannot carry and only flags it: such a request
    // would reach the service changed (a password with a character missing), so it is
    // not sent at all.
    if (w.hasError())
        throw Exception(QStringLiteral("Недопустимый символ в запросе к CryptoService"));
    m_bufferForXml = std::move(xml);
    m_sizeXmlBuffer = m_bufferForXml.size();
    MakeRequestPackage(code);
}

void TRequestsCreatorForCS::MakeRequestPackage(uint8_t code)
{
    const auto n = static_cast<uint32_t>(m_sizeXmlBuffer);   // the lower 32 bits
    m_bufferForPackage.resize(m_sizeXmlBuffer + 5);
    char* p = m_bufferForPackage.data();
    p[0] = static_cast<char>(code);
    p[1] = static_cast<char>(n & 0xFF);
    p[2] = static_cast<char>((n >> 8) & 0xFF);
    p[3] = static_cast<char>((n >> 16) & 0xFF);
    p[4] = static_cast<char>((n >> 24) & 0xFF);
    std::copy(m_bufferForXml.cbegin(), m_bufferForXml.cend(), p + 5);
    m_sizeBufferForPackage = m_sizeXmlBuffer + 5;
}
