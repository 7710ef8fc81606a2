// The Avest library at run time, through the stand-in library of fakes/avest: loading, the
// shared entry points, the call sequences, their error texts and the attribute certificates.
#include "fakes/avest/FakeAvest.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "signature/AvestCSP.h"
#include "signature/AvestLoader.h"
#include "signature/PersonalCertStore.h"
#include "signature/Pkcs11Tokens.h"
#include "signature/Wcrypt2Errors.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/CryptoTestSupport.h"
#include "tests/signature/PkiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <functional>
#include <thread>

using namespace sigtest;
using testing::HasSubstr;

namespace {

const QByteArray KText = "Вход в систему 42";
const QByteArray KAttributeCertificate = "attribute certificate";
const QString KImportMissing = QStringLiteral(
    "Для импорта атрибутного сертификата необходимо установить криптопровайдер Avest CSP соответствующей версии.");

// The driving functions of the stand-in, from the very file the component loads.
struct TFake {
    TFake()
    {
        // This is the same path the component is configured with, so the loader hands both the
        // same image, and what is scripted here acts on the component's calls. The handle is kept
        // for the whole process, which leaves the log readable after the last component has let
        // the library go.
        Module = dlopen(VG_FAKE_AVEST, RTLD_NOW);
        Reset = Get<void (*)()>("FakeAvestReset");
        SetSigner = Get<int (*)(const char*, const char*)>("FakeAvestSetSigner");
        Script = Get<void (*)(const char*, uint32_t)>("FakeAvestScript");
        AddAttributeCertificate = Get<void (*)(const char*, uint32_t)>("FakeAvestAddAttributeCertificate");
        Hold = Get<void (*)(const char*)>("FakeAvestHold");
        Misreport = Get<void (*)(const char*, int)>("FakeAvestMisreport");
        WaitHeld = Get<int (*)(int)>("FakeAvestWaitHeld");
        Release = Get<void (*)()>("FakeAvestRelease");
        LogText = Get<const char* (*)()>("FakeAvestLog");
        OpenHandles = Get<int (*)()>("FakeAvestOpenHandles");
        OpenSessions = Get<int (*)()>("FakeAvestOpenSessions");
    }
    template <typename T>
    T Get(const char* name) { return reinterpret_cast<T>(Module ? dlsym(Module, name) : nullptr); }
    // The log has one call a line; skipping empty parts makes an empty log an empty list, which
    // the isEmpty checks rely on. Calls matches from the line start up to the opening bracket, so
    // "AvCmGetMsg" does not pick up "AvCmGetMsgSign".
    QStringList Log() const { return QString::fromUtf8(LogText()).split('\n', Qt::SkipEmptyParts); }
    // The calls of one entry point, with their arguments.
    QStringList Calls(const QString& entry) const { return Log().filter(QRegularExpression("^" + entry + "\\(")); }

    void* Module = nullptr;
    void (*Reset)() = nullptr;
    int (*SetSigner)(const char*, const char*) = nullptr;
    void (*Script)(const char*, uint32_t) = nullptr;
    void (*AddAttributeCertificate)(const char*, uint32_t) = nullptr;
    void (*Hold)(const char*) = nullptr;
    void (*Misreport)(const char*, int) = nullptr;
    int (*WaitHeld)(int) = nullptr;
    void (*Release)() = nullptr;
    const char* (*LogText)() = nullptr;
    int (*OpenHandles)() = nullptr;
    int (*OpenSessions)() = nullptr;
};

TFake& Fake()
{
    static TFake fake;
    return fake;
}

// The stand-in's texts are single-byte, as the library's.
QByteArray Cp1251(const QString& text)
{
    // One byte a letter: "Минск" becomes 5 bytes here, where UTF-8 would give 10.
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

// "Ошибка 0x…" is the stand-in's text; the component adds the label and the short code.
QString AvestError(uint32_t code, const QString& label)
{
    // The short code is the distance from 0xE82A0100 in unsigned 32-bit arithmetic: 0xE82A0107
    // gives 7 and 0xE82A0110 gives 16. A code below the base wraps round instead of going
    // negative.
    return QStringLiteral("Ошибка 0x%1 (%2) %3")
        .arg(QString::number(code, 16).toUpper(), label, QString::number(uint32_t(code - 0xE82A0100u)));
}

class AvestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World = &StandardWorld();
        ASSERT_TRUE(World->Ready) << World->Failure.toStdString();
        ASSERT_NE(Fake().Module, nullptr) << dlerror();
        Fake().Reset();
        ASSERT_EQ(Fake().SetSigner(PrivateKeyPem(Pki.LeafKey.get()).constData(), Pem(Pki.Leaf).constData()), 1);
        Configure(VG_FAKE_AVEST);
        // Verification without the library reads trust from these folders, and one test writes a
        // root and a CA there. Emptying them keeps that trust from leaking into the next test.
        QDir(TPersonalCertStore::RootFolder()).removeRecursively();
        QDir(TPersonalCertStore::CAFolder()).removeRecursively();
    }
    void TearDown() override
    {
        // Runs even when a test stopped at a failed assertion, so a configured library or a
        // replaced provider name does not reach tests of other fixtures in the same process.
        SetAvestSettings({});
        SetTokenProviderNamesForTest(nullptr);
    }
    // Tests that pass 423 do so to tell a type taken from the settings apart from the default 421.
    static void Configure(const QString& library, uint32_t type = 421) { SetAvestSettings({library, type}); }

