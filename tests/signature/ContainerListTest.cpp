// The container list over a real SoftHSM2 token (see TStandardWorld).
#include "signature/Pkcs11Tokens.h"
#include "signature/PersonalCertStore.h"
#include "signature/Wcrypt2Errors.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/CryptoTestSupport.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSet>

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

// World points at an object this fixture does not own: StandardWorld() hands out a reference, and
// no TearDown frees it. Signer and NoService are rebuilt for each test, so a changed port or
// option does not leak into the next one.
class ContainerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World = &StandardWorld();
        Signer.CryptoPort = NoService.Port(); // the crypto service's lines are tested on their own
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use World's
        // certificates without asking again whether the token was set up.
        ASSERT_TRUE(World->Ready) << World->Failure.toStdString();
    }

    // Builds the text a listed container has: the token's label, one backslash, then the key's
    // label. The key is taken as UTF-8 because the labels are Cyrillic.
    static QString Name(const char* key) { return TokenLabel + "\\" + QString::fromUtf8(key); }

    // Returns the object of the first entry whose text equals the name exactly, or null when there
    // is none.
    static TContainerInfoPtr Find(const TContainerList& list, const QString& name)
    {
        for (const TContainerListEntry& e : list)
            if (e.Text == name)
                return e.Object;
        return nullptr;
    }

    TStandardWorld* World = nullptr;
    // Keeps its port bound but not listening for as long as the fixture lives, so a connection
    // Signer makes to the crypto service is refused throughout the test.
    vgtest::TRefusingPort NoService;
    TSimpleSignVerify Signer;
};

TEST_F(ContainerListTest, EachKindKeepsItsContainers)
{
    // Key A has a certificate on the token and in the store, B only in the store, and C has none.
    // B is therefore in two opposite lists: its store copy puts it among those with a certificate,
    // and its bare container among those without.
    const struct {
        TSignContainerList Kind;
        QSet<QString> Names;
    } rows[] = {
        {coListWithCert, {Name("ключ A"), Name("ключ B")}},
        {coListWithoutCert, {Name("ключ B"), Name("ключ C")}},
        {coListAll, {Name("ключ A"), Name("ключ B"), Name("ключ C")}},
        {coListOnlyContainerCert, {Name("ключ A")}},
    };
    for (const auto& row : rows) {
        TContainerList list;
        Signer.GetContainerList(list, row.Kind);
        QSet<QString> names;
        for (const TContainerListEntry& e : list) {
            names.insert(e.Text);
            EXPECT_EQ(e.Object->ContainerName, e.Text);
        }
        EXPECT_EQ(names, row.Names) << "kind " << row.Kind;
        // The set hides repeats: a list of A, B, B still gives the set {A, B}, but its size is 3
        // and not 2.
        EXPECT_EQ(list.size(), row.Names.size()) << "each container once, kind " << row.Kind;
    }
}

