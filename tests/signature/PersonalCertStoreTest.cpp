// The personal store's files: what counts as DER, and PEM files with damaged blocks.
#include "signature/PersonalCertStore.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

// Builds three certificates for each test; the store's functions are static, so no store object is
// needed.
class PersonalCertStoreTest : public ::testing::Test {
protected:
    static QByteArray Certificate(const QString& commonName)
    {
        // Made once and reused, because generating a key is the slow part. The certificates then
        // differ by their subject.
        static TKey key = NewKey();
        TCertTemplate cert;
        cert.Subject = {{"CN", commonName}};
        return MakeCertificate(cert, key.get());
    }

    // A PEM block whose base64 is cut in the middle of the certificate.
    static QByteArray CutPem(const QByteArray& der)
    {
        QByteArray pem = Pem(der);
        // Keeps the first half of everything before the end line and then the end line itself.
        // With the end line at offset 600, characters 0 to 299 remain. The block is still framed
        // properly, but its content no longer decodes to a certificate.
        const qsizetype end = pem.indexOf("-----END");
        return pem.left(end / 2) + "\n" + pem.mid(end);
    }

    const QByteArray A = Certificate("Владелец А");
    const QByteArray B = Certificate("Владелец Б");
    // The PEM header is the common name here, so the binary DER contains that text. A reader that
    // merely searches for the header would take this DER for PEM.
    const QByteArray Begins = Certificate("-----BEGIN CERTIFICATE-----");
};

// DER is accepted only when the certificate fills the whole content. One extra byte makes it no
// DER, and the content is then searched for PEM blocks, so A followed by B's block gives B alone.
TEST_F(PersonalCertStoreTest, DerIsWhatDecodesWhole)
{
    // The premise of the first row: the name must stand in the DER as plain bytes.
    ASSERT_TRUE(Begins.contains("-----BEGIN"));
    const struct {
        const char* Case;
        QByteArray Content;
        QList<QByteArray> Expected;
    } rows[] = {
        {"DER naming a PEM line", Begins, {Begins}},
        {"DER with bytes after it is no DER", A + "x", {}},
        {"PEM of that certificate", Pem(Begins), {Begins}},
        {"DER followed by a PEM block: read as PEM", A + "\n" + Pem(B), {B}},
        {"empty", QByteArray(), {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TPersonalCertStore::CertificatesOf(row.Content), row.Expected) << row.Case;
}

TEST_F(PersonalCertStoreTest, DamagedPemBlockCostsOnlyItself)
{
    const QByteArray key = PublicKeyPem(NewKey().get());
    QByteArray noEnd = Pem(B);
    // Cuts B's block just before its end line. When another block follows, its begin line must
    // start a new block, or A would be swallowed as part of B.
    noEnd.truncate(noEnd.indexOf("-----END"));
    const struct {
        const char* Case;
        QByteArray Content;
        QList<QByteArray> Expected;
    } rows[] = {
        {"text before, a cut block between two good ones", "Bag Attributes\n" + Pem(A) + CutPem(B) + Pem(Begins),
         {A, Begins}},
        {"a block that is not base64", Pem(A) + "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n" + Pem(B),
         {A, B}},
        {"a block without its end line, then a good one", noEnd + Pem(A), {A}},
        {"a good block ending the file without its end line", Pem(A) + noEnd, {A}},
        {"another kind of block", key + Pem(B), {B}},
        {"a certificate block whose content is a key", "-----BEGIN CERTIFICATE-----" + key.mid(key.indexOf('\n')).replace("PUBLIC KEY", "CERTIFICATE") + Pem(A),
         {A}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TPersonalCertStore::CertificatesOf(row.Content), row.Expected) << row.Case;
}

// The expected list shows the order by file name and, inside a file, by block. The .txt file is
// skipped although its content is good, the damaged .crt adds nothing, and a missing folder gives
// an empty list.
TEST_F(PersonalCertStoreTest, FolderReadsEachFileInNameOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath("1-begins.cer"), Begins));
    ASSERT_TRUE(WriteFile(dir.filePath("2-mixed.pem"), Pem(A) + CutPem(A) + Pem(B)));
    ASSERT_TRUE(WriteFile(dir.filePath("3-other.txt"), Pem(A)));
    ASSERT_TRUE(WriteFile(dir.filePath("4-damaged.crt"), CutPem(B)));
    EXPECT_EQ(TPersonalCertStore::CertificatesIn(dir.path()), QList<QByteArray>({Begins, A, B}));
    EXPECT_TRUE(TPersonalCertStore::CertificatesIn(dir.filePath("missing")).isEmpty());
}

} // namespace
