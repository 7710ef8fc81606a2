// Verification of detached signatures: OpenSSL over a PKI made at test time (chain, the
// store's and a folder's revocation lists), and the crypto service's verdict.
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "signature/PersonalCertStore.h"
#include "signature/Wcrypt2Errors.h"
#include "signature/dvnCryptoIMPL.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/CryptoTestSupport.h"
#include "tests/signature/PkiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <functional>

using namespace sigtest;

namespace {

// In the expected texts below the break comes before each line, not after it, so a description
// made by the local check begins with an empty line.
const QString KCRLF = QStringLiteral("\r\n");
const QByteArray KText = "Заявка на покупку: лот 7";
// The frozen present, two weeks after KSigned. The gap matters: some dates in the cases fall
// between the two and show which of them a rule is measured against.
const QDateTime KNow = Utc(2026, 6, 15, 12);
const QDateTime KSigned = Utc(2026, 6, 1, 10);

// Both bits are expected together, as 0x01000040, whenever a needed revocation list is absent or
// out of date.
constexpr uint32_t KRevocationUnknown = 0x40 | 0x01000000;

// Turns the outcome of a call into one comparable number: the error code, 0 if nothing was thrown,
// or 1 for any other exception. A wrong exception type therefore shows up as a failed comparison
// and does not end the test.
uint32_t CryptoCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ECryptoError& e) {
        return e.ErrorCode;
    } catch (...) {
        return 1;
    }
    return 0;
}

// Each test gets a fresh PKI and signer, while the token world and its folders are shared by the
// whole process. A test therefore puts the trusted root, CA certificate and lists it needs into
// the store itself, then signs and calls Check. Described receives the signer's certificate
// details from the last Check.
class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World = &StandardWorld();
        ASSERT_TRUE(World->Ready) << World->Failure.toStdString();
        // The store folders outlive a single test, so roots and lists left by an earlier one would
        // change the result of this one. Both are emptied before anything is written.
        QDir(TPersonalCertStore::RootFolder()).removeRecursively();
        QDir(TPersonalCertStore::CAFolder()).removeRecursively();
        Signer.setObjectName(QStringLiteral("ssvCheck"));
        Signer.CryptoPort = NoService.Port();
        TClock::SetForTest(KNow);
    }
    // The clock override is global to the process, so it must be undone or later tests would go on
    // living in June 2026.
    void TearDown() override { TClock::Reset(); }

    // A failed ASSERT inside such a helper returns from the helper only; the test is marked as
    // failed but carries on.
    void TrustRoot() { ASSERT_TRUE(WriteFile(TPersonalCertStore::RootFolder() + "/root.cer", Pki.Root)); }
    void StoreCA() { ASSERT_TRUE(WriteFile(TPersonalCertStore::CAFolder() + "/ca.cer", Pem(Pki.CA))); }
    // Current lists of both authorities in the CA folder.
    void StoreLists(const QList<TRevokedEntry>& leafRevoked = {}, bool rootList = true,
                    const QDateTime& caNextUpdate = Utc(2026, 7, 1))
    {
        // The CA's list decides about the leaf and the root's list about the CA certificate, so a
        // complete check needs both. The rootList flag leaves the second one out.
        ASSERT_TRUE(WriteFile(TPersonalCertStore::CAFolder() + "/ca.crl",
                              MakeCrl(Pki.CAKey.get(), Pki.CAName, Utc(2026, 6, 10), caNextUpdate, leafRevoked)));
        if (rootList) {
            ASSERT_TRUE(WriteFile(TPersonalCertStore::CAFolder() + "/root.crl",
                                  MakeCrl(Pki.RootKey.get(), Pki.RootName, Utc(2026, 6, 10), Utc(2026, 7, 1))));
        }
    }
    QByteArray Sign(const QDateTime& at = KSigned, const QByteArray& text = KText)
    {
        TSignOptions options;
        options.SigningTime = at;
        // The intermediate travels inside the message, so tests that use Sign can build the chain
        // without calling StoreCA.
        options.Certificates = {Pki.CA};
        return SignDetached(text, Pki.Leaf, Pki.LeafKey.get(), options);
    }
    TEDInfo Check(const QByteArray& signature, const QByteArray& text = KText)
    {
        TEDInfo info;
        Signer.Verify(text, signature, info, &Described, 0);
        return info;
    }

    TStandardWorld* World = nullptr;
    vgtest::TRefusingPort NoService;
    TSimpleSignVerify Signer;
    TPki Pki;
    TCertInfo Described;
};

