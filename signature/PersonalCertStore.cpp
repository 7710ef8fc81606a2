#include "signature/PersonalCertStore.h"

#include "platform/SpecialFolders.h"
#include "signature/X509Der.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace {

// A certificate file is small; anything larger is no certificate of this store.
constexpr qint64 KMaxFileSize = 1 << 20;
// A revocation list of a large authority runs to megabytes.
constexpr qint64 KMaxCrlSize = 64 << 20;

void AppendDer(X509* x509, QList<QByteArray>& result)
{
    const QByteArray der = X509Der(x509);
    X509_free(x509);
    if (!der.isEmpty())
        result.append(der);
}

// One certificate whose encoding takes the whole content; null when it is not that. A
// DER certificate may well carry "-----BEGIN" in a name, so DER is tried first.
X509* WholeDer(const QByteArray& content)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(content.constData());
    const unsigned char* p = begin;
    X509* x509 = d2i_X509(nullptr, &p, long(content.size()));
    if (x509 && p == begin + content.size())
        return x509;
    X509_free(x509);
    ERR_clear_error();
    return nullptr;
}

// The certificate of one PEM block (BEGIN line to the end of its END line).
X509* PemBlock(const char* data, qsizetype size)
{
    BIO* bio = BIO_new_mem_buf(data, int(size));
    if (!bio)
        return nullptr;
    X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ERR_clear_error();
    return x509;
}

} // namespace

QList<QByteArray> TPersonalCertStore::CertificatesOf(const QByteArray& content)
{
    QList<QByteArray> result;
    if (X509* x509 = WholeDer(content)) {
        AppendDer(x509, result);
        return result;
    }
    static const QByteArray begin("-----BEGIN ");
    static const QByteArray end("-----END ");
    qsizetype from = 0;
    while (from < content.size()) {
        qsizetype b = content.indexOf(begin, from);
        if (b < 0)
            break;
        const qsizetype e = content.indexOf(end, b + begin.size());
        if (e < 0)
            break;   // a block without its end line holds nothing
        // A BEGIN without an END before the next BEGIN is a damaged block: the block is the
        // last BEGIN before this END.
        for (qsizetype next = content.indexOf(begin, b + 1); next >= 0 && next < e;
             next = content.indexOf(begin, next + 1))
            b = next;
        qsizetype lineEnd = content.indexOf('\n', e);
        lineEnd = lineEnd < 0 ? content.size() : lineEnd + 1;
        if (X509* x509 = PemBlock(content.constData() + b, lineEnd - b))
            AppendDer(x509, result);
        from = lineEnd;
    }
    return result;
}

QByteArray RevocationListDer(const QByteArray& content)
{
    // DER first, when it takes the whole file: a DER list may carry "-----BEGIN" in a name.
    const auto* begin = reinterpret_cast<const unsigned char*>(content.constData());
    const unsigned char* p = begin;
    X509_CRL* crl = d2i_X509_CRL(nullptr, &p, long(content.size()));
    if (crl && p != begin + content.size()) {
        X509_CRL_free(crl);
        crl = nullptr;
    }
    if (!crl && content.contains("-----BEGIN")) {
        if (BIO* bio = BIO_new_mem_buf(content.constData(), int(content.size()))) {
            crl = PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
        }
    }
    ERR_clear_error();
    if (!crl)
        return {};
    const QByteArray der = DerOf(crl, i2d_X509_CRL);
    X509_CRL_free(crl);
    return der;
}

QString TPersonalCertStore::Folder()
{
    return TSpecialFolders::AppData() + QStringLiteral("/KORX/CertStore/MY");
}

QString TPersonalCertStore::RootFolder()
{
    return TSpecialFolders::AppData() + QStringLiteral("/KORX/CertStore/Root");
}

QString TPersonalCertStore::CAFolder()
{
    return TSpecialFolders::AppData() + QStringLiteral("/KORX/CertStore/CA");
}

QList<QByteArray> TPersonalCertStore::Certificates()
{
    return CertificatesIn(Folder());
}

QList<QByteArray> TPersonalCertStore::RevocationListsIn(const QString& folder)
{
    QList<QByteArray> result;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.crl")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (file.size() > KMaxCrlSize || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (const QByteArray der = RevocationListDer(content); !der.isEmpty())
            result.append(der);
    }
    return result;
}

QList<QByteArray> TPersonalCertStore::CertificatesIn(const QString& folder)
{
    QList<QByteArray> result;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.cer"), QStringLiteral("*.crt"), QStringLiteral("*.pem")},
                                            QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (file.size() > KMaxFileSize || !file.open(QIODevice::ReadOnly))
            continue;
        result.append(CertificatesOf(file.readAll()));
    }
    return result;
}
