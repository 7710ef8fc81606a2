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

void AddCertificatesOf(const QByteArray& content, QList<QByteArray>& result)
{
    if (content.contains("-----BEGIN")) {
        BIO* bio = BIO_new_mem_buf(content.constData(), int(content.size()));
        if (!bio)
            return;
        while (X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            const QByteArray der = X509Der(x509);
            X509_free(x509);
            if (!der.isEmpty())
                result.append(der);
        }
        BIO_free(bio);
        ERR_clear_error(); // the end of the text reads as an error
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(content.constData());
    X509* x509 = d2i_X509(nullptr, &p, long(content.size()));
    if (!x509) {
        ERR_clear_error();
        return;
    }
    const QByteArray der = X509Der(x509);
    X509_free(x509);
    if (!der.isEmpty())
        result.append(der);
}

} // namespace

QByteArray RevocationListDer(const QByteArray& content)
{
    X509_CRL* crl = nullptr;
    if (content.contains("-----BEGIN")) {
        if (BIO* bio = BIO_new_mem_buf(content.constData(), int(content.size()))) {
            crl = PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
        }
    } else {
        const auto* p = reinterpret_cast<const unsigned char*>(content.constData());
        crl = d2i_X509_CRL(nullptr, &p, long(content.size()));
    }
    ERR_clear_error();
    if (!crl)
        return {};
    QByteArray der;
    const int size = i2d_X509_CRL(crl, nullptr);
    if (size > 0) {
        der.resize(size);
        auto* out = reinterpret_cast<unsigned char*>(der.data());
        if (i2d_X509_CRL(crl, &out) != size)
            der.clear();
    }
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
        AddCertificatesOf(file.readAll(), result);
    }
    return result;
}
