// Signing by a container on real SoftHSM2 tokens (RSA and EC P-256 key pairs, certificates
// of a test CA) and on the fake crypto service; the batches; the stream helpers.
//
// A token world counts only before the process first lists its tokens, and the standard
// world is another: each token test runs in a fresh child process (a death test) that makes
// its own world and reports its failures on stderr.
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "signature/Pkcs11Tokens.h"
#include "signature/Wcrypt2Errors.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/CryptoTestSupport.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QDir>
#include <QProcess>

#include <openssl/cms.h>
#include <openssl/ec.h>
#include <openssl/pem.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <functional>

using namespace sigtest;

namespace {

// These are compared with ECryptoError::ErrorCode, through CodeOf or a table row. None of them is
// 0 or 1, the two values CodeOf keeps for "nothing raised" and "some other exception".
constexpr uint32_t KWrongPin = 0x8010006B, KPinBlocked = 0x8010006C, KNteFail = 0x80090020;
constexpr uint32_t KBadKeyset = 0x80090016, KBadAlgid = 0x80090008, KBadData = 0x80090005, KNotFound = 0x80092004;
const QString KEmpty = QStringLiteral("Нельзя подписывать пустые файлы");

// Member order matters: the keys are generated by the initialisers before the constructor body
// runs, and the body then issues certificates from them. Folders comes first, so it is destroyed
// after everything declared below it. Ready turns true only when both the token and the EC import
// succeeded; otherwise Failure holds the reason.
struct TSigningWorld {
    TTokenWorld Folders;
    TKey Ca = NewKey();
    TKey Rsa = NewKey();
    TKey Ec = NewEcKey();
    // This key signs one certificate and is never stored on the token. The pair under that
    // certificate, EdSigned, comes from NewKey like the RSA one, so only the certificate's own
    // signature is Ed25519.
    TKey EdCa{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free};
    TKey EdSigned = NewKey();
    QByteArray CaCert, RsaCert, EcCert, EdSignedCert;
    QString Failure;
    bool Ready = false;

    TSigningWorld()
    {
        // The issuer name is the same for both authorities, so it does not tell which key signed.
        // Only the certificates signed with Ca chain to CaCert, the one OpenSslVerify trusts.
        auto issued = [](const QString& cn, const char* serial, EVP_PKEY* key, EVP_PKEY* ca) {
            TCertTemplate t;
            t.Subject = {{"CN", cn}, {"O", "ООО Лесоруб"}};
            t.Issuer = {{"CN", "Тестовый УЦ"}};
            t.Serial = QByteArray(serial);
            t.Extensions = {{"2.5.29.15", KeyUsageDer()}};
            return MakeCertificate(t, key, ca);
        };
        CaCert = MakeCertificate(AuthorityTemplate({{"CN", "Тестовый УЦ"}}), Ca.get());
        // The serial is also used as the key id on the token: "\x21" here, in CreateToken, and as
        // id=%21 in the FQCN that a later test edits. The EC pair follows the same pattern with
        // "\x22" and --id 22.
        RsaCert = issued("Иванов Иван", "\x21", Rsa.get(), Ca.get());
        EcCert = issued("Петров Пётр", "\x22", Ec.get(), Ca.get());
        EdSignedCert = issued("Сидоров Сидор", "\x23", EdSigned.get(), EdCa.get());
        Folders.UseEmptyTokenFolder("signing-tokens");
        // The && skips the import when the token could not be created, so the Failure text of the
        // first step is not overwritten by a second one.
        Ready = Folders.CreateToken("Подписи", {{"rsa", "\x21", Rsa, RsaCert}, {"ed", "\x23", EdSigned, EdSignedCert}},
                                    Failure) &&
                ImportEc();
    }