TEST_F(VerifyTest, ValidChainWithCurrentListsOfTheStore)
{
    TrustRoot();
    StoreCA();
    StoreLists();
    TSignOptions options;
    options.SigningTime = KSigned; // the intermediate from the CA folder, not the message
    // Signed directly and not through Sign(), which would put the intermediate into the message
    // and hide whether the CA folder is read.
    const TEDInfo info = Check(SignDetached(KText, Pki.Leaf, Pki.LeafKey.get(), options));
    EXPECT_TRUE(info.Valid);
    EXPECT_TRUE(info.SignValid);
    EXPECT_TRUE(info.CertValid);
    EXPECT_EQ(info.CertTrustStatusErrorDescription, QString());
    EXPECT_EQ(info.CertTrustStatusInfoDescription, KCRLF + CertTrustInfoDescription(0x100));
    EXPECT_EQ(info.SignatureValue, QString());
    EXPECT_EQ(Described.ProviderType, 421u);
    // The serial is shown as hexadecimal digits: this is the leaf that the revocation entries
    // below name by the octet "\x42".
    EXPECT_EQ(Described.SerialNumber, "42");
    // The time is a day number plus a fraction of a day. It has to match 10:00 as signed in UTC,
    // with no shift to the local zone.
    EXPECT_DOUBLE_EQ(Described.SigningTime, EncodeDate(2026, 6, 1) + EncodeTime(10, 0, 0));
}

