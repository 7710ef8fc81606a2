// The personal store's files and the certificate description. Input: one byte that names
// the file (.cer, .crt or .pem) and splits the rest into one or two files, then the bytes.
// The files are written into a store folder of this target's own; the store, the list of
// its names and GetCertificateInfoFromStream read them as the program does.
#include "signature/PersonalCertStore.h"
#include "platform/Exception.h"
#include "signature/krxSSVCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string Root;
QString Store;

void Check(bool ok)
{
    if (!ok)
        abort();
}

void Write(const QString& name, const QByteArray& bytes)
{
    QFile f(Store + u'/' + name);
    Check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

void Describe(TSimpleSignVerify& signer, const QByteArray& bytes)
{
    try {
        TCertInfo info;
        signer.GetCertificateInfoFromStream(bytes, info);
    } catch (const Exception&) {
        // not a certificate, or one whose name cannot be read
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    char pattern[] = "/tmp/fuzz-personal-store-XXXXXX";
    Check(mkdtemp(pattern) != nullptr);
    Root = pattern;
    std::atexit([] { std::filesystem::remove_all(Root); });
    qputenv("HOME", QByteArray::fromStdString(Root));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Root + "/data"));
    new QCoreApplication(*argc, *argv);   // on the heap: nothing of Qt is torn down at exit
    Store = TPersonalCertStore::Folder();
    Check(Store.startsWith(QString::fromStdString(Root)) && QDir().mkpath(Store));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t shape = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    for (const QString& old : QDir(Store).entryList(QDir::Files))
        QFile::remove(Store + u'/' + old);
    static const char* const extensions[] = {"cer", "crt", "pem", "pem"};
    const QString ext = QLatin1String(extensions[shape & 3]);
    if (shape & 4) {
        const qsizetype cut = bytes.size() * (shape >> 3) / 32;
        Write("a." + ext, bytes.left(cut));
        Write("b." + ext, bytes.mid(cut));
    } else {
        Write("a." + ext, bytes);
    }

    TSimpleSignVerify signer;
    const QList<QByteArray> certificates = TPersonalCertStore::Certificates();
    for (const QByteArray& der : certificates) {
        // What the store hands on is one whole DER certificate, read so again.
        Check(TPersonalCertStore::CertificatesOf(der) == QList<QByteArray>{der});
        Describe(signer, der);
    }
    QStringList names{QStringLiteral("old")};
    signer.GetCertificateList(names);
    Check(names.size() <= certificates.size());
    Describe(signer, bytes);
    return 0;
}