    // libp11 stores RSA keys only: the EC pair goes in with the token's own tool.
    bool ImportEc()
    {
        const QString pem = Folders.Root() + "/ec.pem";
        const bool written = WriteFile(pem, PrivateKeyPem(Ec.get()));
        QProcess tool;
        tool.start("softhsm2-util", {"--import", pem, "--token", "Подписи", "--label", "ec", "--id", "22", "--pin",
                                     UserPin});
        // waitForFinished also returns false when the tool could not be started. It is tested
        // before exitCode, which would still be 0 for a process that never ran.
        if (!written || !tool.waitForFinished(30000) || tool.exitCode() != 0) {
            Failure = "softhsm2-util --import: " + QString::fromUtf8(tool.readAllStandardError());
            return false;
        }
        return true;
    }
};

// Runs body in this (child) process with a signing world; prints each failure and exits.
[[noreturn]] void InSigningWorld(const std::function<void(TSigningWorld&, QStringList&)>& body)
{
    // Declared outside the inner scope because the list is printed after the world is gone.
    QStringList failures;
    {
        // The scope ends the world before _exit below, which runs no destructors; without it the
        // destructor of Folders would never run.
        TSigningWorld world;
        if (!world.Ready)
            failures << world.Failure;
        else
            body(world, failures);
    }
    for (const QString& f : failures)
        fprintf(stderr, "%s\n", f.toUtf8().constData());
    // The first of these texts is what EXPECT_EXIT searches for on stderr. Both it and exit code 0
    // are required, so a child that dies early cannot pass.
    fprintf(stderr, failures.isEmpty() ? "signing world ok\n" : "signing world failed\n");
    // _exit ends the child without static destructors or atexit handlers. Nothing printed is lost,
    // since stderr is unbuffered.
    _exit(failures.isEmpty() ? 0 : 1);
}

// Collects the failure and goes on, so a null pointer still needs its own test afterwards. The
// list is used because an EXPECT in the child process would not be counted by the parent. The text
// is substituted last, so a percent sign in it, as in id=%7F, is not taken for a place marker.
#define CHECK(f, cond, what)                                                                   \
    do {                                                                                       \
        if (!(cond))                                                                           \
            (f) << QStringLiteral("line %1: %2").arg(__LINE__).arg(QString(what));             \
    } while (0)

// The threadsafe style starts the test binary anew for the child instead of continuing from a
// fork, so no token list of an earlier test is inherited. The macro is variadic because commas
// inside the lambda's braces would otherwise split it into several arguments; the call's
// parentheses join them into one again.
#define SIGNING_WORLD_TEST(...)                                                                \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                            \
    EXPECT_EXIT(InSigningWorld(__VA_ARGS__), ::testing::ExitedWithCode(0), "signing world ok")

// The token's containers, by key label, with the EC pair's certificate put in (the tool
// stored it without one).
QMap<QString, TContainerInfoPtr> Containers(TSigningWorld& world, TSimpleSignVerify& signer)
{
    TContainerList list;
    signer.GetContainerList(list, coListAll);
    QMap<QString, TContainerInfoPtr> byKey;
    // The key is what follows the last backslash of the list text, so a text ending in \rsa is
    // filed under "rsa". Two entries with the same label would leave the later one.
    for (const TContainerListEntry& e : list)
        byKey[e.Text.section('\\', -1)] = e.Object;
    // The contains test comes first because operator[] would insert a null entry for a missing
    // key, and the call would then go through it.
    if (byKey.contains("ec"))
        byKey["ec"]->LoadCertAsCertCont(world.EcCert);
    return byKey;
}

// The error code of what call raised, 0 for none (and another exception's text in other).
uint32_t CodeOf(const std::function<void()>& call, QString* other = nullptr)
{
    try {
        call();
    } catch (const ECryptoError& e) {
        return e.ErrorCode;
    } catch (const Exception& e) {
        if (other)
            *other = e.Message();
        // A plain exception has no code. The 1 differs from success and from each expected code,
        // so a comparison with either fails, and the text in other says why.
        return 1;
    }
    return 0;
}

// The defaults describe bytes that did not parse: FactsOf returns them untouched in that case.
// SigningTime also stays empty when the attribute is absent or is not a readable time.
struct TCmsFacts {
    bool Parsed = false;
    QString Digest;
    int SignedAttributes = 0;
    bool ContentType = false, MessageDigest = false;
    QString SigningTime; // "YYYY-MM-DD hh:mm:ss" of the attribute
    int Certificates = 0;
};

TCmsFacts FactsOf(const QByteArray& der)
{
    TCmsFacts facts;
    // d2i_CMS_ContentInfo moves the pointer it is given past the data it read, so it gets a local
    // copy of the address.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
    if (!cms)
        return facts;
    facts.Parsed = true;
    // get1 hands over a stack with its own references, which must be freed here. The get0 results
    // below belong to cms and are valid only until it is freed at the end.
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    facts.Certificates = certs ? sk_X509_num(certs) : 0;
    sk_X509_pop_free(certs, X509_free);
    // Only the first signer is read, which is enough for signatures made with one key.
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
    X509_ALGOR* digest = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digest, nullptr);
    const ASN1_OBJECT* oid = nullptr;
    X509_ALGOR_get0(&oid, nullptr, nullptr, digest);
    facts.Digest = QString::fromLatin1(OBJ_nid2sn(OBJ_obj2nid(oid)));
    facts.SignedAttributes = CMS_signed_get_attr_count(si);
    facts.ContentType = CMS_signed_get_attr_by_NID(si, NID_pkcs9_contentType, -1) >= 0;
    facts.MessageDigest = CMS_signed_get_attr_by_NID(si, NID_pkcs9_messageDigest, -1) >= 0;
    // The search starts after index -1, that is, at the first attribute, and gives a negative
    // number when there is none.
    const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
    if (X509_ATTRIBUTE* a = at >= 0 ? CMS_signed_get_attr(si, at) : nullptr)
        if (ASN1_TYPE* t = X509_ATTRIBUTE_get0_type(a, 0)) {
            struct tm tm {};
            // The attribute holds a UTCTime or, for years outside 1950 to 2049, a GeneralizedTime.
            // Both are ASN.1 strings that carry their own type, so the one union member serves for
            // both. In struct tm the year counts from 1900 and the month from 0: July 2026 is 126
            // and 6.
            if (ASN1_TIME_to_tm(t->value.utctime, &tm) == 1)
                facts.SigningTime = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                                                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        }
    CMS_ContentInfo_free(cms);
    return facts;
}

