// The crypto service's reply documents: every reader of a reply, on any bytes.
#include "signature/dvnResponseManager.h"

#include <cstddef>
#include <cstdint>

// Gives the same bytes to each reply reader in turn through one TResponseManager, so anything it
// keeps from one call is there in the next. Results and error texts are ignored: refusing the
// input is a normal outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto length = static_cast<int32_t>(xml.size());
    TResponseManager reader;
    QString error;

    TArrayCertificateInfo certificates;
    reader.XmlBufWithCertificatesToCertificateList(xml, length, certificates, error);
    // Reading a name from each entry also exercises certificates that were listed before the
    // reader gave up.
    for (const auto& certificate : certificates)
        (void)certificate->CertSubjectName();

    QByteArray signature;
    TCertificateInfo signer;
    reader.GetSignatureAndCertificateInfoFromXmlBuff(xml, length, signature, signer, error);

    TVerifyInfo verdict;
    TCertificateInfo verified;
    reader.GetVerifyInfoAndCertificateInfoFromXmlBuff(xml, length, verdict, verified, error);

    QByteArray soap;
    reader.GetSoapFromXmlBuff(xml, length, &soap, error);

    QByteArray iap;
    QString signKey, cryptKey;
    reader.GetIapFromXmlBuff(xml, length, iap, signKey, cryptKey, error);
    return 0;
}
