/*
 * Turns the certificate files of one folder into a flat list of DER blobs. Certificates reads the
 * matching files one by one and hands their bytes to a helper that tells PEM from DER by content,
 * not by extension, and appends what OpenSSL can decode. Nothing is cached, so each call reads the
 * folder again, and a file that is too large or cannot be opened is passed over without an error.
 */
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
    // d2i_X509 moves the pointer it is given past the bytes it has read, so it works on a copy.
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

QString TPersonalCertStore::Folder()
{
    return TSpecialFolders::AppData() + QStringLiteral("/KORX/CertStore/MY");
}

QList<QByteArray> TPersonalCertStore::Certificates()
{
    QList<QByteArray> result;
    const QDir dir(Folder());
    const QStringList names = dir.entryList({QStringLiteral("*.cer"), QStringLiteral("*.crt"), QStringLiteral("*.pem")},
                                            QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        // The size is tested before opening, so an oversized file is never read into memory;
        // exactly 1048576 bytes still passes.
        if (file.size() > KMaxFileSize || !file.open(QIODevice::ReadOnly))
            continue;
        AddCertificatesOf(file.readAll(), result);
    }
    return result;
}