// openssl's own verdict on a detached signature over content, trusting the CA.
QString OpenSslVerify(const TSigningWorld& world, const QByteArray& signature, const QByteArray& content)
{
    // Each call overwrites the same files in the world's folder, so calls must follow one another.
    // An empty result means the signature verified; any other text is the reason it did not.
    const QString dir = world.Folders.Root();
    WriteFile(dir + "/sig.der", signature);
    WriteFile(dir + "/content.bin", content);
    WriteFile(dir + "/ca.pem", Pem(world.CaCert));
    QProcess openssl;
    // -binary keeps openssl from converting line ends before it hashes the content. -purpose any
    // lifts the demand for a mail-signing certificate, and -out keeps the verified content off
    // standard output.
    openssl.start("openssl", {"cms", "-verify", "-binary", "-inform", "DER", "-in", dir + "/sig.der", "-content",
                              dir + "/content.bin", "-CAfile", dir + "/ca.pem", "-purpose", "any", "-out",
                              dir + "/out.bin"});
    if (!openssl.waitForFinished(30000))
        return "openssl did not finish";
    return openssl.exitCode() == 0 ? QString() : QString::fromUtf8(openssl.readAllStandardError());
}

TEST(SignByContTokenTest, RsaAndEcKeysMakeADetachedCmsThatOpenSslVerifies)
{
    SIGNING_WORLD_TEST([](TSigningWorld& world, QStringList& f) {
        // The time goes in as its wall-clock digits, whatever the zone.
        setenv("TZ", "Asia/Tokyo", 1);
        // setenv alone does not reach the C library's time functions; tzset makes them take the
        // new zone. Tokyo is nine hours ahead of UTC, so a conversion would show at once: 12:34:56
        // would come out as 03:34:56.
        tzset();
        vgtest::TRefusingPort noService;
        TSimpleSignVerify signer;
        signer.CryptoPort = noService.Port();
        const auto containers = Containers(world, signer);
        const QByteArray text = AnsiBytes(QStringLiteral("Временный ключ 0123"));
        for (const QString key : {"rsa", "ec"}) {
            const TContainerInfoPtr c = containers.value(key);
            CHECK(f, c, key + " not listed");
            // CHECK has only noted the failure, and the signing below dereferences the pointer.
            if (!c)
                continue;
            QByteArray signature;
            TCertInfo info;
            // Preset so that the check of ProviderType further down does not rest on the default
            // of a fresh TCertInfo.
            info.ProviderType = 5;
            QString other;
            const uint32_t code = CodeOf(
                [&] {
                    signer.SignByCont(c.get(), UserPin, text, signature, &info, EncodeDateTime(2026, 7, 1, 12, 34, 56));
                },
                &other);
            CHECK(f, code == 0, QStringLiteral("%1 failed: %2 %3").arg(key).arg(code, 0, 16).arg(other));
            const QString verdict = OpenSslVerify(world, signature, text);
            CHECK(f, verdict.isEmpty(), key + ": " + verdict);
            const TCmsFacts facts = FactsOf(signature);
            CHECK(f, facts.Parsed, key);
            CHECK(f, facts.Digest == "SHA256", key + " digest " + facts.Digest);
            // The three are the content type, the message digest and the signing time, each
            // checked on its own. The exact count also rejects an additional attribute.
            CHECK(f, facts.SignedAttributes == 3, key + QStringLiteral(" attributes %1").arg(facts.SignedAttributes));
            CHECK(f, facts.ContentType && facts.MessageDigest, key);
            CHECK(f, facts.SigningTime == "2026-07-01 12:34:56", key + " time " + facts.SigningTime);
            CHECK(f, facts.Certificates == 1, key);
            // The counter-check for the verdict above: with one byte appended to the content, the
            // same signature must no longer verify.
            CHECK(f, OpenSslVerify(world, signature, text + "x") != QString(), key + ": a changed text verifies");
            CHECK(f, info.ProviderType == ProviderTypePkcs11Token, key);
            CHECK(f, info.CertName.startsWith(key == "rsa" ? "Иванов Иван" : "Петров Пётр"), info.CertName);
            CHECK(f, info.CertRawData() == (key == "rsa" ? world.RsaCert : world.EcCert), key);
        }

        // 0: the local clock's digits; no description asked for, none touched.
        TClockOverride clock(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6)));
        QByteArray signature;
        CHECK(f, CodeOf([&] { signer.SignByCont(containers.value("rsa").get(), UserPin, text, signature, nullptr, 0); }) == 0,
              "time 0");
        CHECK(f, FactsOf(signature).SigningTime == "2025-02-03 04:05:06", FactsOf(signature).SigningTime);
        // The years outside 1950 to 2049 travel as GeneralizedTime, the digits still as given.
        const struct {
            // 1949 and 2050 are the nearest years outside the two-digit range of UTCTime on either
            // side; 1601 and 9999 are the far ends. Seconds are included so that a shift at a year
            // boundary would show.
            TDateTime Time;
            const char* Digits;
        } edges[] = {{EncodeDateTime(1601, 1, 1, 0, 0, 0), "1601-01-01 00:00:00"},
                     {EncodeDateTime(1949, 12, 31, 23, 59, 59), "1949-12-31 23:59:59"},
                     {EncodeDateTime(2050, 1, 1, 0, 0, 1), "2050-01-01 00:00:01"},
                     {EncodeDateTime(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59"}};
        for (const auto& edge : edges) {
            CHECK(f, CodeOf([&] {
                      signer.SignByCont(containers.value("ec").get(), UserPin, text, signature, nullptr, edge.Time);
                  }) == 0,
                  edge.Digits);
            CHECK(f, FactsOf(signature).SigningTime == edge.Digits, FactsOf(signature).SigningTime);
        }
        // Outside the years the system time type holds.
        CHECK(f, CodeOf([&] {
                  signer.SignByCont(containers.value("rsa").get(), UserPin, text, signature, nullptr,
                                    EncodeDate(1600, 12, 31));
              }) == KBadData,
              "year 1600");
    });
}

TEST(SignByContTokenTest, TheRightPinThenAWrongOneAndTheRefusals)
{
    SIGNING_WORLD_TEST([](TSigningWorld& world, QStringList& f) {
        vgtest::TRefusingPort noService;
        TSimpleSignVerify signer;
        signer.CryptoPort = noService.Port();
        auto containers = Containers(world, signer);
        const TContainerInfo* rsa = containers.value("rsa").get();
        CHECK(f, rsa && rsa->IsPasswordSet, "rsa asks for its PIN");
        // Returning leaves only the lambda; InSigningWorld still prints the failure and ends the
        // child.
        if (!rsa)
            return;
        QByteArray signature;
        auto sign = [&](const TContainerInfo* c, const QString& pin) {
            // Emptied before each call, so a signature left from an earlier success cannot be
            // mistaken for the output of a refused one.
            signature.clear();
            return CodeOf([&] { signer.SignByCont(c, pin, "text", signature, nullptr, 0); });
        };
        CHECK(f, sign(rsa, UserPin) == 0, "right PIN");
        // The login of the first signing is gone: the module would take any PIN on it.
        CHECK(f, sign(rsa, "0000") == KWrongPin, "wrong PIN after the right one");
        CHECK(f, signature.isEmpty(), "no signature after a refusal");
        CHECK(f, sign(rsa, "") == KWrongPin, "empty PIN");
        // Two refusals in a row must not spoil the next login with the correct PIN.
        CHECK(f, sign(rsa, UserPin) == 0, "right PIN again");

        // Has the address of a real key but no certificate loaded, so the missing certificate is
        // the only thing to refuse.
        TContainerInfo noCertificate;
        noCertificate.FQCN = rsa->FQCN;
        noCertificate.ProviderType = rsa->ProviderType;
        CHECK(f, sign(&noCertificate, UserPin) == KNotFound, "no certificate");

        TContainerInfo unknown = *rsa;
        // replace changes its string in place, hence the copy of the const FQCN. Id 21 belongs to
        // the RSA pair and no pair was created with id 7F, so the URI stays well formed but finds
        // no key.
        unknown.FQCN = QString(rsa->FQCN).replace("id=%21", "id=%7F");
        CHECK(f, sign(&unknown, UserPin) == KBadKeyset, "unknown FQCN " + unknown.FQCN);
        unknown.FQCN = "Подписи\\rsa";
        CHECK(f, sign(&unknown, UserPin) == KBadKeyset, "FQCN that is no URI");

        const TContainerInfo* ed = containers.value("ed").get();
        // The digest is expected to follow from the certificate's signature algorithm. Ed25519 has
        // no separate digest, so the refusal comes although the key under the certificate could
        // sign.
        CHECK(f, ed && sign(ed, UserPin) == KBadAlgid, "a certificate signed by Ed25519 names no digest");
        // Without the Avest library a provider named so signs as any other token.
        TContainerInfo avest = *rsa;
        avest.ProviderName = "Avest CSP Bel";
        CHECK(f, sign(&avest, UserPin) == 0 && FactsOf(signature).Parsed, "an Avest-named token");
        // Nothing of it was left open: the RSA pair still signs.
        CHECK(f, sign(rsa, UserPin) == 0, "after the refusals");
    });
}

TEST(SignByContTokenTest, PinCodesMapToTheSmartCardErrors)
{
    // Only the three codes about a wrong or malformed PIN and the locked one have a mapping of
    // their own. The other rows, 0 included, show the fallback to the general failure.
    const struct {
        unsigned long Rv;
        uint32_t Code;
    } rows[] = {
        {0xA0, KWrongPin},   // CKR_PIN_INCORRECT
        {0xA1, KWrongPin},   // CKR_PIN_INVALID
        {0xA2, KWrongPin},   // CKR_PIN_LEN_RANGE
        {0xA4, KPinBlocked}, // CKR_PIN_LOCKED
        {0x0, KNteFail},     // nothing known
        {0x5, KNteFail},     // CKR_GENERAL_ERROR
        {0xE0, KNteFail},    // CKR_TOKEN_NOT_PRESENT
        {0x101, KNteFail},   // CKR_USER_NOT_LOGGED_IN
    };
    for (const auto& row : rows)
        EXPECT_EQ(CryptErrorOfCKR(row.Rv), row.Code) << std::hex << row.Rv;
    try {
        RaiseCryptoError(CryptErrorOfCKR(0xA4));
        // Reached only if RaiseCryptoError returns; without it the test would pass when nothing is
        // raised.
        ADD_FAILURE();
    } catch (const ECryptoError& e) {
        // ErrorMessage carries the symbolic name, while Message() gives the text for the user.
        EXPECT_EQ(e.ErrorMessage, "SCARD_W_CHV_BLOCKED");
        EXPECT_EQ(e.Message(), "Смарт-карта недоступна - использованы все попытки ввода PIN-кода.");
    }
}

// ---- the crypto service

class SignByContServiceTest : public vgtest::TCryptoServiceTest {
protected:
    void SetUp() override
    {
        // Signing lists the tokens once: the process's token world is made before that.
        StandardWorld();
        // The base set-up runs before Port() and Service are used below.
        TCryptoServiceTest::SetUp();
        Signer.CryptoPort = Port();
        Ivanov = Container(Service.Identities().at(0).Id);
    }

    static TContainerInfo Container(const QString& id)
    {
        TContainerInfo c;
        c.ProviderType = uint32_t(ProviderTypeCryptoService);
        c.ProviderName = "Contact";
        // For this provider the FQCN is the identity's id in the service; the first test checks
        // that it is sent as CertificateId.
        c.FQCN = id;
        return c;
    }

    TSimpleSignVerify Signer;
    TContainerInfo Ivanov;
};

TEST_F(SignByContServiceTest, TheSignatureIsTheServicesTextAsBytes)
{
    QByteArray signature;
    TCertInfo info;
    Signer.SignByCont(&Ivanov, "1234", "ключ", signature, &info, EncodeDateTime(2026, 1, 2, 3, 4, 5));
    const fakecs::TRecordedRequest sign = Service.Requests().last();
    EXPECT_EQ(sign.Children.value("CertificateId"), Ivanov.FQCN);
    // The parts are written without leading zeros: 2026-01-02 03:04:05 becomes 2026-1-2T3:4:5Z.
    // The digits are those passed in, in spite of the Z.
    EXPECT_EQ(sign.Children.value("SigningTime"), "2026-1-2T3:4:5Z");
    EXPECT_EQ(QByteArray::fromBase64(sign.Children.value("Content").toLatin1()), QByteArray("ключ"));
    // The service's Base64 text, not decoded: the sign-in encodes it once more.
    const QByteArray der = QByteArray::fromBase64(signature);
    // fromBase64 skips characters it does not know, so a successful decoding alone proves little.
    // Encoding back to the same bytes shows that the signature is plain Base64 without line breaks
    // or other additions.
    EXPECT_EQ(der.toBase64(), signature);
    EXPECT_TRUE(FactsOf(der).Parsed);
    EXPECT_EQ(info.ProviderType, uint32_t(ProviderTypeCryptoService));
    EXPECT_TRUE(info.CertName.startsWith("Иванов Иван")) << info.CertName.toStdString();

    // 0 is the local clock's time here too.
    {
        TClockOverride clock(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6)));
        Signer.SignByCont(&Ivanov, "1234", "ключ", signature, nullptr, 0);
        EXPECT_EQ(Service.Requests().last().Children.value("SigningTime"), "2025-2-3T4:5:6Z");
    }

    // The password is converted by the request writer; the service's refusal is raised as it came.
    try {
        Signer.SignByCont(&Ivanov, "пароль", "ключ", signature, nullptr, 0);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неверный пароль");
    }
    // The refused request is recorded too, so the password can be compared after the exception.
    EXPECT_EQ(Service.Requests().last().Children.value("Password"), "пароль");
}

