// The signing component over the real signature component: the SoftHSM2 token world, the
// fake crypto service on loopback, files in a temporary folder. Its dialogs are answered as
// a user would, through the live modal widget; the clock moves while they are open.
#include "components/krxChooseSignerForm.h"
#include "components/krxClientLoginThreadDS.h"
#include "components/krxEnterPasswordForm.h"
#include "components/krxSEDCore.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "signature/krxSSVCore.h"
#include "tests/components/RecordingSigner.h"
#include "tests/signature/CryptoTestSupport.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>

#include <gmock/gmock.h>

#include <optional>

using namespace sigtest;

namespace {

// What the user does with the next dialog.
struct TAnswer {
    // Pick also means the affirmative answer in the password dialog: type Password and press
    // Return. Item is ignored there, just as Password is ignored in the choice dialog.
    enum TKind { Pick, Cancel, Escape } Kind = Pick;
    int Item = 0;          // the list's item to choose
    QString Password;      // typed before "Ввод"
    // May be negative, which puts the clock back.
    int MoveMs = 0;        // the clock moves on this far while the dialog is open
    std::function<void()> During; // runs while the dialog is open, before the answer

    // Returns a changed copy, so an answer can be written in one expression, as in
    // Type("pw").Moved(7600).
    TAnswer Moved(int ms) const { TAnswer a = *this; a.MoveMs = ms; return a; }
};
TAnswer Pick(int item) { TAnswer a; a.Item = item; return a; }
// Leaves Kind at Pick, the value on which the driver types the password and confirms it.
TAnswer Type(const QString& password) { TAnswer a; a.Password = password; return a; }
TAnswer PressCancel() { TAnswer a; a.Kind = TAnswer::Cancel; return a; }
TAnswer PressEsc() { TAnswer a; a.Kind = TAnswer::Escape; return a; }

// One dialog as the user found it.
struct TSeen {
    QString Kind; // "choose" or "password"
    QString Title;
    QStringList Items;
    // An empty choice in a combo box reads as -1, so -2 shows that the index was not read at all.
    int Current = -2;
    // Starts as the opposite of what the tests expect, so a dialog whose button was not examined
    // cannot pass as one with the button disabled.
    bool ChooseEnabled = true;       // before the user picked
    bool ChooseEnabledAfterPick = false;
    QString ToolTip;                 // after the pick
    bool Focused = false;            // the list or the edit holds the focus
    bool Masked = false;
    // Kept for comparing addresses; the window's centre is copied below, so later checks need not
    // reach into the widget.
    QWidget* Owner = nullptr;
    QPoint Centre, OwnerCentre;
};

// Answers the live modal dialogs in turn; a dialog nobody expected is cancelled and fails
// the test.
class TDialogDriver {
public:
    // Must exist before the call that opens a dialog, since that call does not return until the
    // dialog closes. The timer fires inside the dialog's own event loop and answers from there.
    // The moment is held by reference and must outlive the driver.
    TDialogDriver(QList<TAnswer> answers, QDateTime& moment) : FAnswers(std::move(answers)), FMoment(moment)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FTimer.start();
    }

