#pragma once
// Builds the XML requests of the crypto service and their frames. One builder holds one
// request: a second build on the same builder adds its children to the first's.
#include "platform/DateTime.h"
#include "signature/dvnWinsockNetworkManager.h"

#include <QList>
#include <QString>

#include <cstdint>

class TRequestsCreatorForCS {
public:
    TRequestsCreatorForCS();

    // "privateKeysEnumeration" with the key-usage mask 0x80, 0xFF or 0x08.
    void CreateBufForSignCertificateList();
    void CreateBufForAllCertificateList();
    void CreateBufForCryptCertificateList();
    // The Boolean builders return true; a document the writer could not write as given
    // (a character XML cannot carry) raises Exception, so nothing changed is ever sent.
    bool CreateBufForSignString(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                                const QString& strForSigned);
    // ASignature is sent whole, as a "sign" reply delivered it.
    bool CreateBufForVerifySignature(const QString& strContentInBase64, const QByteArray& ASignature);
    bool CreateBufForEnvelopSubscriberString(const QString& AIDCertificate, const QString& APassword, TDateTime ANow,
                                             const QString& strForSigned);
    bool CreateBufForCreateIapString(const QString& strForSoap);

    const ByteArray& BufferForPackage() const { return m_bufferForPackage; }
    int64_t SizeBufferForPackage() const { return m_sizeBufferForPackage; }

private:
    struct TChild {
        QString Name;
        QString Text;
        bool Base64Encoding = false;
    };
    QString m_type;
    QList<TChild> m_children;   // the root's children, in order
    ByteArray m_bufferForXml;
    int64_t m_sizeXmlBuffer = 0;
    ByteArray m_bufferForPackage;
    int64_t m_sizeBufferForPackage = 0;

    void CreateCertificateList(const QString& mask);
    void Build(const QString& type, uint8_t code, QList<TChild> children);
    void MakeRequestPackage(uint8_t code);
};