TEST_F(SignByContServiceTest, AnEmptyTextReachesNoBackEnd)
{
    const int before = Service.Connections();
    QByteArray signature;
    // A stale value, to show that SignByIDCard clears its output before it refuses.
    QString encoded = "old";
    int type = 0;
    // The list type is spelled out because the two lambdas have different types and need a common
    // one to be looped over.
    for (const std::function<void()>& call : std::initializer_list<std::function<void()>>{
             [&] { Signer.SignByCont(&Ivanov, "1234", QByteArray(), signature, nullptr, 0); },
             [&] { Signer.SignByIDCard(QByteArray(), encoded, type, 0); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), KEmpty);
        }
    }
    // The count covers both calls: the emptiness check has to come before a connection is opened.
    EXPECT_EQ(Service.Connections(), before);
    EXPECT_TRUE(encoded.isEmpty());
}

// ---- batches

QString Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    // A null QString compares equal to an empty one, so callers test for "nothing raised" with
    // QString(). An exception with an empty message would look the same.
    return {};
}

TEST_F(SignByContServiceTest, BatchesSignEachPieceAndJoinTheTexts)
{
    QString out;
    TCertInfo info;
    ASSERT_EQ(Raised([&] {
                  Signer.SignStringArrayByCont(&Ivanov, "1234", "первый@!@!@!второй", out, &info, 0, false);
              }),
              QString());
    const QStringList parts = out.split("@!@!@!");
    ASSERT_EQ(parts.size(), 2);
    const QList<fakecs::TRecordedRequest> requests = Service.Requests();
    ASSERT_EQ(requests.size(), 2);
    // Text pieces are signed as their single-byte bytes.
    EXPECT_EQ(QByteArray::fromBase64(requests[0].Children.value("Content").toLatin1()), AnsiBytes("первый"));
    EXPECT_EQ(QByteArray::fromBase64(requests[1].Children.value("Content").toLatin1()), AnsiBytes("второй"));
    for (const QString& part : parts) {
        // The prefix is eight characters long, which is why mid(8) below starts at the signature
        // itself.
        ASSERT_TRUE(part.startsWith("99999!!!"));
        // Base64 of the service's Base64 text.
        EXPECT_TRUE(FactsOf(QByteArray::fromBase64(QByteArray::fromBase64(part.mid(8).toLatin1()))).Parsed);
    }
    EXPECT_TRUE(info.CertName.startsWith("Иванов Иван"));

    Service.ClearRequests();
    ASSERT_EQ(Raised([&] { Signer.SignStringArrayByCont(&Ivanov, "1234", "AAEC@!@!@!/w==", out, nullptr, 0, true); }),
              QString());
    // With the Base64 flag each piece is decoded before signing: "/w==" is the single byte FF, so
    // the service must receive that byte and not the four characters.
    EXPECT_EQ(QByteArray::fromBase64(Service.Requests().at(1).Children.value("Content").toLatin1()), QByteArray("\xFF"));
    // Two signatures need one separator, so none may stand before the first or after the last.
    EXPECT_EQ(out.count("@!@!@!"), 1);
}