    // A component that holds the library.
    std::unique_ptr<TSimpleSignVerify> Loaded()
    {
        auto signer = std::make_unique<TSimpleSignVerify>();
        // Listing the provider types is what loads the library, so Configure has to come before
        // this helper. The component holds the library until it is destroyed; callers keep the
        // returned pointer for that reason even where they never use it.
        signer->CryptoPort = NoService.Port();
        signer->GetCryptoProvidersType();
        return signer;
    }
    bool Holds(TSimpleSignVerify& signer)
    {
        // Import is the probe: without the library it raises exactly KImportMissing. Any other
        // outcome, success or another error, counts as holding, so the constant must follow the
        // component's wording to the letter. When the library is held, the probe really runs an
        // import and adds its calls to the log.
        return RaisedText([&] { signer.ImportAvestAttrCertifite(&KAttributeCertificate); }) != KImportMissing;
    }
    QByteArray FakeSignature(TCertInfo* info = nullptr)
    {
        // AvestSignSequence takes no component, so this local one keeps the library loaded for it
        // and lets it go on return. The calls made here stay in the log, which is why later checks
        // look at the last entry or at counts that signing does not touch.
        auto holder = Loaded();
        QByteArray signature;
        AvestSignSequence(KText, signature, info);
        return signature;
    }
    // The line of token key A (its certificate is on the token).
    TContainerInfoPtr AvestLine(TSimpleSignVerify& signer)
    {
        // Finds a line only if the test has first given the tokens a name starting with "AVEST" in
        // any case. Gives null when none matches, so callers assert the result before using it.
        TContainerList list;
        signer.GetContainerList(list, coListWithCert);
        for (const TContainerListEntry& e : list)
            if (e.Object->ProviderName.startsWith("AVEST", Qt::CaseInsensitive) && e.Object->IsCertInCont())
                return e.Object;
        return nullptr;
    }
    void ExpectAllClosed()
    {
        EXPECT_EQ(Fake().OpenHandles(), 0);
        EXPECT_EQ(Fake().OpenSessions(), 0);
    }

    TStandardWorld* World = nullptr;
    vgtest::TRefusingPort NoService;
    TPki Pki;
};

TEST_F(AvestTest, SettingsTakeAnAbsolutePathAndAnAvestType)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Varnelgrove.ini");
    struct TCase {
        QByteArray Text;
        QString Library;
        uint32_t Type;
    } cases[] = {
        {"[Avest]\nLibrary=/opt/avest/libavcryptmail.so\nProviderType=423\n", "/opt/avest/libavcryptmail.so", 423},
        {"[AVEST]\nlibrary=libavcryptmail.so\nProviderType=425\n", "", 421},
        {"[Avest]\nLibrary=\nProviderType=четыре\n", "", 421},
        {"[PathLoader]\nPathLoaderURL=http://127.0.0.1\n", "", 421},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        ASSERT_TRUE(WriteFile(ini, c.Text));
        LoadAvestSettings(ini);
        EXPECT_EQ(AvestSettings().Library, c.Library);
        EXPECT_EQ(AvestSettings().ProviderType, c.Type);
    }
}

