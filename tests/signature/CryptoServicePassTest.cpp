// The crypto service's certificates in the container list and the liveness check, against
// the fake crypto service on loopback, after the SoftHSM2 token's containers.
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "signature/dvnResponseManager.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/CryptoTestSupport.h"
#include "tests/signature/SignatureTestSupport.h"

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

// Each test gets its own service and signer, while the token world is a reference to an object
// that StandardWorld provides. Signer is declared after Service, so it is destroyed first.
class CryptoServicePassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the token and a running service.
        ASSERT_TRUE(World.Ready) << World.Failure.toStdString();
        ASSERT_GT(Service.Start(), 0);
        // Read after Start, so that the signer gets the port of the running service.
        Signer.CryptoPort = Service.Port();
    }

    TStandardWorld& World = StandardWorld();
    fakecs::TFakeCryptoService Service;
    TSimpleSignVerify Signer;
};

TEST_F(CryptoServicePassTest, ServiceCertificatesComeLastAndUnfiltered)
{
    const QList<fakecs::TIdentity> identities = Service.Identities();
    ASSERT_EQ(identities.size(), 2);
    // coListOnlyContainerCert keeps only A of the token; the service's lines stay all the same.
    TContainerList list;
    Signer.GetContainerList(list, coListOnlyContainerCert);
    // One token container, A, plus the two service identities. The token's line comes first, and
    // the service's lines follow in the order of its identities.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].Object->ProviderType, ProviderTypePkcs11Token);
    for (int i = 0; i < 2; ++i) {
        const TContainerListEntry& e = list[1 + i];
        SCOPED_TRACE(e.Text.toStdString());
        EXPECT_EQ(e.Object->ProviderType, uint32_t(ProviderTypeCryptoService));
        EXPECT_EQ(e.Object->ProviderName, "Contact");
        EXPECT_TRUE(e.Object->IsPasswordSet);
        EXPECT_EQ(e.Object->FQCN, identities[i].Id);
        EXPECT_EQ(e.Object->ContainerName, e.Text);
        EXPECT_TRUE(e.Text.startsWith(identities[i].CommonName));
        EXPECT_FALSE(e.Object->CertData().IsAvailable);
    }

    bool live = false;
    // Starts with text to show that a successful check clears the message.
    QString message = "old";
    Signer.CheckIsCryptoServiceLive(live, message);
    EXPECT_TRUE(live);
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(CryptoServicePassTest, AServiceThatIsDownCostsOnlyItsLines)
{
    vgtest::TRefusingPort down;
    // Replaces the port set in SetUp with one that refuses connections, while the token stays
    // usable.
    Signer.CryptoPort = down.Port();
    TContainerList list;
    Signer.GetContainerList(list, coListAll);
    EXPECT_EQ(list.size(), 3); // A, B and C of the token
    for (const TContainerListEntry& e : list)
        EXPECT_EQ(e.Object->ProviderType, ProviderTypePkcs11Token);

    // Starts as true, so the expectation below proves that the check writes the flag on failure.
    bool live = true;
    QString message;
    Signer.CheckIsCryptoServiceLive(live, message);
    EXPECT_FALSE(live);
    EXPECT_EQ(message, "Winsock НЕ удалось установить связь с CryptoServise");

    // An error report from the service is no line either.
    Signer.CryptoPort = Service.Port();
    // Queued before the call that consumes it. The list still holds three entries from the earlier
    // call, so a result of 3 also shows that it is replaced, not extended.
    Service.ScriptNext(fakecs::TReplyScript::ErrorReport("Нет доступа к хранилищу"));
    Signer.GetContainerList(list, coListAll);
    EXPECT_EQ(list.size(), 3);
}

TEST(CertInfoFromServiceTest, DescribesTheServiceCertificate)
{
    TCertificateInfo c;
    c.IDCertificate = "5A3F";
    // Dates are day counts with the time as a fraction, so .5 is noon.
    c.ValidFrom = 45292.5;
    c.ValidTo = 46022;
    c.SubjectCommonName = "Иванов Иван";
    c.SubjectOrganizationName = "ООО Лесоруб";
    c.SubjectCountryName = "BY";
    c.SubjectSurName = "Иванов";
    c.SubjectSubjectName = "Иван";
    c.SubjectDistrict = "Минский";
    c.IssuerMail = "ca@example.org";
    c.UNP = "190000001";
    c.SubjectCredentialDate = 45352.4375; // cut to 6 digits this would read 45352.4
    c.SubjectCredentialDateEnd = 45500;
    c.IssuerCommonName = "УЦ";
    c.KeyUsage = "Digital Signature";
    c.PublicKey = "04AB12";
    c.IsCanBeVisitor = false;
    TVerifyInfo verdict;
    verdict.SigningDate = 45400.25;

    TCertInfo info;
    // Preset values for which the service's certificate has no source; filling must leave them
    // alone.
    info.PublicKeySHA1 = "kept";
    info.LoadCertFromStream("kept");
    FillCertInfoFromCertificateInfo(&info, &c, &verdict);

    // Fields that were not set keep their line with nothing after "=", so the layout does not
    // depend on the data. Lines are joined with CR LF and the last has none; the OID string adds
    // it.
    EXPECT_EQ(info.SubjectString,
              "2.5.4.3=Иванов Иван\r\n2.5.4.10=ООО Лесоруб\r\n2.5.4.6=BY\r\n2.5.4.8=\r\n2.5.4.7=\r\n2.5.4.9=\r\n"
              "2.5.4.4=Иванов\r\n2.5.4.11=\r\n2.5.4.12=\r\n2.5.4.41=Иван\r\n2.5.4.17=\r\n"
              "1.3.6.1.4.1.12156.2.2.5=Минский\r\n1.2.840.113549.1.9.1=ca@example.org\r\n"
              "1.3.6.1.4.1.12656.104.3=190000001\r\n1.3.6.1.4.1.12656.5.3=\r\n1.3.6.1.4.1.12156.2.2.17=\r\n"
              "1.3.6.1.4.1.12156.2.2.2.1=\r\n1.3.6.1.4.1.12156.2.2.2.2=\r\n1.2.643.6.3.1.2.1=\r\n"
              "1.3.6.1.4.1.12156.2.2.2.3=45352.4375\r\n1.3.6.1.4.1.12156.2.2.2.5=45500\r\n"
              "1.3.6.1.4.1.40346.1=11");
    EXPECT_EQ(info.SubjectOIDString(), info.SubjectString + "\r\n");
    // SN joins two fields, the surname "Иванов" and the subject name "Иван", which have separate
    // OID lines above.
    EXPECT_EQ(info.SubjectX500String(), "CN=Иванов Иван\r\nO=ООО Лесоруб\r\nC=BY\r\nS=\r\nL=\r\nSTREET=\r\nOU=\r\nT=\r\n"
                                        "SN=Иванов Иван\r\nE=ca@example.org\r\n");
    EXPECT_EQ(info.IssuerString, "2.5.4.3=УЦ\r\n2.5.4.10=\r\n2.5.4.6=\r\n2.5.4.8=\r\n2.5.4.7=\r\n2.5.4.9=\r\n"
                                 "1.2.840.113549.1.9.1=ca@example.org");
    EXPECT_EQ(info.IssuerOIDString(), info.IssuerString + "\r\n");
    EXPECT_EQ(info.IssuerX500String(), "CN=УЦ\r\nO=\r\nC=\r\nS=\r\nL=\r\nSTREET=\r\nE=ca@example.org\r\n");
    EXPECT_EQ(info.ExtensionsOIDString(),
              "2.5.29.35=\r\n2.5.29.19=\r\n2.5.29.15=Digital Signature\r\n2.5.29.14=\r\n2.5.29.37=\r\n");
    EXPECT_EQ(info.CertName, c.CertSubjectName());
    EXPECT_EQ(info.SerialNumber, "5A3F");
    EXPECT_EQ(info.PublicKey, "04AB12");
    // Counts the characters of the hex text "04AB12", not the 3 bytes it stands for.
    EXPECT_EQ(info.PublicKeyLength, 6);
    EXPECT_EQ(info.ProviderType, uint32_t(ProviderTypeCryptoService));
    EXPECT_EQ(info.ValidFrom, 45292.5);
    EXPECT_EQ(info.ValidTo, 46022);
    EXPECT_EQ(info.SigningTime, 45400.25);
    EXPECT_EQ(info.PublicKeySHA1, "kept");
    EXPECT_EQ(info.CertRawData(), "kept");

    // Visitors end with 99; Clear afterwards keeps the subject, the issuer and the signing time.
    c.IsCanBeVisitor = true;
    // No verdict is passed this time, and the signing time from the first call is still there at
    // the end: neither this call nor Clear resets it.
    FillCertInfoFromCertificateInfo(&info, &c);
    EXPECT_TRUE(info.SubjectString.endsWith("\r\n1.3.6.1.4.1.40346.1=99"));
    info.Clear();
    EXPECT_TRUE(info.SubjectString.endsWith("=99"));
    EXPECT_TRUE(info.IssuerString.startsWith("2.5.4.3=УЦ"));
    EXPECT_EQ(info.SigningTime, 45400.25);
    // Unlike SubjectString, this derived text is emptied by Clear.
    EXPECT_TRUE(info.SubjectOIDString().isEmpty());
}

} // namespace