TEST_F(SignByContServiceTest, BatchRefusals)
{
    const int before = Service.Connections();
    TContainerInfo token;
    token.ProviderType = ProviderTypePkcs11Token;
    const QString batch =
        "Пакетное подписание доступно только для криптографического ПО ЗАО \"НТЦ Контакт\" и ЗАО \"Авест\"";
    // Each row is refused before the first signing. A trailing or leading separator yields an
    // empty piece, and "AAE" has three characters where Base64 comes in groups of four. A bad
    // second piece stops the first one as well, which the unchanged connection count confirms.
    const struct {
        const TContainerInfo* Container;
        QString Input;
        bool Base64;
        QString Text;
    } rows[] = {
        {&Ivanov, "", false, "Не передан объект для подписания"},
        {&Ivanov, "один@!@!@!", false, KEmpty},
        {&Ivanov, "@!@!@!два", false, KEmpty},
        {&Ivanov, "AAEC@!@!@!не base64", true, "Данные для подписания не являются текстом в кодировке Base64"},
        {&Ivanov, "AAE", true, "Данные для подписания не являются текстом в кодировке Base64"},
        {&token, "один@!@!@!два", false, batch},
        {&token, "один@!@!@!", false, KEmpty}, // the input is checked first
    };
    for (const auto& row : rows) {
        // Every refusal must also empty the output, so a caller cannot take an old result for the
        // new one.
        QString out = "old";
        EXPECT_EQ(Raised([&] { Signer.SignStringArrayByCont(row.Container, "1234", row.Input, out, nullptr, 0, row.Base64); }),
                  row.Text)
            << row.Input.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_EQ(Service.Connections(), before);
}

TEST_F(SignByContServiceTest, AFailingSecondPieceKeepsTheFirstSignature)
{
    // The empty script lets the first piece be answered as usual; the error report meets the
    // second.
    Service.ScriptNext({});
    Service.ScriptNext(fakecs::TReplyScript::ErrorReport("Ключ недоступен"));
    QString out;
    EXPECT_EQ(Raised([&] { Signer.SignStringArrayByCont(&Ivanov, "1234", "a@!@!@!b@!@!@!c", out, nullptr, 0, false); }),
              "Ключ недоступен");
    EXPECT_TRUE(out.startsWith("99999!!!"));
    // The kept signature has no separator after it, so one is joined only together with the next
    // signature. Two requests in all show that the third piece was never sent.
    EXPECT_FALSE(out.contains("@!@!@!"));
    EXPECT_EQ(Service.Requests().size(), 2);
}

// An ID-card signer that records what it is given.
class TRecordingCardSigner : public TSimpleSignVerify {
public:
    void SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature, int& AProviderType, TDateTime) override
    {
        AEncodedSignature.clear();
        // Compares with the number of texts already taken: 1 lets the first piece through and
        // fails on the second. The default -1 never matches a size. The output is cleared before
        // the throw, so the failed piece leaves no signature of its own.
        if (FailAt == Texts.size())
            throw Exception("Не удалось получить выработанную подпись");
        Texts.append(ATextStream);
        // The made-up signature contains the text, so the expected output of a batch can be
        // computed piece by piece.
        AEncodedSignature = QString::fromLatin1(("sig:" + ATextStream).toBase64());
        AProviderType = ProviderTypeIDCard;
    }
    QList<QByteArray> Texts;
    qsizetype FailAt = -1;
};