TEST_F(AvestTest, LoadingFindsTheLibraryOnlyWhereConfigured)
{
    QTemporaryDir dir;
    // A working library that no case configures by its full path. The relative case names it by
    // file name alone, and the check after the loop shows that it was not picked up.
    const QString copy = dir.filePath("libcopy.so");
    ASSERT_TRUE(QFile::copy(VG_FAKE_AVEST, copy));
    const QString text = dir.filePath("text.so");
    ASSERT_TRUE(WriteFile(text, "not a library"));

    struct TCase {
        const char* Name;
        QString Library;
        // The text raised by listing the providers; empty where an unusable setting is passed over
        // silently.
        QString Failure;
    } cases[] = {
        {"not configured", "", ""},
        {"relative", "libcopy.so", ""},
        {"no file", dir.filePath("missing.so"), ""},
        {"no AvCmEnumGet", VG_FAKE_AVEST_NOENUM, ""},
        {"a text file", text, "сбой при обращении к AvestCSP : код ошибки 8"}, // said once, at the listing
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Configure(c.Library);
        TSimpleSignVerify signer;
        signer.CryptoPort = NoService.Port();
        EXPECT_EQ(RaisedText([&] { signer.GetCryptoProvidersType(); }), c.Failure);
        EXPECT_EQ(AvestHolders(), 0);
        EXPECT_EQ(RaisedText([&] { signer.ImportAvestAttrCertifite(&KAttributeCertificate); }), KImportMissing);
    }
    // RTLD_NOLOAD returns a handle only for a library already in the process, so null proves that
    // no case loaded the copy.
    EXPECT_EQ(dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    Configure(VG_FAKE_AVEST);
    // The library loads but refuses to start. The inner block destroys the component before the
    // log is read, so the single AvCmInit(1) shows two things: the later import did not try again,
    // and no closing AvCmInit(2) was sent for a start that failed.
    Fake().Script("AvCmInit", 0xE82A0101);
    {
        TSimpleSignVerify refused;
        refused.GetCryptoProvidersType();
        EXPECT_FALSE(Holds(refused));
    }
    EXPECT_EQ(Fake().Calls("AvCmInit"), QStringList{"AvCmInit(1)"});
}

TEST_F(AvestTest, TheLibraryTypeComesOnceAfterTheTokensAndAvestTokensCarryIt)
{
    Configure(VG_FAKE_AVEST, 423);
    SetTokenProviderNamesForTest([](const QString& name) { return "AVEST CSP Bel Pro (" + name + ")"; });
    auto signer = Loaded();
    // The first 423 is the token's, which takes the library's type through its Avest name; the
    // second is the library itself. Loaded has already listed once, so two entries and not three
    // also show that a repeated listing adds nothing.
    EXPECT_EQ(signer->GetCryptoProvidersType(), (ArrayofProvidersType{423, 423}));
    TContainerList list;
    signer->GetContainerList(list, coListAll);
    ASSERT_FALSE(list.isEmpty());
    for (const TContainerListEntry& e : list)
        if (e.Object->ProviderName != "Contact") {
            EXPECT_EQ(e.Object->ProviderType, 423u) << e.Text.toStdString();
        }

    SetTokenProviderNamesForTest(nullptr);
    // A configured type without a library path must change nothing for a token with its own name.
    Configure(QString(), 423);
    TSimpleSignVerify plain;
    plain.CryptoPort = NoService.Port();
    EXPECT_EQ(plain.GetCryptoProvidersType(), (ArrayofProvidersType{ProviderTypePkcs11Token}));
}

TEST_F(AvestTest, ErrorTextsCarryTheLabelTheShortCodeAndTheSession)
{
    auto holder = Loaded();
    EXPECT_EQ(RaisedText([] { CheckAvestResult("AvCmMsgSign", 0xE82A0105, 7); }),
              QString::fromUtf8("Ошибка 0xE82A0105 (AvCmMsgSign) 5"));
    // Code 1 lies below the base and wraps: 2^32 - 0xE82A0100 + 1 = 399900417.
    EXPECT_EQ(RaisedText([] { CheckAvestResult("AvCmLogin", 1, 0); }), QString::fromUtf8("Ошибка 0x1 (AvCmLogin) 399900417"));
    EXPECT_EQ(RaisedText([] { CheckAvestResult("AvCmLogin", 0, 0); }), QString());
    // The text is fetched in two calls, first without a buffer to learn the length, then with one.
    // Both carry session 7 and the failing code.
    EXPECT_THAT(Fake().Calls("AvCmGetErrorInfo").join(' ').toStdString(),
                HasSubstr("AvCmGetErrorInfo(7,0xE82A0105,1,none,8) AvCmGetErrorInfo(7,0xE82A0105,1,buffer,8)"));
    try {
        // 2^32 is one more than the largest length a 32-bit field can hold, so it has to be
        // refused, not cut down to 0.
        AvestLength(qsizetype(1) << 32);
        ADD_FAILURE() << "no error for a length over 32 bits";
    } catch (const ECryptoError& e) {
        EXPECT_EQ(e.ErrorCode, 0x80090004u);
    }
}

TEST_F(AvestTest, VerificationThroughTheLibrary)
{
    // Signed before any attribute certificate is added, so the attributes expected below are ones
    // read while verifying.
    const QByteArray signature = FakeSignature();
    Configure(VG_FAKE_AVEST, 423);
    Fake().AddAttributeCertificate(Cp1251("1.3.6.1.4.1.40346.1=99\n2.5.4.7=Минск").constData(), 1);
    Fake().AddAttributeCertificate(Cp1251("1.3.6.1.4.1.40346.1=11\n2.5.4.12=Директор").constData(), 0); // not valid: not read
    auto signer = Loaded();
    TCertInfo described;
    TEDInfo info;
    const TDateTime at = EncodeDate(2026, 6, 1);
    signer->Verify(KText, signature, info, &described, 423, at);
    EXPECT_TRUE(info.Valid);
    EXPECT_EQ(info.CertTrustStatusInfoDescription, "Сертификат или цепочка сертификатов имеет предпочитаемого издателя");
    EXPECT_FALSE(info.SignatureValue.isEmpty());
    EXPECT_EQ(described.ProviderType, 423u);
    EXPECT_EQ(described.SerialNumber, "42");
    EXPECT_DOUBLE_EQ(described.SigningTime, at);
    EXPECT_THAT(described.SubjectString.toStdString(), HasSubstr("1.3.6.1.4.1.40346.1=99\r\n2.5.4.7=Минск\r\n"));
    EXPECT_THAT(described.SubjectString.toStdString(), testing::Not(HasSubstr("Директор")));
    EXPECT_EQ(Fake().Calls("AvCmMsgVerifySign").size(), 1);
    EXPECT_THAT(Fake().Calls("AvCmMsgVerifySign").first().toStdString(), testing::EndsWith(",0x8000000)"));
    EXPECT_EQ(Fake().Calls("AvCmLogin").last(), "AvCmLogin(0,0,4)");
    EXPECT_EQ(Fake().Calls("AvCmVerifyCertStatus").size(), 2);
    ExpectAllClosed();

    // The first form is type 421; without a certificate description nothing is read for it.
    TEDInfo bare;
    signer->Verify(KText, signature, bare, nullptr, 0);
    EXPECT_TRUE(bare.Valid);
    EXPECT_THAT(Fake().Calls("AvCmMsgVerifySign").last().toStdString(), testing::EndsWith(",0x0)"));

    // Without the library the same signature is a CMS message that OpenSSL checks.
    Configure(QString());
    TSimpleSignVerify plain;
    plain.CryptoPort = NoService.Port();
    ASSERT_TRUE(WriteFile(TPersonalCertStore::RootFolder() + "/root.cer", Pki.Root));
    ASSERT_TRUE(WriteFile(TPersonalCertStore::CAFolder() + "/ca.cer", Pki.CA));
    plain.SiteCRL = scFile;
    plain.DirectoryCRL = TPersonalCertStore::CAFolder();
    // The first component is still alive and the library still loaded, so only an unchanged login
    // count shows that the second one went to OpenSSL. The root and CA are written above because
    // SetUp emptied their folders.
    const int before = Fake().Calls("AvCmLogin").size();
    TEDInfo checked;
    plain.Verify(KText, signature, checked, nullptr, 0);
    EXPECT_TRUE(checked.Valid) << checked.CertTrustStatusErrorDescription.toStdString();
    EXPECT_EQ(Fake().Calls("AvCmLogin").size(), before);
}

TEST_F(AvestTest, AFailedCallRaisesItsLabelAndClosesWhatWasOpened)
{
    const QByteArray signature = FakeSignature();
    Configure(VG_FAKE_AVEST, 423);
    Fake().AddAttributeCertificate(Cp1251("1.3.6.1.4.1.40346.1=99").constData(), 1);
    auto signer = Loaded();
    // Pairs of the entry made to fail and the label expected in the error. They differ where the
    // component's label carries a suffix, as in AvCmGetSignAttr1.
    const std::pair<const char*, const char*> verifying[] = {
        {"AvCmLogin", "AvCmLogin"},           {"AvCmOpenMsg", "AvCmOpenMsg"},
        {"AvCmSetMsgContent", "AvCmSetMsgContent"}, {"AvCmGetMsgSign", "AvCmGetMsgSign"},
        {"AvCmFindCertBySign", "AvCmFindCertBySign"}, {"AvCmMsgVerifySign", "AvCmMsgVerifySign"},
        {"AvCmGetSignAttr", "AvCmGetSignAttr1"}, {"AvCmGetCertAttr", "AvCmGetCertAttr1"},
        {"AvCmOpenCertEnum", "AvCmOpenCertEnumAttr"}, {"AvCmEnumGet", "AvCmEnumGetAttr"},
        {"AvCmVerifyCertStatus", "AvCmVerifyCertStatus"}};
    for (const auto& [entry, label] : verifying) {
        SCOPED_TRACE(entry);
        Fake().Script(entry, 0xE82A0107);
        TCertInfo described;
        TEDInfo info;
        EXPECT_EQ(RaisedText([&] { signer->Verify(KText, signature, info, &described, 423, 0); }),
                  AvestError(0xE82A0107, label));
        // Clearing the script lets the next round get past this entry; otherwise an earlier
        // failure would hide the one under test. One component serves all rounds, so each also
        // shows that it still works after the last error.
        Fake().Script(entry, 0);
        ExpectAllClosed();
    }

    const std::pair<const char*, const char*> signing[] = {
        {"AvCmLogin", "AvCmLogin"},       {"AvCmOpenMsg", "AvCmOpenMsg"},
        {"AvCmOpenCertEnum", "AvCmOpenCertEnumAttr"}, {"AvCmEnumGet", "AvCmEnumGetAttr"},
        {"AvCmMsgSetAttribute", "AvCmMsgSetAttribute"}, {"AvCmGetCertAttr", "AvCmGetCertAttrAVCM_ATTR_COUNT1"},
        {"AvCmMsgSign", "AvCmMsgSign"},   {"AvCmGetMsg", "AvCmGetMsg1"}};
    for (const auto& [entry, label] : signing) {
        SCOPED_TRACE(entry);
        Fake().Script(entry, 0xE82A0105);
        // A description is passed because attributes are not read without one, and AvCmGetCertAttr
        // would then not be reached. Likewise AvCmMsgSetAttribute is reached only because an
        // attribute certificate was added above.
        TCertInfo described;
        QByteArray signed_;
        EXPECT_EQ(RaisedText([&] { AvestSignSequence(KText, signed_, &described); }), AvestError(0xE82A0105, label));
        Fake().Script(entry, 0);
        ExpectAllClosed();
    }

    for (const char* entry : {"AvCmLogin", "AvCmImport"}) {
        SCOPED_TRACE(entry);
        Fake().Script(entry, 0xE82A0110);
        EXPECT_EQ(RaisedText([&] { signer->ImportAvestAttrCertifite(&KAttributeCertificate); }),
                  AvestError(0xE82A0110, entry));
        Fake().Script(entry, 0);
        ExpectAllClosed();
    }
    signer->ImportAvestAttrCertifite(&KAttributeCertificate);
    EXPECT_THAT(Fake().Calls("AvCmImport").last().toStdString(), HasSubstr(",9,21,0,0,0)"));
}

TEST_F(AvestTest, ResultLengthsAreTakenOnlyWithinTheBuffer)
{
    auto holder = Loaded();
    Fake().AddAttributeCertificate(Cp1251("1.3.6.1.4.1.40346.1=99").constData(), 1);
    TCertInfo described;
    QByteArray signature;
    // A text of length 0 is empty (the terminating zero is dropped only when there is one).
    Fake().Misreport("AvCmGetErrorInfo", FAKE_AVEST_LENGTH_ZERO);
    // The expected text starts with a space: the library's part is empty and only the label and
    // short code remain.
    EXPECT_EQ(RaisedText([] { CheckAvestResult("AvCmMsgSign", 0xE82A0105, 0); }), " (AvCmMsgSign) 5");
    Fake().Misreport("AvCmGetErrorInfo", 0);
    // A second call that claims more than it was given is refused.
    Fake().Misreport("AvCmGetMsg", FAKE_AVEST_LENGTH_OVER);
    try {
        AvestSignSequence(KText, signature, &described);
        ADD_FAILURE() << "an overstated length was taken";
    } catch (const ECryptoError& e) {
        EXPECT_EQ(e.ErrorCode, 0x80090004u);
    }
    ExpectAllClosed();
}

TEST_F(AvestTest, SigningAttachesTheAttributeCertificatesAndReadsTheirAttributes)
{
    auto holder = Loaded();
    // None: the message is signed without attribute.
    TCertInfo described;
    QByteArray signature;
    AvestSignSequence(KText, signature, &described);
    EXPECT_FALSE(signature.isEmpty());
    EXPECT_TRUE(Fake().Calls("AvCmMsgSetAttribute").isEmpty());
    EXPECT_THAT(Fake().Calls("AvCmOpenCertEnum").last().toStdString(), testing::EndsWith(",1,0x323,0,0x8000)"));
    EXPECT_EQ(described.SubjectString, QString());

    // Two, attached in turn; without a description none is read.
    Fake().AddAttributeCertificate(Cp1251("1.3.6.1.4.1.40346.1=99").constData(), 1);
    Fake().AddAttributeCertificate(Cp1251("2.5.4.12=Директор").constData(), 1);
    AvestSignSequence(KText, signature, nullptr);
    EXPECT_EQ(Fake().Calls("AvCmMsgSetAttribute").size(), 2);
    EXPECT_TRUE(Fake().Calls("AvCmGetCertAttr").isEmpty());
    // One enumeration call ends in 0x80 although two certificates are attached. The closing
    // bracket in the pattern keeps longer flags such as 0x8000 from being counted.
    EXPECT_EQ(Fake().Calls("AvCmEnumGet").join(' ').count("0x80)"), 1);
    ExpectAllClosed();
}

TEST_F(AvestTest, AttributesOfAnAttributeCertificate)
{
    TCertTemplate holderCert;
    holderCert.Subject = {{"CN", "Иванов"}, {"C", "BY"}, {"L", "Гомель"}, {"street", "ул. Лесная, 1"}};
    const QByteArray der = MakeCertificate(holderCert, Pki.LeafKey.get());
    // Gives a fresh description each time, because signing rewrites the subject in the one it
    // receives.
    auto describe = [&] {
        TCertInfo info;
        TSimpleSignVerify().GetCertificateInfoFromStream(der, info);
        return info;
    };
    auto holder = Loaded();
    struct TCase {
        const char* Name;
        const char* Attributes;
        QString Expected; // the subject after the filling
        // Only empty or not matters: a non-empty value means that some error must be raised, and
        // its wording is not compared.
        QString Failure;
    } cases[] = {
        {"no 40346.1: nothing changes", "2.5.4.7=Минск\n2.5.4.12=Директор", describe().SubjectString, ""},
        {"address lines give way",
         "1.3.6.1.4.1.40346.1=99\n2.5.4.7=Минск",
         "2.5.4.3=Иванов\r\n1.3.6.1.4.1.40346.1=99\r\n2.5.4.7=Минск\r\n", ""},
        {"legal form",
         "1.3.6.1.4.1.40346.1=11\n2.5.29.37=1.2.643.6.3.1.2.3=1",
         "2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Гомель\r\n2.5.4.9=ул. Лесная, 1\r\n1.3.6.1.4.1.40346.1=11\r\n"
         "1.2.643.6.3.1.2.1=Индивидуальный предприниматель\r\n",
         ""},
        {"a power-of-attorney date is a day number",
         "1.3.6.1.4.1.40346.1=99\n1.3.6.1.4.1.12656.113.3=05.03.2024",
         "2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Гомель\r\n2.5.4.9=ул. Лесная, 1\r\n1.3.6.1.4.1.40346.1=99\r\n"
         "1.3.6.1.4.1.12156.2.2.2.3=45356\r\n",
         ""},
        {"a date that is none", "1.3.6.1.4.1.40346.1=99\n1.3.6.1.4.1.12656.113.4.1=5 марта", "", "bad date"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Drops the previous case's attribute certificates, which would otherwise be read along
        // with this one's. The library stays loaded through the reset.
        Fake().Reset();
        ASSERT_EQ(Fake().SetSigner(PrivateKeyPem(Pki.LeafKey.get()).constData(), Pem(Pki.Leaf).constData()), 1);
        Fake().AddAttributeCertificate(Cp1251(QString::fromUtf8(c.Attributes)).constData(), 1);
        TCertInfo info = describe();
        QByteArray signature;
        const QString failure = RaisedText([&] { AvestSignSequence(KText, signature, &info); });
        if (c.Failure.isEmpty()) {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(info.SubjectString, c.Expected);
            EXPECT_EQ(info.SubjectOIDString(), c.Expected);
        } else {
            EXPECT_NE(failure, QString());
        }
        ExpectAllClosed();
    }
}

TEST_F(AvestTest, ALastHolderLeavingWhileAnotherSignsDoesNotPullTheLibraryAway)
{
    SetTokenProviderNamesForTest([](const QString&) { return QStringLiteral("Avest CSP"); });
    auto first = Loaded();
    const TContainerInfoPtr line = AvestLine(*first);
    ASSERT_TRUE(line);
    Fake().Hold("AvCmMsgSign");
    QByteArray signature;
    QString failure;
    std::thread other([&] {
        TSimpleSignVerify second;
        second.CryptoPort = NoService.Port();
        // This component lists nothing beforehand; SignByCont loads the library itself, as the
        // second AvCmInit(1) below shows. The text and signature written here are read only after
        // the join.
        failure = RaisedText([&] { second.SignByCont(line.get(), "", KText, signature, nullptr, 0); });
    });
    ASSERT_EQ(Fake().WaitHeld(10000), 1);
    first.reset(); // destroyed while the other component is inside the library
    Fake().Release();
    other.join();
    EXPECT_EQ(failure, QString());
    EXPECT_FALSE(signature.isEmpty());
    EXPECT_EQ(AvestHolders(), 0);
    // Each component starts and ends the library for itself. Both starts come first because the
    // second had loaded before the first left.
    EXPECT_EQ(Fake().Calls("AvCmInit"), (QStringList{"AvCmInit(1)", "AvCmInit(1)", "AvCmInit(2)", "AvCmInit(2)"}));
}

TEST_F(AvestTest, AvestTokensSignThroughTheLibraryWhileItIsLoaded)
{
    SetTokenProviderNamesForTest([](const QString& name) { return "AVEST CSP (" + name + ")"; });
    Fake().AddAttributeCertificate(Cp1251("1.3.6.1.4.1.40346.1=99\n2.5.4.12=Директор").constData(), 1);
    Fake().AddAttributeCertificate(Cp1251("2.5.4.7=Минск").constData(), 1);
    auto signer = Loaded();
    const TContainerInfoPtr line = AvestLine(*signer);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ProviderType, 421u);

    TCertInfo described;
    QByteArray signature;
    signer->SignByCont(line.get(), "1234", KText, signature, &described, 0);
    // The PIN leaves no trace in the login: "1234" here and the empty one of the batch below give
    // the same arguments.
    EXPECT_EQ(Fake().Calls("AvCmLogin"), QStringList{"AvCmLogin(0,0,1)"});
    EXPECT_THAT(Fake().Calls("AvCmOpenMsg").last().toStdString(), HasSubstr(QString(",%1,0x100)").arg(KText.size()).toStdString()));
    EXPECT_EQ(Fake().Calls("AvCmMsgSetAttribute").size(), 2);
    EXPECT_EQ(described.ProviderType, 421u);
    EXPECT_EQ(described.CertName, line->CertData().CertName);
    EXPECT_THAT(described.SubjectString.toStdString(), HasSubstr("1.3.6.1.4.1.40346.1=99\r\n2.5.4.12=Директор\r\n"));
    ExpectAllClosed();
    // The library's message verifies through the library.
    TEDInfo verdict;
    signer->Verify(KText, signature, verdict, nullptr, 421, 0);
    EXPECT_TRUE(verdict.Valid);

    // A batch: one session, the attribute certificates on the first piece only.
    QString signatures;
    TCertInfo batchInfo;
    signer->SignStringArrayByCont(line.get(), "", "первый@!@!@!второй", signatures, &batchInfo, 0, false);
    const QStringList parts = signatures.split("@!@!@!");
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].startsWith("421!!!") && parts[1].startsWith("421!!!"));
    EXPECT_EQ(Fake().Calls("AvCmLogin").size(), 3); // signing, verifying, the batch
    EXPECT_EQ(Fake().Calls("AvCmLogin").last(), "AvCmLogin(0,0,1)");
    // Two from the single signing and two from the first piece; attaching them to both pieces
    // would give 6.
    EXPECT_EQ(Fake().Calls("AvCmMsgSetAttribute").size(), 4);
    // One for signing, one for verifying and two for the pieces of the batch.
    EXPECT_EQ(Fake().Calls("AvCmOpenMsg").size(), 4);
    ExpectAllClosed();

    // A failing second piece keeps the first's signature text and closes everything.
    Fake().Reset();
    ASSERT_EQ(Fake().SetSigner(PrivateKeyPem(Pki.LeafKey.get()).constData(), Pem(Pki.Leaf).constData()), 1);
    Fake().Hold("AvCmMsgSign");
    // The signing thread is blocked inside the library, so another thread has to set the failure
    // and let it go.
    std::thread release([] {
        if (Fake().WaitHeld(10000)) {
            Fake().Script("AvCmMsgSign", 0xE82A0105);
            Fake().Release();
        }
    });
    signatures.clear();
    EXPECT_EQ(RaisedText([&] { signer->SignStringArrayByCont(line.get(), "", "a@!@!@!b", signatures, nullptr, 0, false); }),
              "Ошибка 0xE82A0105 (AvCmMsgSign) 5");
    release.join();
    // The script is still in force, so a single signing fails with the same text as the batch.
    EXPECT_EQ(RaisedText([&] { signer->SignByCont(line.get(), "", KText, signature, nullptr, 0); }),
              "Ошибка 0xE82A0105 (AvCmMsgSign) 5");
    ExpectAllClosed();
}