TEST_F(ContainerListTest, DescribesTheKeyPairAndItsCopies)
{
    TContainerList list;
    Signer.GetContainerList(list, coListAll);

    const TContainerInfoPtr a = Find(list, Name("ключ A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ProviderName, "SoftHSM project SoftHSM v2");
    EXPECT_EQ(a->ProviderType, ProviderTypePkcs11Token);
    EXPECT_EQ(a->KeySpecification, 2u);
    EXPECT_TRUE(a->IsPasswordSet); // SoftHSM asks for the PIN and has no PIN pad
    EXPECT_TRUE(a->FQCN.startsWith("pkcs11:"));
    // The key's id is written into the URI as percent-encoded bytes, so the single byte 0x0A
    // appears as %0A.
    EXPECT_THAT(a->FQCN.toStdString(), ::testing::HasSubstr("id=%0A"));
    // The token's copy wins over the store's copy of the same key.
    EXPECT_TRUE(a->IsCertInCont());
    EXPECT_TRUE(a->IsCertInStor());
    const TCertEncodedData data = a->CertData();
    EXPECT_TRUE(data.IsAvailable);
    EXPECT_EQ(data.CertEncodedData, World->CertAOnToken);
    EXPECT_EQ(data.CertEncodedSize, uint32_t(World->CertAOnToken.size()));
    EXPECT_TRUE(data.CertName.startsWith("Владелец А  (Владелец А) на период с 01.01.2026 по 31.12.2027"))
        << data.CertName.toStdString();
    // The store's copy has its own subject name with "(копия)", and that name stays readable even
    // though CertData() answers with the token's copy.
    EXPECT_TRUE(a->CertStorName.startsWith("Владелец А (копия)"));

    const TContainerInfoPtr b = Find(list, Name("ключ B"));
    ASSERT_TRUE(b);
    // With no copy in the container, CertData() falls back to the store: both the bytes and the
    // name come from there.
    EXPECT_FALSE(b->IsCertInCont());
    EXPECT_EQ(b->CertData().CertEncodedData, World->CertB);
    EXPECT_EQ(b->CertData().CertName, b->CertStorName);

    // D's certificate names no key of the token.
    for (const TContainerListEntry& e : list)
        EXPECT_NE(e.Object->CertData().CertEncodedData, World->CertD) << e.Text.toStdString();
    EXPECT_FALSE(Find(list, Name("ключ C"))->CertData().IsAvailable);
}

TEST_F(ContainerListTest, ContainerInfoReopensTheKeyPairByItsURI)
{
    TContainerList list;
    Signer.GetContainerList(list, coListOnlyContainerCert);
    // Stops the test before list[0] is read from a list that may be empty.
    ASSERT_EQ(list.size(), 1);
    TContainerInfo info;
    // Nothing but the URI and the provider type is passed in, so the name, the certificate and its
    // display text have to be found again on the token.
    Signer.GetContainerInfo(list[0].Object->FQCN, info, ProviderTypePkcs11Token);
    EXPECT_EQ(info.ContainerName, Name("ключ A"));
    EXPECT_EQ(info.FQCN, list[0].Object->FQCN);
    EXPECT_EQ(info.CertData().CertEncodedData, World->CertAOnToken);
    EXPECT_EQ(info.CertContName, list[0].Object->CertContName);
}

TEST_F(ContainerListTest, AnUnknownURIIsNoKeySet)
{
    // The first URI has the id of key A but names another token, so an id alone is not enough when
    // a token is given. The others have an id no key uses, a token without an id, or no pkcs11
    // scheme at all.
    const QString unknown[] = {"pkcs11:token=%D0%A2;id=%0A", "pkcs11:id=%7F", "pkcs11:token=x", "ключ A", ""};
    for (const QString& uri : unknown) {
        // A new object for each URI, so the values checked after the exception can only come from
        // this call.
        TContainerInfo info;
        try {
            Signer.GetContainerInfo(uri, info, 77);
            ADD_FAILURE() << "no error for " << uri.toStdString();
        } catch (const ECryptoError& e) {
            EXPECT_EQ(e.ErrorCode, 0x80090016u);
            EXPECT_EQ(e.ErrorMessage, "NTE_BAD_KEYSET");
            EXPECT_EQ(e.Message(), "Ключевой набор не существует");
        }
        // Both arguments are stored before the lookup fails. The type 77 is passed only to be
        // recognised here, and it does not change the error.
        EXPECT_EQ(info.FQCN, uri);
        EXPECT_EQ(info.ProviderType, 77u);
    }
}

TEST_F(ContainerListTest, ProvidersAreTheInitialisedTokens)
{
    // SoftHSM adds a free token beside every initialised one; it is no provider.
    EXPECT_EQ(Signer.GetCryptoProvidersType(), ArrayofProvidersType{ProviderTypePkcs11Token});
}

TEST_F(ContainerListTest, PersonalStoreGivesSimpleNamesAndMayBeMissing)
{
    // The line already in the list must be gone afterwards: the call replaces the content and does
    // not append to it.
    QStringList names{"old line"};
    Signer.GetCertificateList(names);
    EXPECT_EQ(names, QStringList({"Владелец А (копия)", "Владелец Б", "Владелец Д"}));

    const QString my = World->Folders.StoreFolder();
    // Moving the folder away makes the store missing, not just empty. Neither call below may throw
    // because of it.
    ASSERT_TRUE(QDir().rename(my, my + "-away"));
    Signer.GetCertificateList(names);
    EXPECT_TRUE(names.isEmpty());
    TContainerList list;
    Signer.GetContainerList(list, coListWithCert);
    // Without the store B loses its only certificate and drops out, while A stays because its copy
    // is on the token.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Text, Name("ключ A"));
    QDir().rename(my + "-away", my);
}

// A process whose tokens are set up otherwise: its listing runs in a fresh child process.
class OtherTokenWorldTest : public ::testing::Test {
protected:
    // Runs as the statement of a death test and never returns. The verdict reaches the parent
    // through the exit code and the line on stderr.
    static void ExpectEmptyListing(TTokenWorld& world, const char* tokenFolder)
    {
        if (tokenFolder)
            world.UseEmptyTokenFolder(tokenFolder);
        else
            qputenv("SOFTHSM2_CONF", (world.Root() + "/no-such.conf").toUtf8());
        vgtest::TRefusingPort noService;
        TSimpleSignVerify signer;
        signer.CryptoPort = noService.Port();
        TContainerList list;
        auto old = std::make_shared<TContainerInfo>();
        // Watches the old entry without owning it, so expired() tells whether the listing released
        // it.
        std::weak_ptr<TContainerInfo> oldEntry = old;
        // The move leaves the list as the only owner. If old kept its share, expired() would be
        // false even after the list was cleared.
        list.append({"old", std::move(old)});
        bool ok = true;
        try {
            signer.GetContainerList(list, coListAll);
            ok = list.isEmpty() && oldEntry.expired() && signer.GetCryptoProvidersType().isEmpty();
        } catch (...) {
            ok = false;
        }
        // The failure text must not contain "listing empty", which is the pattern the parent
        // searches for.
        fprintf(stderr, ok ? "listing empty\n" : "listing not empty\n");
        // Ends the child at once, without destructors or atexit handlers. The line above is not
        // lost, since stderr is unbuffered.
        _exit(ok ? 0 : 1);
    }
};

TEST_F(OtherTokenWorldTest, AnEmptyTokenFolderGivesNoContainers)
{
    // In this style gtest starts the test binary anew for the child instead of only forking, so no
    // PKCS#11 library already loaded in the parent is carried over with its old configuration.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TTokenWorld world;
    EXPECT_EXIT(ExpectEmptyListing(world, "empty-tokens"), ::testing::ExitedWithCode(0), "listing empty");
}

TEST_F(OtherTokenWorldTest, ZeroSlotsGiveNoContainers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TTokenWorld world;
    EXPECT_EXIT(ExpectEmptyListing(world, nullptr), ::testing::ExitedWithCode(0), "listing empty");
}

TEST(Pkcs11ModuleTest, NoModuleFileIsNoProviderAndABrokenOneIsAnError)
{
    TPkcs11Module missing("/nonexistent/p11-kit-proxy.so");
    EXPECT_TRUE(missing.Tokens(true).isEmpty());

    QTemporaryDir dir;
    const QString broken = dir.path() + "/broken.so";
    ASSERT_TRUE(WriteFile(broken, "no library"));
    // The constructor stands outside the try block: loading is expected to fail in Tokens(), not
    // here.
    TPkcs11Module module(broken);
    try {
        module.Tokens(true);
        ADD_FAILURE() << "a broken module loaded";
    } catch (const ECryptoError& e) {
        EXPECT_EQ(e.ErrorCode, 0x8009001Eu);
        EXPECT_EQ(e.ErrorMessage, "NTE_PROV_DLL_NOT_FOUND");
    }
}

TEST(Pkcs11URITest, RoundTripAndMatching)
{
    TTokenProvider token;
    // The label holds ';' and '=', which separate the parts of a URI, and the manufacturer holds
    // '%', which starts an escape. Written unescaped, they would make the parser split or decode
    // the text wrongly.
    token.Label = "Токен; с = знаками";
    token.Manufacturer = "Maker %";
    token.Model = "M1";
    token.Serial = "00ff";
    TTokenKeyPair key;
    key.KeyLabel = "ключ/1";
    // The length is given because the first byte is zero; without it the constructor would stop
    // there and produce an empty id.
    key.Id = QByteArray("\x00\xA5", 2);
    const QString uri = MakePkcs11URI(token, key);
    const TPkcs11URI parsed = ParsePkcs11URI(uri);
    ASSERT_TRUE(parsed.Valid) << uri.toStdString();
    EXPECT_EQ(parsed.Token, token.Label);
    EXPECT_EQ(parsed.Manufacturer, token.Manufacturer);
    EXPECT_EQ(parsed.Object, key.KeyLabel);
    EXPECT_EQ(parsed.Id, key.Id);
    EXPECT_TRUE(Pkcs11URIMatches(parsed, token, key));

    // The label still agrees, so only the different id can make the match fail. The second copy
    // does the same with the token's serial number.
    TTokenKeyPair other = key;
    other.Id = "\x01";
    EXPECT_FALSE(Pkcs11URIMatches(parsed, token, other));
    TTokenProvider otherToken = token;
    otherToken.Serial = "0100";
    EXPECT_FALSE(Pkcs11URIMatches(parsed, otherToken, key));
}

TEST(ContainerInfoTest, AnEmptyCopyKeepsTheOldOneAndCertDataPrefersTheContainer)
{
    TContainerInfo info;
    EXPECT_FALSE(info.CertData().IsAvailable);
    info.CertStorName = "store";
    info.LoadCertAsCertStor("S");
    EXPECT_EQ(info.CertData().CertName, "store");
    info.CertContName = "container";
    info.LoadCertAsCertCont("C");
    // Loading an empty certificate leaves "C" in place, so the size below is 1 and not 0.
    info.LoadCertAsCertCont({});
    const TCertEncodedData d = info.CertData();
    EXPECT_EQ(d.CertEncodedData, "C");
    EXPECT_EQ(d.CertName, "container");
    EXPECT_EQ(d.CertEncodedSize, 1u);
}

} // namespace