    QList<TSeen> Seen;
    QStringList Kinds() const
    {
        QStringList k;
        for (const TSeen& s : Seen)
            k << s.Kind;
        return k;
    }

private:
    void Tick()
    {
        // Null when no modal dialog is open. A widget equal to FLast has been answered already and
        // may still be closing, so it must not use up another answer.
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == FLast)
            return;
        // Marked before anything is done to the dialog, so that a tick arriving while it is still
        // being handled returns at the check above.
        FLast = w;
        // The dialog has to be closed as well as reported; left open, it would keep the code under
        // test waiting and the test would hang.
        if (FAnswers.isEmpty()) {
            ADD_FAILURE() << "unexpected dialog " << w->windowTitle().toStdString();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        const TAnswer a = FAnswers.takeFirst();
        // The clock moves while the dialog is still open, so code that compares the time before
        // and after the dialog sees the difference.
        FMoment = FMoment.addMSecs(a.MoveMs);
        // Runs after the clock has moved and before the dialog is examined or answered, as if
        // something happened while the user was still thinking.
        if (a.During)
            a.During();
        // The dialog's state is copied before the answer, because the click or key press closes
        // it.
        TSeen s;
        s.Title = w->windowTitle();
        s.Owner = w->parentWidget();
        s.Centre = w->frameGeometry().center();
        if (s.Owner)
            s.OwnerCentre = s.Owner->frameGeometry().center();
        if (auto* c = qobject_cast<TChooseSignerForm*>(w)) {
            s.Kind = "choose";
            for (int i = 0; i < c->edtCertName->count(); ++i)
                s.Items << c->edtCertName->itemText(i);
            s.Current = c->edtCertName->currentIndex();
            // Read before the pick; the same button is read again after it, so both states are on
            // record.
            s.ChooseEnabled = c->btnChoose->isEnabled();
            s.Focused = c->focusWidget() == c->edtCertName;
            if (a.Kind == TAnswer::Pick) {
                // Selecting the entry is expected to enable the button and set the tooltip. Both
                // are read before the click, while the dialog is still open.
                c->edtCertName->setCurrentIndex(a.Item);
                s.ChooseEnabledAfterPick = c->btnChoose->isEnabled();
                s.ToolTip = c->edtCertName->toolTip();
                QTest::mouseClick(c->btnChoose, Qt::LeftButton);
            } else if (a.Kind == TAnswer::Cancel) {
                QTest::mouseClick(c->btnCancel, Qt::LeftButton);
            } else {
                QTest::keyClick(c, Qt::Key_Escape);
            }
        } else if (auto* p = qobject_cast<TEnterPasswordForm*>(w)) {
            s.Kind = "password";
            s.Focused = p->focusWidget() == p->edtPassword;
            // Tells whether the edit hides what is typed; read before any key is sent.
            s.Masked = p->edtPassword->echoMode() == QLineEdit::Password;
            if (a.Kind == TAnswer::Pick) {
                QTest::keyClicks(p->edtPassword, a.Password);
                QTest::keyClick(p->edtPassword, Qt::Key_Return); // "Ввод" is the default button
            } else if (a.Kind == TAnswer::Cancel) {
                QTest::mouseClick(p->btnCancel, Qt::LeftButton);
            } else {
                QTest::keyClick(p, Qt::Key_Escape);
            }
        } else {
            // A modal widget of neither known class is reported and, if it is a dialog, closed, so
            // the caller gets control back.
            s.Kind = "other";
            ADD_FAILURE() << "unknown dialog " << s.Title.toStdString();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
        Seen.append(s);
    }

    QList<TAnswer> FAnswers;
    QDateTime& FMoment;
    QTimer FTimer;
    // Becomes null when the dialog is destroyed. A plain pointer could match a later dialog
    // created at the same address, and that dialog would then be left unanswered.
    QPointer<QWidget> FLast;
};

// A detached CMS signature checked by OpenSSL over content, with its signing time as
// "YYYYMMDDHHMMSS" (empty when it has none).
struct TVerdict {
    // Says only that the signature fits the content; the certificate's chain is not checked.
    bool Valid = false;
    QString SigningTime;
    QString SignerCN;
};

TVerdict VerifyDetached(const QByteArray& der, const QByteArray& content)
{
    TVerdict v;
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
    // Undecodable input gives the default verdict: not valid and without a time.
    if (!cms)
        return v;
    BIO* in = BIO_new_mem_buf(content.constData(), int(content.size()));
    // The signer's certificate is taken from the message, since no others are supplied, and its
    // chain is left unchecked, so no authority store is needed. CMS_BINARY makes the content count
    // byte for byte, which matters for files with line ends and zero bytes.
    v.Valid = CMS_verify(cms, nullptr, nullptr, in, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
    BIO_free(in);
    STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
    // The time is read only when there is exactly one signer; with none or several it stays empty.
    if (CMS_SignerInfo* si = sk_CMS_SignerInfo_num(infos) == 1 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr) {
        // The search starts at -1, before the first attribute, and returns a negative index when
        // there is no signing time.
        const int at = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1);
        if (X509_ATTRIBUTE* attr = at >= 0 ? CMS_signed_get_attr(si, at) : nullptr) {
            ASN1_TYPE* t = X509_ATTRIBUTE_get0_type(attr, 0);
            struct tm tm {};
            // Both ASN.1 time types are accepted. Their union members are pointers to the same
            // string structure, so reading through utctime serves for either. In struct tm years
            // count from 1900 and months from 0, so 126 and 4 are printed as 202605.
            if (t && (t->type == V_ASN1_UTCTIME || t->type == V_ASN1_GENERALIZEDTIME) &&
                ASN1_TIME_to_tm(t->value.utctime, &tm) == 1)
                v.SigningTime = QString::asprintf("%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                                                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        }
    }
    CMS_ContentInfo_free(cms);
    // A failed verification leaves entries in OpenSSL's error queue for this thread; they must not
    // be seen by code that reads the queue later.
    ERR_clear_error();
    return v;
}

// Takes the display name from the signature component itself, so the expected list entries follow
// its naming rule instead of repeating it here.
QString CertNameOf(const QByteArray& der)
{
    TSimpleSignVerify s;
    TCertInfo info;
    s.GetCertificateInfoFromStream(der, info);
    return info.CertName;
}

QString PasswordTitle(const QString& name)
{
    return "Введите пароль для доступа к контейнеру \"" + name + "\"";
}

// The message has three lines separated by carriage return and line feed, and it is compared
// whole.
const QString KNoCertificate = "Нет ни одного подходящего сертификата.\r\n"
                               "Если у вас есть носитель ключевой информации, вставьте его в USB-порт компьютера.\r\n"
                               "Если носителя нет, убедитесь, что CryptoService запущен и повторите операцию";
// A token container is named by the token's label, a backslash and the key's label. The choice
// dialog shows the certificate's name instead, so these names are not compared with its entries.
const QString KNameA = TokenLabel + "\\ключ A";
const QString KNameB = TokenLabel + "\\ключ B";

// The token world is shared by the tests, while the service, the components, the clock and the
// folder are new for each. A test that changes the shared world has to put it back.
class SignEDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(World.Ready) << World.Failure.toStdString();
        World.Folders.Enter();
        ASSERT_GT(Service.Start(), 0);
        ASSERT_TRUE(Files.isValid());
        Signer.CryptoPort = Service.Port();
        SignED.setObjectName("SignED");
        SignED.SetSimpleSignVerify(&Signer);
        Identities = Service.Identities();
        // The token does not keep its key pairs in a fixed order: the list's order decides
        // where A and B stand.
        TContainerList list;
        // Asks for the same kind of list the dialog is expected to offer, so that the tests can
        // pick by position.
        Signer.GetContainerList(list, coListWithCert);
        for (const TContainerListEntry& e : list) {
            const QString& name = e.Object->ContainerName;
            if (e.Object->ProviderType == uint32_t(ProviderTypeCryptoService))
                ServiceNames << name;
            else if (name == KNameA)
                IndexA = int(Items.size());
            else if (name == KNameB)
                IndexB = int(Items.size());
            // Entries for the two token keys are shown by certificate name, and service entries by
            // their container name.
            Items << (name == KNameA   ? CertNameOf(World.CertAOnToken)
                      : name == KNameB ? CertNameOf(World.CertB)
                                       : name);
        }
        ASSERT_EQ(Items.size(), 4);
        // The service certificates must be the last two. The tests rely on it when they pick 2 or
        // 3 and type the password of Identities[0] or Identities[1].
        ASSERT_EQ(ServiceNames, Items.mid(2));
        ASSERT_GE(IndexA, 0);
        ASSERT_GE(IndexB, 0);
        // Drops the requests made by the listing above, so that a test counts only its own.
        Service.ClearRequests();
    }

    // A's URI, as the token lists it.
    QString UriOfA()
    {
        TContainerList list;
        // This mode is expected to give A's entry first. With an empty list the result is an empty
        // string, which the caller checks. The requests are cleared again so that looking up the
        // URI leaves no trace in a later count.
        Signer.GetContainerList(list, coListOnlyContainerCert);
        Service.ClearRequests();
        return list.isEmpty() ? QString() : list.first().Object->FQCN;
    }

    QString WriteText(const QString& name, const QByteArray& bytes)
    {
        const QString path = Files.path() + "/" + name;
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    QList<fakecs::TRecordedRequest> RequestsOf(const QString& type) const
    {
        QList<fakecs::TRecordedRequest> found;
        for (const fakecs::TRecordedRequest& r : Service.Requests())
            if (r.Type == type)
                found << r;
        return found;
    }

    // Signs with the dialogs answered; the exception's text, if one came, goes to raised.
    std::optional<bool> Sign(const QList<TAnswer>& answers, const QByteArray& text, QByteArray& signature,
                             TCertInfo* info, TDateTime time, QString& raised, QList<TSeen>* seen = nullptr)
    {
        // Created before the call, since SignBuffer blocks in its dialogs, and destroyed on
        // return, so its timer cannot answer dialogs of a later signing.
        TDialogDriver driver(answers, Moment);
        // Tells three outcomes apart: true is signed, false is cancelled by the user, and an empty
        // value means an exception came.
        std::optional<bool> result;
        try {
            result = SignED.SignBuffer(text, signature, info, time);
        } catch (const Exception& e) {
            // Written only on an exception and not cleared beforehand, so a caller that reuses the
            // string must clear it between signings.
            raised = e.Message();
        }
        // Filled after an exception too, so a test can check which dialogs came before the
        // failure.
        if (seen)
            *seen = driver.Seen;
        return result;
    }

    TStandardWorld& World = StandardWorld();
    fakecs::TFakeCryptoService Service;
    QList<fakecs::TIdentity> Identities;
    QStringList ServiceNames;
    QStringList Items; // what the choice offers, in list order
    int IndexA = -1, IndexB = -1;
    TSimpleSignVerify Signer;
    // Declared after Signer and therefore destroyed before it, so the component it points to
    // outlives it.
    TSignED SignED;
    QDateTime Moment{QDate(2026, 5, 14), QTime(10, 0, 0)};
    // Reads Moment at each call, so a change made by the dialog driver is the new time at once. It
    // stands after Moment because it refers to it.
    TClockOverride Clock{[this] { return Moment; }};
    QTemporaryDir Files;
};

// Follows the container description through its states: present but empty at first, filled by a
// choice, kept when the same name is set again, and null once another name is set. Callers must
// therefore expect both an empty description and none.
TEST_F(SignEDTest, ComponentDefaultsAndTheContainerNameSetter)
{
    EXPECT_EQ(SignED.About(), "KORX ClientDSLogin v0.8");
    // The setter accepts a text but changes nothing; the next line still finds the fixed one.
    SignED.SetAbout("other");
    EXPECT_EQ(SignED.About(), "KORX ClientDSLogin v0.8");
    EXPECT_FALSE(SignED.SilentMode);
    EXPECT_TRUE(SignED.Password.isEmpty());
    ASSERT_NE(SignED.ContainerInfo(), nullptr);
    EXPECT_TRUE(SignED.ContainerInfo()->ContainerName.isEmpty());
    EXPECT_EQ(SignED.ContainerInfo()->ProviderType, 0u);

    // An interactive choice leaves its description held; the same name keeps it, another drops it.
    QByteArray signature;
    QString raised;
    SignED.Password.clear();
    // The choice is made and the password dialog is then cancelled. Nothing is signed, yet the
    // name and description of the chosen container stay, which the checks below depend on.
    Sign({Pick(IndexA), PressCancel()}, "text", signature, nullptr, 0, raised);
    ASSERT_TRUE(raised.isEmpty()) << raised.toStdString();
    ASSERT_EQ(SignED.ContainerNameAsContId(), KNameA) << SignED.ContainerNameAsContId().toStdString();
    const TContainerInfo* held = SignED.ContainerInfo();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->ContainerName, KNameA);
    SignED.SetContainerNameAsContId(KNameA);
    // Compares addresses: the very same object must be kept, not an equal new one.
    EXPECT_EQ(SignED.ContainerInfo(), held);
    SignED.SetContainerNameAsContId("другой");
    EXPECT_EQ(SignED.ContainerInfo(), nullptr);
    EXPECT_EQ(SignED.ContainerNameAsContId(), "другой");

    // The signature component it points to may go: the reference goes with it.
    auto* other = new TSimpleSignVerify;
    SignED.SetSimpleSignVerify(other);
    EXPECT_EQ(SignED.SimpleSignVerify(), other);
    // Deleted without telling SignED, which must notice by itself that its component is gone.
    delete other;
    EXPECT_EQ(SignED.SimpleSignVerify(), nullptr);

    // The signature login's data module holds one, wired to its own signature component.
    TdmClientLoginThreadDS dm({});
    ASSERT_NE(dm.SignED, nullptr);
    EXPECT_EQ(dm.SignED->objectName(), "SignED");
    EXPECT_EQ(dm.SignED->SimpleSignVerify(), dm.SimpleSignVerify.get());
}

// Each row runs one signing and compares the dialogs shown, the result and whether anyone was
// asked to sign. With several containers the choice comes first and the password second; with a
// single one the choice is skipped. A cancel in either dialog gives false, without an exception
// and without a signature.
TEST_F(SignEDTest, DialogPaths)
{
    const QStringList& several = Items;
    struct TRow {
        const char* Name;
        std::function<void()> Setup;  // runs first (may move the world)
        QList<TAnswer> Answers;
        QStringList Kinds;            // the dialogs shown, in order
        QString PasswordTitle;        // of the password dialog, when one shows
        std::optional<bool> Result;   // empty: raised
        QString Raised;
        bool SignRequest;             // a signature was asked of the token or the service
    };
    // An address where the service cannot be reached, for the row that needs its certificates out
    // of the list.
    vgtest::TRefusingPort down;
    const QString my = World.Folders.StoreFolder();
    const QList<TRow> rows = {
        {"several: A chosen, its PIN typed", {}, {Pick(IndexA), Type(UserPin)},
         {"choose", "password"}, PasswordTitle(KNameA), true, {}, true},
        {"several: a service certificate chosen, its password typed", {},
         {Pick(2), Type(Identities[0].Password)}, {"choose", "password"},
         PasswordTitle(ServiceNames[0]), true, {}, true},
        {"several: Cancel", {}, {PressCancel()}, {"choose"}, {}, false, {}, false},
        {"several: Esc", {}, {PressEsc()}, {"choose"}, {}, false, {}, false},
        {"several: the password dialog cancelled", {}, {Pick(IndexB), PressCancel()},
         {"choose", "password"}, PasswordTitle(KNameB), false, {}, false},
        {"one: A alone, only its password asked",
         [&] {
             // With the personal store's folder moved away and the service out of reach, A is the
             // only container left to offer. The row depends on this to see the password dialog
             // alone.
             ASSERT_TRUE(QDir().rename(my, my + "-away"));
             Signer.CryptoPort = down.Port();
         },
         {Type(UserPin)}, {"password"}, PasswordTitle(KNameA), true, {}, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        SignED.SetSimpleSignVerify(&Signer);
        // The component keeps its password and container name between signings, and the last row
        // changes the port. Each row therefore starts from the same state, whatever ran before it.
        SignED.Password.clear();
        SignED.SetContainerNameAsContId({});
        Signer.CryptoPort = Service.Port();
        Service.ClearRequests();
        if (row.Setup)
            row.Setup();
        QByteArray signature;
        TCertInfo info;
        QString raised;
        QList<TSeen> seen;
        const std::optional<bool> result =
            Sign(row.Answers, "данные для подписи", signature, &info, 0, raised, &seen);
        // Puts the folder back for the rows and tests that share the world. In rows that did not
        // move it there is nothing to rename, and the call merely returns false.
        QDir().rename(my + "-away", my);

        QStringList kinds;
        for (const TSeen& s : seen)
            kinds << s.Kind;
        EXPECT_EQ(kinds, row.Kinds);
        EXPECT_EQ(result, row.Result);
        EXPECT_EQ(raised, row.Raised);
        for (const TSeen& s : seen) {
            EXPECT_TRUE(s.Focused) << s.Kind.toStdString();
            if (s.Kind == "choose") {
                EXPECT_EQ(s.Title, "Выберите сертификат для подписи:");
                EXPECT_EQ(s.Items, several);
                // No entry is chosen in advance, so the user has to pick one before the button
                // becomes usable.
                EXPECT_EQ(s.Current, -1);
                EXPECT_FALSE(s.ChooseEnabled);
                if (row.Answers.first().Kind == TAnswer::Pick) {
                    EXPECT_TRUE(s.ChooseEnabledAfterPick);
                    // The tooltip must carry the full text of the chosen entry.
                    EXPECT_EQ(s.ToolTip, several.value(row.Answers.first().Item));
                }
            } else {
                EXPECT_EQ(s.Title, row.PasswordTitle);
                EXPECT_TRUE(s.Masked);
            }
        }
        const bool serviceSigned = !RequestsOf("sign").isEmpty();
        // A signature must be present exactly when the row expects signing, so cancelled rows also
        // prove that the buffer stayed empty.
        EXPECT_EQ(!signature.isEmpty(), row.SignRequest);
        if (row.Result == true) {
            // The password typed last stays in the component after a successful signing; the
            // silent mode test builds on this.
            EXPECT_EQ(SignED.Password, row.Answers.last().Password);
        }
        // The provider type reported in info decides whether the service should have seen a sign
        // request: a token signature must leave it without one.
        EXPECT_EQ(serviceSigned, row.SignRequest && info.ProviderType == uint32_t(ProviderTypeCryptoService));
    }
}

TEST_F(SignEDTest, OneContainerWithoutPasswordSignsAtOnce)
{
    // Shared between this test and the recording signer, so that the calls made through SignED can
    // be read back here.
    auto script = std::make_shared<logintest::TSignerScript>();
    TContainerListEntry entry = logintest::Container("Ключ без пароля", ProviderTypePkcs11Token, "pkcs11:x");
    // This flag is what makes the password dialog unnecessary; together with the single container
    // it leaves no dialog at all.
    entry.Object->IsPasswordSet = false;
    script->Containers = {entry};
    logintest::TRecordingSigner recording(script);
    SignED.SetSimpleSignVerify(&recording);
    // A password left from earlier must reach the signer unchanged, since no dialog replaces it.
    SignED.Password = "старый";

    QByteArray signature;
    QString raised;
    QList<TSeen> seen;
    const TDateTime time = 46156.5;
    EXPECT_EQ(Sign({}, "текст", signature, nullptr, time, raised, &seen), true);
    EXPECT_TRUE(seen.isEmpty());
    // One listing and one signing in this order, and no further calls to the signer.
    EXPECT_EQ(script->Events, QStringList({"list", "signByCont"}));
    EXPECT_EQ(script->ContainerFQCN, "pkcs11:x");
    EXPECT_EQ(script->KeyPassword, "старый");
    // With no dialog there is no time to add, so the given time arrives exactly as passed.
    EXPECT_EQ(script->SigningTime, time);
    EXPECT_EQ(signature, script->Signature);
    EXPECT_EQ(SignED.ContainerNameAsContId(), "Ключ без пароля");
}

// A given time advances by the seconds the user spent, cut to whole ones: 7600 ms adds 7 seconds,
// or 7/86400 of a day, and 999 ms adds nothing. Time 0 stays 0 however long the dialog was open,
// because adding to it would turn the request for the signer's own time into a real date.
TEST_F(SignEDTest, SigningTimeGrowsByTheWholeSecondsSpentInTheDialogs)
{
    auto script = std::make_shared<logintest::TSignerScript>();
    // One container with a password, so a single dialog opens and the whole clock movement falls
    // inside it.
    script->Containers = {logintest::Container("Ключ", ProviderTypePkcs11Token, "pkcs11:k")};
    logintest::TRecordingSigner recording(script);
    SignED.SetSimpleSignVerify(&recording);
    const TDateTime given = 46156.5;
    const struct {
        TDateTime Given;
        int MoveMs;
        TDateTime Expected;
    } rows[] = {
        {given, 7600, given + 7 / 86400.0},
        {given, 999, given},
        {given, -5000, given},   // a clock put back adds nothing
        {0, 7600, 0},            // 0 asks for the signer's own time
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.MoveMs);
        QByteArray signature;
        QString raised;
        // Moment is not reset between rows. Only the difference during the dialog counts, so the
        // starting point does not matter.
        ASSERT_EQ(Sign({Type("pw").Moved(row.MoveMs)}, "текст", signature, nullptr, row.Given, raised), true)
            << raised.toStdString();
        EXPECT_EQ(script->SigningTime, row.Expected);
        EXPECT_EQ(script->KeyPassword, "pw");
    }

    // A component on a window centres its dialogs on that window.
    QWidget window;
    window.setGeometry(60, 40, 640, 480); // inside the offscreen screen
    window.show();
    // Declared after the window and so destroyed first; the window then has no stack object left
    // among its children to delete.
    TSignED owned(&window);
    owned.SetSimpleSignVerify(&recording);
    // The driver is used directly because the helper signs with the fixture's component, not with
    // this one. It must stay alive until SignBuffer returns.
    TDialogDriver driver({Type("pw")}, Moment);
    QByteArray signature;
    EXPECT_TRUE(owned.SignBuffer("текст", signature, nullptr, 0));
    ASSERT_EQ(driver.Seen.size(), 1);
    EXPECT_EQ(driver.Seen[0].Owner, &window);
    // Allows two pixels, since halving odd widths and heights rounds.
    EXPECT_LE((driver.Seen[0].Centre - driver.Seen[0].OwnerCentre).manhattanLength(), 2);
}

// Silent mode must sign or raise without any dialog, so each silent call gets an empty list of
// answers and the driver fails the test if a dialog appears. The password and the container have
// to be set on the component beforehand.
TEST_F(SignEDTest, SilentMode)
{
    SignED.SilentMode = true;
    QByteArray signature;
    QString raised;
    QList<TSeen> seen;

    // No name: nothing listed, nothing shown.
    EXPECT_EQ(Sign({}, "текст", signature, nullptr, 0, raised, &seen), std::nullopt);
    EXPECT_EQ(raised, "Не задано имя контейнера.");
    // A name of spaces counts as no name.
    SignED.SetContainerNameAsContId("   ");
    raised.clear();
    EXPECT_EQ(Sign({}, "текст", signature, nullptr, 0, raised, &seen), std::nullopt);
    EXPECT_EQ(raised, "Не задано имя контейнера.");
    // Without a name the failure comes before the service is asked for anything.
    EXPECT_TRUE(Service.Requests().isEmpty());

    // A token's container is named by its URI; the description comes from the token.
    const QString uri = UriOfA();
    ASSERT_FALSE(uri.isEmpty());
    SignED.SetContainerNameAsContId(uri);
    // Set by hand, since there is no dialog to ask for it. The text is the token's PIN.
    SignED.Password = UserPin;
    TCertInfo info;
    raised.clear();
    EXPECT_EQ(Sign({}, "текст", signature, &info, 0, raised, &seen), true) << raised.toStdString();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(info.ProviderType, ProviderTypePkcs11Token);
    EXPECT_TRUE(VerifyDetached(signature, "текст").Valid);
    EXPECT_TRUE(Service.Requests().isEmpty());

    // Any other name is no key set.
    for (const QString& name : {QString("pkcs11:token=Нет;object=нет"), KNameA}) {
        SCOPED_TRACE(name.toStdString());
        SignED.SetContainerNameAsContId(name);
        signature.clear();
        raised.clear();
        EXPECT_EQ(Sign({}, "текст", signature, nullptr, 0, raised, &seen), std::nullopt);
        EXPECT_EQ(raised, "Ключевой набор не существует");
        EXPECT_TRUE(signature.isEmpty());
    }

    // A service certificate signs silently through the description an interactive signing left.
    SignED.SilentMode = false;
    SignED.SetContainerNameAsContId({});
    raised.clear();
    // Entry 3 is the second service certificate, hence Identities[1]. This signing leaves both the
    // description and the password in the component, and the silent one below uses them.
    ASSERT_EQ(Sign({Pick(3), Type(Identities[1].Password)}, "первый", signature, nullptr, 0,
                   raised),
              true)
        << raised.toStdString();
    SignED.SilentMode = true;
    // Cleared after the interactive signing, so the counts below cover only the silent one.
    Service.ClearRequests();
    signature.clear();
    EXPECT_EQ(Sign({}, "второй", signature, nullptr, 0, raised, &seen), true) << raised.toStdString();
    EXPECT_TRUE(seen.isEmpty());
    // The held description is enough: the certificates are not listed again, and the one request
    // carries the remembered password and certificate id.
    EXPECT_TRUE(RequestsOf("list").isEmpty());
    ASSERT_EQ(RequestsOf("sign").size(), 1);
    EXPECT_EQ(RequestsOf("sign")[0].Children.value("Password"), Identities[1].Password);
    EXPECT_EQ(RequestsOf("sign")[0].Children.value("CertificateId"), Identities[1].Id);
}

// The clock stands at 10:00:00 local; the given time is the server's, two hours on.
TEST_F(SignEDTest, SignFileByTokenAndByServiceCertificate)
{
    QByteArray content("договор №17\r\n");
    // The length is given because the first byte is zero and would end a plain C string. The 16
    // bytes are the 15 characters of the literal and its closing zero byte. Together with the line
    // end above, they show that the file is signed as raw bytes.
    content.append(QByteArray("\x00\x01\xFF binary tail", 16));
    const QString path = WriteText("договор.bin", content);
    const TDateTime given = EncodeDateTime(2026, 5, 14, 12, 0, 0, 0);

    struct TRow {
        const char* Name;
        bool Service;
        TDateTime Given;
        // The token row reads the time back from the signature itself, the service row from the
        // request. The request's text has no leading zeros: five past the hour would be a bare 5.
        QString Expected; // the signing time: "YYYYMMDDHHMMSS" in the signature, or the request's text
    };
    const TRow rows[] = {
        {"token A, a given time", false, given, "20260514120007"},
        {"token A, time 0: the clock's moment", false, 0, "20260514100007"},
        {"service certificate, a given time", true, given, "2026-5-14T12:0:7Z"},
        {"service certificate, time 0: the clock's moment", true, 0, "2026-5-14T10:0:7Z"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row moves the clock by 7.6 seconds. Without the reset, the second row would end at
        // 10:00:15 instead of 10:00:07.
        Moment = QDateTime(QDate(2026, 5, 14), QTime(10, 0, 0));
        Service.ClearRequests();
        // Drops the container held from the row before.
        SignED.SetContainerNameAsContId({});
        const int item = row.Service ? 2 : IndexA;
        const QString password = row.Service ? Identities[0].Password : QString(UserPin);
        QByteArray signature;
        TCertInfo info;
        QString raised;
        std::optional<bool> result;
        {
            // The two dialogs take 3000 and 4600 ms, together 7600, which is 7 whole seconds. A
            // given 12:00:00 therefore becomes 12:00:07, and time 0 gives the clock's 10:00:07.
            TDialogDriver driver({Pick(item).Moved(3000), Type(password).Moved(4600)}, Moment);
            try {
                result = SignED.SignFile(path, signature, &info, row.Given);
            } catch (const Exception& e) {
                raised = e.Message();
            }
            // Checked inside the block, because the driver and its record end with it.
            EXPECT_EQ(driver.Kinds(), QStringList({"choose", "password"}));
        }
        ASSERT_EQ(result, true) << raised.toStdString();
        if (row.Service) {
            EXPECT_EQ(info.ProviderType, uint32_t(ProviderTypeCryptoService));
            const QList<fakecs::TRecordedRequest> signs = RequestsOf("sign");
            ASSERT_EQ(signs.size(), 1);
            EXPECT_EQ(signs[0].Children.value("Password"), password);
            EXPECT_EQ(signs[0].Children.value("SigningTime"), row.Expected);
            // The service's signature arrives as base64 and has to be decoded first; the token's,
            // checked in the other branch, is DER already.
            const TVerdict v = VerifyDetached(QByteArray::fromBase64(signature), content);
            EXPECT_TRUE(v.Valid);
        } else {
            EXPECT_EQ(info.ProviderType, ProviderTypePkcs11Token);
            EXPECT_EQ(info.CertName, CertNameOf(World.CertAOnToken));
            EXPECT_TRUE(RequestsOf("sign").isEmpty());
            const TVerdict v = VerifyDetached(signature, content);
            EXPECT_TRUE(v.Valid);
            EXPECT_EQ(v.SigningTime, row.Expected);
        }
    }
}

// The order of the checks shows through the dialogs: an unreadable path fails before any dialog
// opens, while an empty file or a wrong password fails only after both are answered.
TEST_F(SignEDTest, BadFilesAndPasswordsGetTheirTexts)
{
    QByteArray signature;
    QString raised;
    std::optional<bool> result;
    // Clears the signature, text and result before each call, so that nothing left from the call
    // before can satisfy a check. Returns the kinds of dialogs that were shown.
    const auto signFile = [&](const QString& path, const QList<TAnswer>& answers) {
        TDialogDriver driver(answers, Moment);
        signature.clear();
        raised.clear();
        result.reset();
        try {
            result = SignED.SignFile(path, signature, nullptr, 0);
        } catch (const Exception& e) {
            raised = e.Message();
        }
        return driver.Kinds();
    };

    // The file is read before anything is listed or shown.
    const QString missing = Files.path() + "/нет такого.txt";
    EXPECT_TRUE(signFile(missing, {}).isEmpty());
    EXPECT_EQ(raised, "Файл " + missing + " не найден");
    const QString folder = Files.path() + "/папка";
    // A folder exists but cannot be read as a file, so it gets the text about a file in use and
    // not the one about a missing file.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(signFile(folder, {}).isEmpty());
    EXPECT_EQ(raised, "Выполнение операции невозможно, т.к. файл " + folder + " используется другим процессом.");
    // Nothing was listed for either path, so the service has no request on record.
    EXPECT_TRUE(Service.Requests().isEmpty());
    EXPECT_TRUE(signature.isEmpty());

    // An empty file is refused by the signer, after the dialogs.
    const QString empty = WriteText("пустой.txt", {});
    EXPECT_EQ(signFile(empty, {Pick(IndexA), Type(UserPin)}), QStringList({"choose", "password"}));
    EXPECT_EQ(raised, "Нельзя подписывать пустые файлы");

    // Wrong passwords: the token's and the service's texts.
    const QString file = WriteText("акт.txt", "акт сверки");
    EXPECT_EQ(signFile(file, {Pick(IndexA), Type("0000")}).size(), 2);
    EXPECT_EQ(raised, "Смарт-карта недоступна - указан неверный PIN-код.");
    EXPECT_TRUE(signature.isEmpty());
    EXPECT_EQ(signFile(file, {Pick(2), Type("wrong")}).size(), 2);
    EXPECT_EQ(raised, "Неверный пароль");
    EXPECT_TRUE(signature.isEmpty());
    // The empty result means that a wrong password raises; false is kept for a cancel by the user.
    EXPECT_EQ(result, std::nullopt);
}

// In a child process, whose tokens are set up before its first listing: an empty token
// folder and no crypto service.
void ExpectNoContainer(TTokenWorld& world)
{
    world.UseEmptyTokenFolder("empty-tokens");
    // No service answers on this port, so the only other source of certificates is closed as well.
    vgtest::TRefusingPort down;
    TSimpleSignVerify signer;
    signer.CryptoPort = down.Port();
    TSignED signED;
    signED.SetSimpleSignVerify(&signer);
    QByteArray signature;
    QString text;
    try {
        signED.SignBuffer("текст", signature, nullptr, 0);
    } catch (const Exception& e) {
        text = e.Message();
    }
    const bool ok = text == KNoCertificate && signature.isEmpty();
    // The parent process matches this line on the error stream. On a mismatch the actual text is
    // printed, so the report shows what came instead.
    fprintf(stderr, ok ? "three lines\n" : "other: %s\n", text.toUtf8().constData());
    // Ends the child at once, without destructors or exit handlers, and passes the verdict as the
    // exit code: 0 for the expected text, 1 for anything else.
    _exit(ok ? 0 : 1);
}

// Stands outside the fixture, because SetUp there already lists containers, and the child must do
// its setup before its first listing.
TEST(SignEDNoneTest, NoContainerAtAllIsTheThreeLines)
{
    // In this style the child runs the test program anew up to the tested statement instead of
    // continuing a copy of the parent, so it starts without tokens loaded by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TTokenWorld world;
    EXPECT_EXIT(ExpectNoContainer(world), ::testing::ExitedWithCode(0), "three lines");
}

// Covers a missing signature component in three forms, unset, deleted before the call and deleted
// during it, and then an empty text.
TEST_F(SignEDTest, BadInputGetsItsText)
{
    QByteArray signature;
    QString raised;

    // No signature component, or one that has gone.
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed);
        if (destroyed) {
            auto* gone = new TSimpleSignVerify;
            SignED.SetSimpleSignVerify(gone);
            delete gone;
        } else {
            SignED.SetSimpleSignVerify(nullptr);
        }
        raised.clear();
        EXPECT_EQ(Sign({}, "текст", signature, nullptr, 0, raised), std::nullopt);
        // The trailing space belongs to the expected text.
        EXPECT_EQ(raised, "SignED: Не заданно свойство SimpleSignVerify ");
        EXPECT_TRUE(signature.isEmpty());
    }