TEST_F(VerifyTest, ChainFaultsOfTheStoreSetTheirBits)
{
    struct TCase {
        const char* Name;
        QString LeafUntil;
        QDateTime SignedAt; // invalid: no signing time
        bool RootTrusted, RootInMessage, Lists, RootList;
        QDateTime CaNextUpdate;
        QList<TRevokedEntry> Revoked;
        uint32_t Bits; // 0: valid
    };
    // Expiry and revocation are measured at the signing time. A leaf that ended on 1 March fails
    // when signed on 1 April and passes when signed on 1 February, although now is 15 June;
    // without a signing time, now is used and it fails. Likewise a revocation of 1 May precedes
    // the signature of 1 June and counts, while one of 10 June does not. The lists themselves must
    // be current now: one that ran out on 14 June is stale even though the signature is older.
    const TCase cases[] = {
        {"expired at signing", "20260301000000Z", Utc(2026, 4, 1), true, false, true, true, Utc(2026, 7, 1), {}, 0x1},
        {"expired now, valid at signing", "20260301000000Z", Utc(2026, 2, 1), true, false, true, true, Utc(2026, 7, 1),
         {}, 0},
        {"no signing time: checked now", "20260301000000Z", QDateTime(), true, false, true, true, Utc(2026, 7, 1), {}, 0x1},
        {"root in the message, untrusted", "20271231000000Z", KSigned, false, true, true, true, Utc(2026, 7, 1), {}, 0x20},
        {"root nowhere: the authority's lists unknown too", "20271231000000Z", KSigned, false, false, true, true,
         Utc(2026, 7, 1), {}, 0x10000 | KRevocationUnknown},
        {"no list", "20271231000000Z", KSigned, true, false, false, false, Utc(2026, 7, 1), {}, KRevocationUnknown},
        {"stale list", "20271231000000Z", KSigned, true, false, true, true, Utc(2026, 6, 14), {}, KRevocationUnknown},
        {"no root list", "20271231000000Z", KSigned, true, false, true, false, Utc(2026, 7, 1), {}, KRevocationUnknown},
        {"revoked before signing", "20271231000000Z", KSigned, true, false, true, true, Utc(2026, 7, 1),
         {{"\x42", Utc(2026, 5, 1), 1}}, 0x4},
        {"revoked after signing", "20271231000000Z", KSigned, true, false, true, true, Utc(2026, 7, 1),
         {{"\x42", Utc(2026, 6, 10), 1}}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Running SetUp again empties the store folders between cases. The new Pki has to come
        // before TrustRoot and StoreLists, because both write what the current Pki holds.
        SetUp();
        Pki = TPki("20260101000000Z", c.LeafUntil);
        if (c.RootTrusted) {
            TrustRoot();
        }
        if (c.Lists) {
            StoreLists(c.Revoked, c.RootList, c.CaNextUpdate);
        }
        TSignOptions options;
        options.SigningTime = c.SignedAt;
        // The CA certificate is in the message in every case, so only the root and the lists vary.
        options.Certificates = {Pki.CA};
        if (c.RootInMessage)
            options.Certificates.append(Pki.Root);
        const TEDInfo info = Check(SignDetached(KText, Pki.Leaf, Pki.LeafKey.get(), options));
        // A fault of the certificate leaves the signature itself valid; only CertValid and the
        // overall verdict fall.
        EXPECT_TRUE(info.SignValid);
        EXPECT_EQ(info.CertValid, c.Bits == 0);
        EXPECT_EQ(info.Valid, c.Bits == 0);
        if (c.Bits != 0) {
            EXPECT_EQ(info.CertTrustStatusErrorDescription, CertTrustErrorDescription(c.Bits));
            EXPECT_EQ(info.CertTrustStatusInfoDescription, QString());
        }
        if (!c.SignedAt.isValid()) {
            // Described is reused from case to case, so the 0 also proves that the signing time of
            // the case before was overwritten.
            EXPECT_EQ(Described.SigningTime, 0);
        }
    }
}

TEST_F(VerifyTest, LocalMachineTrustsOnlyTheSystemStore)
{
    TrustRoot();
    StoreLists();
    // The root is in the personal store, yet with this engine it does not count. The outcome
    // carries the same bits as the case above where the root is nowhere, so it relies on the
    // machine's own store not holding the test root.
    Signer.ChainEngine = ceLocalMachine;
    const TEDInfo info = Check(Sign());
    EXPECT_FALSE(info.CertValid);
    EXPECT_TRUE(CertTrustErrorDescription(0x10000 | KRevocationUnknown) == info.CertTrustStatusErrorDescription)
        << info.CertTrustStatusErrorDescription.toStdString();
}

TEST_F(VerifyTest, BadMessagesRaiseTheirCodes)
{
    TrustRoot();
    TSignOptions noCert;
    noCert.SigningTime = KSigned;
    noCert.WithSignerCertificate = false;
    TSignOptions broken;
    broken.SigningTime = KSigned;
    broken.BreakSignature = true;
    TEDInfo info;
    // Sign() sets a signing time, which is a signed attribute. The text is then compared through
    // its digest, and another text gives the digest code 0x80091007, not the bad-signature code
    // 0x80090006 that the broken signature gives next.
    EXPECT_EQ(CryptoCode([&] { Signer.Verify("другой текст", Sign(), info, nullptr, 0); }), 0x80091007u);
    EXPECT_FALSE(info.SignValid);
    EXPECT_EQ(CryptoCode([&] {
                  Signer.Verify(KText, SignDetached(KText, Pki.Leaf, Pki.LeafKey.get(), broken), info, nullptr, 0);
              }),
              0x80090006u);
    EXPECT_EQ(CryptoCode([&] {
                  Signer.Verify(KText, SignDetached(KText, Pki.Leaf, Pki.LeafKey.get(), noCert), info, nullptr, 0);
              }),
              0x8009100Eu);
    EXPECT_EQ(CryptoCode([&] { Signer.Verify(KText, "not a message at all", info, nullptr, 0); }), 0x8009200Du);
    // A digest nobody knows: SHA-256's OID with its last arc changed.
    QByteArray unknownDigest = Sign();
    const QByteArray sha256("\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01", 11);
    // Makes sure the replacement below has something to replace; otherwise an intact message would
    // be verified. Both byte strings are 11 long, so the lengths in the surrounding DER stay
    // right.
    ASSERT_TRUE(unknownDigest.contains(sha256));
    unknownDigest.replace(sha256, QByteArray("\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x7F", 11));
    EXPECT_EQ(CryptoCode([&] { Signer.Verify(KText, unknownDigest, info, nullptr, 0); }), 0x80091002u);
    EXPECT_EQ(CryptoCode([&] { Signer.Verify(KText, QByteArray(), info, nullptr, 0); }), 0x8009200Du);
    // A well-formed message that carries certificates but no signer is reported by text, while
    // bytes that do not parse, and an empty signature, give 0x8009200D.
    EXPECT_EQ(RaisedText([&] { Signer.Verify(KText, CertificatesOnly({Pki.Leaf}), info, nullptr, 0); }),
              "Нет ни одного подписчика");

    // Without signed attributes the signature covers the text itself.
    TSignOptions bare;
    EXPECT_EQ(CryptoCode([&] {
                  Signer.Verify("другой текст", SignDetached(KText, Pki.Leaf, Pki.LeafKey.get(), bare), info, nullptr, 0);
              }),
              0x80090006u);

    // The missing directory is reported even though the signature is junk, so this setting is
    // checked before the message is parsed.
    Signer.SiteCRL = scFile;
    EXPECT_EQ(RaisedText([&] { Signer.Verify(KText, "not a message", info, nullptr, 0); }),
              "ssvCheck: Не задано свойство DirectoryCRL ");
}

// Here the signer is checked against the lists in a folder of the test's own, and nothing is put
// into the CA folder. Unlike with the store's lists, the absence of a list is no fault in this
// mode.
class VerifyFileListsTest : public VerifyTest {
protected:
    void SetUp() override
    {
        // The base SetUp empties the root folder, so the root may be trusted only after it has
        // run.
        VerifyTest::SetUp();
        TrustRoot();
        Signer.SiteCRL = scFile;
        Signer.DirectoryCRL = Lists.path();
    }
    QByteArray LeafList(const QDateTime& revokedAt, const QDateTime& nextUpdate = Utc(2026, 7, 1), int reason = 1)
    {
        return MakeCrl(Pki.CAKey.get(), Pki.CAName, Utc(2026, 6, 10), nextUpdate, {{"\x42", revokedAt, reason}});
    }
    QString Revoked(int reason, const QString& when) const
    {
        // One block of the expected text for one list: the reason, then the time in UTC. The hour
        // has no leading zero, so five past eight is written 8:05:00.
        return KCRLF + CRLReasonDescription(reason) + KCRLF + "Время : " + when + " (UTC)";
    }
    QTemporaryDir Lists;
};

TEST_F(VerifyFileListsTest, ListsThatDoNotNameTheSignerLeaveItValid)
{
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
    } cases[] = {
        {"no list", [] {}},
        {"stale list", [&] { WriteFile(Lists.filePath("a.crl"), LeafList(Utc(2026, 6, 10), Utc(2026, 6, 14))); }},
        {"revoked after now", [&] { WriteFile(Lists.filePath("a.crl"), LeafList(Utc(2026, 7, 1))); }},
        {"foreign list",
         [&] {
             // The list names the leaf's serial, 42, but comes from the root and not from the
             // leaf's issuer. A serial is unique only within one issuer, so the entry must not
             // match.
             WriteFile(Lists.filePath("a.crl"), MakeCrl(Pki.RootKey.get(), Pki.RootName, Utc(2026, 6, 10),
                                                        Utc(2026, 7, 1), {{"\x42", Utc(2026, 6, 10), 1}}));
         }},
        {"not a list", [&] { WriteFile(Lists.filePath("a.crl"), "junk"); }},
        {"list under another pattern", [&] { WriteFile(Lists.filePath("a.crl.bak"), LeafList(Utc(2026, 6, 10))); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Most cases write to the same a.crl, but the last one uses another name, and the junk
        // file of the case before would otherwise still be there.
        for (const QString& name : QDir(Lists.path()).entryList(QDir::Files))
            QFile::remove(Lists.filePath(name));
        c.Prepare();
        const TEDInfo info = Check(Sign());
        EXPECT_TRUE(info.Valid);
        EXPECT_EQ(info.CertTrustStatusInfoDescription, KCRLF + CertTrustInfoDescription(0x100));
    }
}

TEST_F(VerifyFileListsTest, EveryCurrentListNamingTheSignerAddsItsText)
{
    // The upper-case extension is matched too. This file is written before a.crl but expected
    // after it, which shows that names and not creation times set the order.
    WriteFile(Lists.filePath("b.CRL"), LeafList(Utc(2026, 6, 10, 8, 5), Utc(2026, 7, 1), 4));
    // A folder whose own name matches the list pattern: it has to be entered, not read as a file.
    // The reason -1 given to the list inside it is expected to read like reason 0.
    QDir(Lists.path()).mkpath("sub.crl");
    WriteFile(Lists.filePath("sub.crl/x.crl"), LeafList(Utc(2026, 6, 10, 8, 5), Utc(2026, 7, 1), -1));
    // A link back into the folder is not followed; a.crl follows b.CRL in name order.
    ASSERT_TRUE(QFile::link(Lists.filePath("sub.crl"), Lists.filePath("sub.crl/loop.crl")));
    WriteFile(Lists.filePath("a.crl"), LeafList(Utc(2026, 6, 11, 23, 59), Utc(2026, 7, 1), 1));
    const TEDInfo info = Check(Sign());
    EXPECT_TRUE(info.SignValid);
    EXPECT_FALSE(info.CertValid);
    EXPECT_FALSE(info.Valid);
    EXPECT_EQ(info.CertTrustStatusErrorDescription, QString());
    // All three matching lists add their text; the search does not stop at the first hit. They
    // revoke on 10 and 11 June, after the signature of 1 June, and still count, because this mode
    // compares with the present and not with the signing time.
    EXPECT_EQ(info.CertTrustStatusInfoDescription, KCRLF + CertTrustInfoDescription(0x100) +
                                                       Revoked(1, "11.06.2026 23:59:00") +
                                                       Revoked(4, "10.06.2026 8:05:00") +
                                                       Revoked(0, "10.06.2026 8:05:00"));
}

TEST_F(VerifyFileListsTest, ListTimesAreComparedInUtcWhateverTheZone)
{
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "UTC-3"); // three hours east
    // The C library picks up a changed TZ reliably only after tzset, both here and when the old
    // zone is put back.
    tzset();
    // The list runs out an hour after now (UTC); the local wall clock is already past it.
    WriteFile(Lists.filePath("a.crl"), LeafList(Utc(2026, 6, 15, 11), Utc(2026, 6, 15, 13)));
    const TEDInfo info = Check(Sign());
    // The zone is restored before the expectations, so it does not leak into later tests whatever
    // they find. An empty old value is treated as not set.
    if (oldZone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
    EXPECT_FALSE(info.CertValid);
    EXPECT_THAT(info.CertTrustStatusInfoDescription.toStdString(),
                testing::EndsWith(Revoked(1, "15.06.2026 11:00:00").toStdString()));
}

TEST_F(VerifyTest, CryptoServiceVerdictWithTheCertificatesTextFirst)
{
    fakecs::TFakeCryptoService service;
    ASSERT_GT(service.Start(0), 0);
    // Replaces the port given in SetUp, so that this test's signer reaches the fake service.
    Signer.CryptoPort = service.Port();
    QByteArray signature;
    QString error;
    TCertificateInfo signer;
    ASSERT_TRUE(CSSignStream(service.Identities().first().Id, "1234", KText, 0, signature, signer, error, "127.0.0.1",
                             service.Port(), 10, 10))
        << error.toStdString();

    TEDInfo info;
    // The provider type 99999 sends the check to the service instead of the local chain code. The
    // text expected below has no leading line break, unlike the local one.
    Signer.Verify(KText, signature, info, &Described, 99999, 0);
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.CertTrustStatusInfoDescription, "Сертификат или цепочка сертификатов имеет предпочитаемого издателя");
    EXPECT_EQ(Described.ProviderType, 99999u);
    EXPECT_GT(Described.SigningTime, 0);

    // The service finds both faulty: the certificate's text is the one kept.
    uint8_t code = 0;
    // The service's own last answer is taken and edited, so everything but the verdict on the
    // certificate stays as it really sends it.
    QByteArray answer = service.Answer(service.Requests().last(), code);
    answer.replace("<CertificateValid>yes</CertificateValid>", "<CertificateValid>no</CertificateValid>");
    // An empty element can be written in two ways, as a pair of tags or as one closed tag. One
    // replacement handles each form, and the one that finds nothing changes nothing.
    answer.replace("<CertificateValidDescription></CertificateValidDescription>",
                   "<CertificateValidDescription>Сертификат отозван</CertificateValidDescription>");
    answer.replace("<CertificateValidDescription/>", "<CertificateValidDescription>Сертификат отозван</CertificateValidDescription>");
    service.ScriptNext(fakecs::TReplyScript::Document(answer));
    Signer.Verify(KText, signature, info, nullptr, 99999, 0);
    // Only the certificate was turned to "no", so the signature stays valid while the overall
    // verdict falls.
    EXPECT_TRUE(info.SignValid);
    EXPECT_FALSE(info.CertValid);
    EXPECT_FALSE(info.Valid);
    EXPECT_EQ(info.CertTrustStatusErrorDescription, "Сертификат отозван");
    EXPECT_EQ(info.CertTrustStatusInfoDescription, QString());

    TEDInfo bad;
    // The same kind of junk that gives a numeric code in the local check is reported here by text.
    EXPECT_EQ(RaisedText([&] { Signer.Verify(KText, "not a message", bad, nullptr, 99999, 0); }),
              "Подпись не распознана");
    service.Stop();
}

} // namespace
