// Crypto-service client: reading a certificate list of 50 entries, and building a sign
// request over 1 MiB of content (Base64 and the XML writer).
#include "signature/dvnRequestsCreator.h"
#include "signature/dvnResponseManager.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray CertificateList(int count)
{
    // ValidAmount is written from the same `count` that bounds the loop, so the announced number
    // matches the elements that follow.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><OperationResponse Type=\"privateKeysEnumeration\">"
                     "<Certificates ValidAmount=\"" + QByteArray::number(count) + "\">";
    for (int i = 0; i < count; ++i)
        xml += "<Certificate><CertificateValidity><NotBefore>2024-02-01T08:00:00Z</NotBefore>"
               "<NotAfter>2025-02-01T08:00:00Z</NotAfter></CertificateValidity><Subject>"
               "<A Oid=\"2.5.4.3\">Иванов Иван Иванович</A><A Oid=\"2.5.4.10\">ООО Лесоруб</A>"
               "<A Oid=\"2.5.4.6\">BY</A><A Oid=\"2.5.4.7\">Минск</A><A Oid=\"2.5.4.9\">ул. Лесная, 1</A></Subject>"
               "<Issuer><A Oid=\"2.5.4.3\">Тестовый УЦ</A><A Oid=\"2.5.4.10\">УЦ</A></Issuer><Extensions>"
               "<E Oid=\"2.5.29.14\">" + QByteArray::number(0x1000 + i, 16) + "</E><E Oid=\"2.5.29.35\">FF00</E>"
               "<E Oid=\"2.5.29.15\">digitalSignature</E><E Oid=\"1.2.112.1.3.1.1.1.4.1\">190000001</E></Extensions>"
               "<SubjectPublicKeyInfo><PublicKey>3059301306072A8648CE3D020106082A8648CE3D03010703420004</PublicKey>"
               "</SubjectPublicKeyInfo></Certificate>";
    return xml + "</Certificates></OperationResponse>";
}

void BM_CertificateList50(benchmark::State& state)
{
    // Built once before the loop, so only the reading is timed.
    const QByteArray xml = CertificateList(50);
    // List and error text are new in each pass, so no pass starts with the entries of the one
    // before; making and freeing them is timed too.
    for (auto _ : state) {
        TArrayCertificateInfo list;
        QString error;
        benchmark::DoNotOptimize(
            TResponseManager().XmlBufWithCertificatesToCertificateList(xml, int32_t(xml.size()), list, error));
    }
}
BENCHMARK(BM_CertificateList50);

void BM_SignRequest1MiB(benchmark::State& state)
{
    // 1,048,576 bytes become 349,526 groups of four Base64 characters, 1,398,104 in all.
    const QByteArray content(1024 * 1024, 'x');
    for (auto _ : state) {
        TRequestsCreatorForCS creator;
        // The encoding and the widening to a QString stand inside the loop, so both are part of
        // the measured time along with the request itself.
        creator.CreateBufForSignString(QStringLiteral("0A1B"), QStringLiteral("1234"), 45000,
                                       QString::fromLatin1(content.toBase64()));
        benchmark::DoNotOptimize(creator.SizeBufferForPackage());
    }
}
BENCHMARK(BM_SignRequest1MiB);

} // namespace