    // One that goes while its dialog is open.
    auto* going = new TSimpleSignVerify;
    // Points at the same service, so the list on offer has the same order as in SetUp and IndexA
    // is still valid.
    going->CryptoPort = Service.Port();
    SignED.SetSimpleSignVerify(going);
    TAnswer pin = Type(UserPin);
    // Deletes the component while the password dialog is open and SignBuffer is waiting inside it.
    // After the dialog closes, SignED must look at its reference again; using the pointer it had
    // before would touch a destroyed object.
    pin.During = [going] { delete going; };
    raised.clear();
    EXPECT_EQ(Sign({Pick(IndexA), pin}, "текст", signature, nullptr, 0, raised), std::nullopt);
    EXPECT_EQ(raised, "SignED: Не заданно свойство SimpleSignVerify ");
    EXPECT_TRUE(signature.isEmpty());
    // Back to the fixture's component, which the last part needs.
    SignED.SetSimpleSignVerify(&Signer);

    // An empty text is refused by the signer, after the dialogs.
    QList<TSeen> seen;
    raised.clear();
    // Entry 0 is one of the two token keys, whichever the token lists first, so the PIN fits
    // without knowing the order.
    EXPECT_EQ(Sign({Pick(0), Type(UserPin)}, QByteArray(), signature, nullptr, 0, raised,
                   &seen),
              std::nullopt);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(raised, "Нельзя подписывать пустые файлы");
    EXPECT_TRUE(signature.isEmpty());
}