TEST(SignStringArrayByIDCRDTest, EachPieceGoesToTheCardAndIsPrefixed)
{
    TRecordingCardSigner card;
    QString out;
    card.SignStringArrayByIDCRD("Ёж@!@!@!b", out, false);
    EXPECT_EQ(card.Texts, QList<QByteArray>({AnsiBytes("Ёж"), "b"}));
    EXPECT_EQ(out, "424!!!" + QString::fromLatin1(("sig:" + AnsiBytes("Ёж")).toBase64()) + "@!@!@!424!!!" +
                       QString::fromLatin1(QByteArray("sig:b").toBase64()));

    card.Texts.clear();
    card.SignStringArrayByIDCRD("AAEC", out, true);
    // The length is given because the first byte is zero, and a C string would end there.
    EXPECT_EQ(card.Texts, QList<QByteArray>({QByteArray("\x00\x01\x02", 3)}));

    // In the last row only the second piece is bad, yet the card must receive nothing: the whole
    // input is checked before the first piece is signed.
    const struct {
        QString Input;
        bool Base64;
        QString Text;
    } rows[] = {{"", false, "Не передан объект для подписания"},
                {"a@!@!@!", false, KEmpty},
                {"AAEC@!@!@!%%", true, "Данные для подписания не являются текстом в кодировке Base64"}};
    for (const auto& row : rows) {
        card.Texts.clear();
        out = "old";
        EXPECT_EQ(Raised([&] { card.SignStringArrayByIDCRD(row.Input, out, row.Base64); }), row.Text);
        EXPECT_TRUE(card.Texts.isEmpty());
        EXPECT_TRUE(out.isEmpty());
    }

    // FailAt is measured against the size of Texts, so the texts of earlier calls have to go
    // first. Then "a" is signed at size 0 and "b" fails at size 1, leaving the first signature
    // alone in the output.
    card.Texts.clear();
    card.FailAt = 1;
    EXPECT_EQ(Raised([&] { card.SignStringArrayByIDCRD("a@!@!@!b", out, false); }),
              "Не удалось получить выработанную подпись");
    EXPECT_EQ(out, "424!!!" + QString::fromLatin1(QByteArray("sig:a").toBase64()));
}