TEST_F(AvestTest, AvestTokensSignAsTokensWithoutTheLibrary)
{
    SetTokenProviderNamesForTest([](const QString& name) { return "AVEST CSP (" + name + ")"; });
    // The type still reaches the Avest line although there is no library to load.
    Configure(QString(), 423);
    TSimpleSignVerify signer;
    signer.CryptoPort = NoService.Port();
    const TContainerInfoPtr line = AvestLine(signer);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ProviderType, 423u);
    QByteArray signature;
    TCertInfo described;
    {
#if defined(__SANITIZE_ADDRESS__)
        // libp11 keeps a copy of the PIN with its slot for the process's life; with the
        // stand-in library loaded the fast unwinder loses the frames that name libp11.
        __lsan::ScopedDisabler keptByLibp11;
#endif
        // The token itself signs here, so it needs its real PIN. The empty login list below shows
        // that the library took no part.
        signer.SignByCont(line.get(), UserPin, KText, signature, &described, 0);
    }
    EXPECT_FALSE(signature.isEmpty());
    EXPECT_EQ(described.ProviderType, 423u);
    EXPECT_TRUE(Fake().Calls("AvCmLogin").isEmpty());
    // Its signature then is checked as a CMS message: no library, whatever the type.
    TEDInfo verdict;
    signer.Verify(KText, signature, verdict, nullptr, 423, 0);
    // Looks at the signature alone: SetUp emptied the root and CA folders and this test puts
    // nothing into them.
    EXPECT_TRUE(verdict.SignValid);
}

} // namespace