// Both dialogs with long real entries, for looking at: written only when VG_SCREENSHOT_DIR
// names a folder.
TEST_F(SignEDTest, ScreenshotsOfTheDialogs)
{
    // Without the variable the test is skipped, so normal runs write no pictures.
    const QString dir = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";
    TChooseSignerForm choose;
    choose.SetItems(Items);
    choose.show();
    choose.edtCertName->setCurrentIndex(2);
    // Lets the window lay itself out and paint before its picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(choose.grab().save(dir + "/sign-choose-signer.png"));
    // The list drops down wide enough for the whole names.
    choose.edtCertName->showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = choose.edtCertName->view()->window();
    // The column's size hint is the width of the longest entry, so a narrower list would cut names
    // off.
    EXPECT_GE(popup->width(), choose.edtCertName->view()->sizeHintForColumn(0));
    EXPECT_TRUE(popup->grab().save(dir + "/sign-choose-signer-list.png"));
    choose.edtCertName->hidePopup();

    TEnterPasswordForm password;
    password.setWindowTitle(PasswordTitle(ServiceNames[0]));
    password.show();
    // A long text, so the picture shows how the edit looks when its content may not fit.
    password.edtPassword->setText("очень-длинный-пароль-ключа-Иванова-2026");
    QCoreApplication::processEvents();
    EXPECT_TRUE(password.grab().save(dir + "/sign-enter-password.png"));
    printf("choose: %s\npassword: %s\n", choose.windowTitle().toUtf8().constData(),
           password.windowTitle().toUtf8().constData());
}

} // namespace