// ---- by certificate, streams and files

TEST(SignByCertTest, AFoundCertificateIsRefusedForItsDigestAnUnknownOneIsNotFound)
{
    const TStandardWorld& world = StandardWorld();
    ASSERT_TRUE(world.Ready) << world.Failure.toStdString();
    TSimpleSignVerify signer;
    QByteArray signature;
    // The code tells how far the search got: a fragment that finds a certificate ends in the
    // digest refusal, one that finds none in KNotFound. The lower-case fragment shows that the
    // match ignores case.
    const struct {
        QString Fragment;
        uint32_t Code;
    } rows[] = {{"владелец б", KBadAlgid}, {"Владелец", KBadAlgid}, {"Нет такого", KNotFound}};
    for (const auto& row : rows)
        EXPECT_EQ(CodeOf([&] { signer.SignByCert(row.Fragment, UserPin, "text", signature, nullptr); }), row.Code)
            << row.Fragment.toStdString();
}

TEST(StreamHelpersTest, Base64AndFiles)
{
    TSimpleSignVerify signer;
    QByteArray bytes = "old";
    EXPECT_TRUE(signer.DecodeMIME("AAEC/w==", bytes));
    // "AAEC" gives 00 01 02 and "/w==" gives FF. The explicit length keeps the leading zero byte
    // in the comparison.
    EXPECT_EQ(bytes, QByteArray("\x00\x01\x02\xFF", 4));
    // An empty text is valid Base64 here and replaces the old bytes with none; refusing empty
    // input is left to the signing calls.
    EXPECT_TRUE(signer.DecodeMIME("", bytes));
    EXPECT_TRUE(bytes.isEmpty());
    // Each text breaks one rule: a group cut short, a space, a line end, letters outside the
    // alphabet, a single character before the padding, data after the padding. A refusal leaves
    // the target as it was, unlike the batch output, which is emptied.
    for (const QString bad : {"AAE", "AA EC", "AAEC\n", "ДА==", "A===", "AAEC/w==AA"}) {
        bytes = "kept";
        EXPECT_EQ(Raised([&] { signer.DecodeMIME(bad, bytes); }),
                  "Данные для подписания не являются текстом в кодировке Base64")
            << bad.toStdString();
        EXPECT_EQ(bytes, "kept");
    }

    QTemporaryDir dir;
    const QString file = dir.path() + "/данные.bin";
    ASSERT_TRUE(WriteFile(file, QByteArray("\x00zz", 3)));
    signer.LoadMemoryStreamFromFile(bytes, file);
    EXPECT_EQ(bytes, QByteArray("\x00zz", 3));
    // The %1 in the name checks that the message takes the path literally and does not treat it as
    // a place marker.
    const QString missing = dir.path() + "/нет%1.bin";
    EXPECT_EQ(Raised([&] { signer.LoadMemoryStreamFromFile(bytes, missing); }), "Файл " + missing + " не найден");
    // A folder cannot be read as a file.
    EXPECT_EQ(Raised([&] { signer.LoadMemoryStreamFromFile(bytes, dir.path()); }),
              "Выполнение операции невозможно, т.к. файл " + dir.path() + " используется другим процессом.");
    // Both failed loads left the bytes of the last successful one in place.
    EXPECT_EQ(bytes, QByteArray("\x00zz", 3));

    // These two bytes are not valid UTF-8, so a detour through UTF-8 decoding would not bring them
    // back unchanged.
    signer.AnsiStringToMemoryStream("\xC0\xC1", bytes);
    EXPECT_EQ(bytes, "\xC0\xC1");
}

TEST(StreamHelpersTest, ImportOfAnAttributeCertificateNeedsAvest)
{
    StandardWorld();
    TSimpleSignVerify signer;
    const QByteArray certificate = "attr";
    // The four bytes are no real certificate; the call is expected to stop at the absent provider,
    // with the message below.
    EXPECT_EQ(Raised([&] { signer.ImportAvestAttrCertifite(&certificate); }),
              "Для импорта атрибутного сертификата необходимо установить криптопровайдер Avest CSP соответствующей "
              "версии.");
}

} // namespace
