// The login dialog and the login component, driven offscreen against the fake exchange.
#include "LoginTestSupport.h"

#include "components/krxClientLogin.h"
#include "components/krxClientLoginFm.h"
#include "platform/MessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gmock/gmock.h>

using namespace logintest;

namespace {

const QString KCaption = QStringLiteral("Varnelgrove v1.0.0.1");
const QString KSoftwareID = QStringLiteral("{8F2C1D7E-4A3B-4C5D-9E6F-112233445566}");

// A pick in the combo as the user makes it.
void Pick(TfmClientLogin& d, int index)
{
    // setCurrentIndex moves the selection without emitting activated, which Qt sends only for a
    // user's choice. The index has to be in place before the signal goes out, since a handler may
    // read the combo.
    d.ComboBoxLoginByEDSCertificateID->setCurrentIndex(index);
    emit d.ComboBoxLoginByEDSCertificateID->activated(index);
}

class LoginDialogTest : public LoginFakeTest {
public:
    void SetUp() override
    {
        LoginFakeTest::SetUp();
        // The hook runs inside the listing, while the combo is still in its waiting state, so what
        // it sees has to be saved there. Once Open returns, the combo shows the outcome of the
        // listing instead.
        Signer->OnEvent = [this](const QString& e) {
            // The dialog reads its list on the user-interface thread: look at it meanwhile.
            if (e == QLatin1String("list") && Dialog) {
                ComboTextWhileListing = Dialog->ComboBoxLoginByEDSCertificateID->currentText();
                ComboEnabledWhileListing = Dialog->ComboBoxLoginByEDSCertificateID->isEnabled();
            }
        };
    }
    void TearDown() override
    {
        // The dialog is freed before the base fixture is torn down, because it was given the
        // address of that fixture's Fake.
        Dialog.reset();
        LoginFakeTest::TearDown();
    }

    // Opens the dialog as the program does and waits for its first activation to end.
    TfmClientLogin& Open(TContainerList containers = {})
    {
        // The first activation after show() reads the list, so the containers and the signer
        // factory have to be in place before it.
        Signer->Containers = std::move(containers);
        Dialog = std::make_unique<TfmClientLogin>();
        Dialog->setWindowTitle(KCaption);
        Dialog->SetLoginData(KSoftwareID, Fake.LoginAddress(), {}, {}, {});
        Dialog->SetSignVerifyFactory(FactoryFor(Signer));
        Dialog->show();
        // The signer reports "list" while the combo still shows the waiting text, so processEvents
        // below lets the rest of the activation run. EXPECT_TRUE is used because ASSERT_TRUE needs
        // a function returning void, and this one returns the dialog.
        EXPECT_TRUE(WaitFor([this] { return Dialog->LoginMode() == lmEDS && Signer->Events.contains("list"); }));
        QCoreApplication::processEvents();
        return *Dialog;
    }

    bool LoginEnabled() const { return Dialog->ButtonLogin->isEnabled(); }
    // isHidden tells whether the edit itself was hidden, so the answer does not depend on the
    // window around it being on screen.
    bool KeyPasswordShown() const { return !Dialog->EditLoginByEDSCertificatePassword->isHidden(); }

    void WaitForAttemptEnd()
    {
        // The dialog's own flag is not enough, because a worker may still be finishing after the
        // flag drops. A failed ASSERT leaves this helper but not the calling test, which goes on
        // to its own checks.
        ASSERT_TRUE(WaitFor([this] { return !Dialog->IsLoginInProcess() && TWorkerThread::LiveCount() == 0; }));
    }

    TMessageBoxAnswerer Boxes;
    // Shared with the signers that FactoryFor hands out, so a test can set SignFailure or read
    // KeyPassword while the dialog is open.
    std::shared_ptr<TSignerScript> Signer = std::make_shared<TSignerScript>();
    std::unique_ptr<TfmClientLogin> Dialog;
    QString ComboTextWhileListing;
    // Starts true so that the EXPECT_FALSE in the opening test proves the hook ran; starting at
    // false, it would pass even if nothing had been listed.
    bool ComboEnabledWhileListing = true;
};

} // namespace

TEST_F(LoginDialogTest, OpensInSignatureModeShowingTheWaitingTextWhileListing)
{
    TfmClientLogin& d = Open();
    EXPECT_TRUE(d.RadioButtonLoginByEDS->isChecked());
    EXPECT_EQ(ComboTextWhileListing, TfmClientLogin::WaitingText);
    EXPECT_FALSE(ComboEnabledWhileListing);
    EXPECT_EQ(Signer->Events, QStringList{"list"});   // later activations read nothing

    // No certificate: the instruction, a disabled combo and no way to sign in.
    EXPECT_EQ(d.ComboBoxLoginByEDSCertificateID->count(), 1);
    EXPECT_EQ(d.ComboBoxLoginByEDSCertificateID->currentText(), TfmClientLogin::NoCertificateText);
    EXPECT_FALSE(d.ComboBoxLoginByEDSCertificateID->isEnabled());
    EXPECT_TRUE(d.ButtonRefreshCertificateList->hasFocus() || !d.isActiveWindow());
    EXPECT_FALSE(KeyPasswordShown());
    EXPECT_FALSE(LoginEnabled());
    EXPECT_EQ(Boxes.Count(), 0);

    // The signature component this build carries lists nothing either, unless a crypto
    // service answers at its standard port on this machine (a demo running beside the tests).
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, 49018);
    if (probe.waitForConnected(500))
        return;
    d.SetSignVerifyFactory({});
    d.ButtonRefreshCertificateList->click();
    EXPECT_EQ(d.ComboBoxLoginByEDSCertificateID->currentText(), TfmClientLogin::NoCertificateText);
    EXPECT_EQ(Boxes.Count(), 0);
}

// Each row opens a fresh dialog, runs its action and then checks the Login button, the
// key-password edit and the user-name edit. An empty Act means that opening alone decides the
// result.
TEST_F(LoginDialogTest, EnableRulesOfTheLoginButton)
{
    // The provider type decides whether a key password is asked for. An entry with
    // ProviderTypeCryptoService shows the edit and keeps Login disabled until something other than
    // blanks is typed, while the entry with type 75 can sign in as soon as it is chosen.
    const TContainerListEntry crypto = Container(QStringLiteral("Сертификат криптосервиса"), ProviderTypeCryptoService);
    const TContainerListEntry installed = Container(QStringLiteral("Контейнер провайдера"), 75);
    struct TRow {
        const char* Name;
        TContainerList Containers;
        std::function<void(TfmClientLogin&)> Act;
        bool Enabled;
        bool KeyPassword;   // the key-password edit shown
    };
    // A lone certificate is chosen on opening, but two are not. So {installed} enables Login at
    // once and {crypto} shows the key-password edit, while {crypto, installed} does neither until
    // Pick chooses an index.
    const TRow rows[] = {
        {"one crypto-service certificate, no key password", {crypto}, [](TfmClientLogin&) {}, false, true},
        {"one crypto-service certificate, blank key password", {crypto},
         [](TfmClientLogin& d) { d.EditLoginByEDSCertificatePassword->setText(QStringLiteral("   ")); }, false, true},
        {"one crypto-service certificate, key password typed", {crypto},
         [](TfmClientLogin& d) { d.EditLoginByEDSCertificatePassword->setText(QStringLiteral("secret")); }, true, true},
        {"one installed provider's certificate", {installed}, [](TfmClientLogin&) {}, true, false},
        {"two certificates, none picked", {crypto, installed}, [](TfmClientLogin&) {}, false, false},
        {"two certificates, the installed one picked", {crypto, installed}, [](TfmClientLogin& d) { Pick(d, 1); },
         true, false},
        {"a crypto-service pick, then the installed one: key password emptied", {crypto, installed},
         [](TfmClientLogin& d) {
             // Index 0 is the crypto-service entry, so the password typed next belongs to it and
             // must not survive the move to index 1.
             Pick(d, 0);
             d.EditLoginByEDSCertificatePassword->setText(QStringLiteral("secret"));
             Pick(d, 1);
             EXPECT_TRUE(d.EditLoginByEDSCertificatePassword->text().isEmpty());
         },
         true, false},
        {"refresh after a pick", {crypto, installed},
         [](TfmClientLogin& d) {
             // The list read again still holds two entries, so the earlier pick is dropped and the
             // result equals that of the row with none picked.
             Pick(d, 1);
             d.ButtonRefreshCertificateList->click();
         },
         false, false},
        {"password mode, nothing typed", {installed}, [](TfmClientLogin& d) { d.RadioButtonLoginByPassword->click(); },
         false, false},
        {"password mode, user name of blanks", {},
         [](TfmClientLogin& d) {
             // The password is filled in properly, so the blank user name alone keeps the button
             // disabled. The next row turns this round.
             d.RadioButtonLoginByPassword->click();
             d.EditLoginByPasswordUserName->setText(QStringLiteral("   "));
             d.EditLoginByPasswordUserPassword->setText(QStringLiteral("demo"));
         },
         false, false},
        {"password mode, password of blanks", {},
         [](TfmClientLogin& d) {
             d.RadioButtonLoginByPassword->click();
             d.EditLoginByPasswordUserName->setText(QStringLiteral("trader5"));
             d.EditLoginByPasswordUserPassword->setText(QStringLiteral("  "));
         },
         false, false},
        {"password mode, both typed", {},
         [](TfmClientLogin& d) {
             d.RadioButtonLoginByPassword->click();
             d.EditLoginByPasswordUserName->setText(QStringLiteral("trader5"));
             d.EditLoginByPasswordUserPassword->setText(QStringLiteral("demo"));
         },
         true, false},
        {"password typed, then the signature mode again: inputs emptied, nothing chosen", {installed},
         [](TfmClientLogin& d) {
             // The single certificate was chosen when the dialog opened, but coming back to this
             // mode does not choose it again. The index stays at -1 and Login stays disabled until
             // the user picks.
             d.RadioButtonLoginByPassword->click();
             d.EditLoginByPasswordUserName->setText(QStringLiteral("trader5"));
             d.EditLoginByPasswordUserPassword->setText(QStringLiteral("demo"));
             d.RadioButtonLoginByEDS->click();
             EXPECT_TRUE(d.EditLoginByPasswordUserName->text().isEmpty());
             EXPECT_EQ(d.ComboBoxLoginByEDSCertificateID->currentIndex(), -1);
         },
         false, false},
        {"ID-card mode", {}, [](TfmClientLogin& d) { d.RadioButtonLoginByIDCard->click(); }, true, false},
        {"a click on the checked mode keeps it", {},
         [](TfmClientLogin& d) {
             d.RadioButtonLoginByIDCard->click();
             d.RadioButtonLoginByIDCard->click();
             EXPECT_TRUE(d.RadioButtonLoginByIDCard->isChecked());
             EXPECT_FALSE(d.RadioButtonLoginByEDS->isChecked());
         },
         true, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // Open waits for "list" to appear among the events, and one left over from the previous
        // row would end that wait at once.
        Signer->Events.clear();
        TfmClientLogin& d = Open(row.Containers);
        row.Act(d);
        EXPECT_EQ(LoginEnabled(), row.Enabled);
        EXPECT_EQ(KeyPasswordShown(), row.KeyPassword);
        // Comparing the two flags covers both directions: the user-name edit is enabled in
        // password mode and disabled in the others.
        EXPECT_EQ(d.LoginMode() == lmPassword, d.EditLoginByPasswordUserName->isEnabled());
        // Open builds the new dialog before the assignment frees the old one, so without this
        // reset two dialogs would exist for a moment and the listing hook could read the wrong
        // one.
        Dialog.reset();
    }
}

TEST_F(LoginDialogTest, ModeLooks)
{
    TfmClientLogin& d = Open();
    // Silver marks the controls of a mode that is not current. The test goes through the three
    // modes and checks that the colour, the frame and the card-reader picture move along with the
    // choice.
    const QColor silver(192, 192, 192);
    EXPECT_EQ(d.EditLoginByPasswordUserName->palette().color(QPalette::Base), silver);
    EXPECT_EQ(d.LabelLoginByIDCardHeader->palette().color(QPalette::WindowText), silver);
    EXPECT_TRUE(d.ImageCardReader->isHidden());
    EXPECT_FALSE(d.ImageCardReaderDisabled->isHidden());
    EXPECT_NE(d.PanelLoginByEDS->frameShape(), QFrame::NoFrame);

    d.RadioButtonLoginByIDCard->click();
    EXPECT_NE(d.LabelLoginByIDCardHeader->palette().color(QPalette::WindowText), silver);
    EXPECT_FALSE(d.ImageCardReader->isHidden());
    EXPECT_TRUE(d.ImageCardReaderDisabled->isHidden());
    EXPECT_EQ(d.PanelLoginByEDS->frameShape(), QFrame::NoFrame);
    EXPECT_NE(d.PanelLoginByIDCard->frameShape(), QFrame::NoFrame);

    d.RadioButtonLoginByPassword->click();
    EXPECT_NE(d.EditLoginByPasswordUserName->palette().color(QPalette::Base), silver);
    EXPECT_EQ(d.EditLoginByEDSCertificatePassword->palette().color(QPalette::Base), silver);
    // The captions below are measured against this fixed size, so a longer text or a larger font
    // has to fit without the dialog growing.
    EXPECT_EQ(d.size(), QSize(408, 384));

    // Every caption is seen whole in the fixed-size dialog, inside its panel.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        QString text;
        int needed = 0, room = 0;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            text = l->text();
            // A wrapped label runs out of height and a single-line one out of width, so needed and
            // room are taken along the same axis in each case.
            needed = l->wordWrap() ? l->heightForWidth(l->width()) : l->fontMetrics().horizontalAdvance(text);
            room = l->wordWrap() ? l->height() : l->width();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            text = b->text();
            // A push button's size hint has a minimum width of the style's beyond its text.
            needed = qobject_cast<QPushButton*>(b) ? b->fontMetrics().horizontalAdvance(text) + 8
                                                   : b->sizeHint().width();
            room = b->width();
        } else {
            continue;
        }
        SCOPED_TRACE(text.toStdString());
        EXPECT_LE(needed, room);
        // A caption can fit its own widget and still be cut off by the panel. geometry() is in the
        // parent's coordinates, so it compares directly with the parent's rect().
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
    }
}

TEST_F(LoginDialogTest, CertificateItemsTakeTheHeightOfTheirWrappedText)
{
    TfmClientLogin& d = Open({Container(QStringLiteral("Короткое имя"), 75),
                              Container(QStringLiteral("Очень длинное имя сертификата, выданного удостоверяющим "
                                                       "центром, которое не помещается в одну строку списка"),
                                        75)});
    TCertificateComboBox* combo = d.ComboBoxLoginByEDSCertificateID;
    const QFontMetrics fm(combo->font());
    QAbstractItemDelegate* delegate = combo->view()->itemDelegate();
    // A default option has no rectangle, so the width at which the delegate wraps the names cannot
    // come from here.
    const QStyleOptionViewItem option;
    const int shortHeight = delegate->sizeHint(option, combo->model()->index(0, 0)).height();
    const int longHeight = delegate->sizeHint(option, combo->model()->index(1, 0)).height();
    // One line takes the font height plus 5 pixels. With a font 16 pixels high the short name
    // needs exactly 21, and the long one at least 2 * 16 + 5 = 37; its line count varies with the
    // font, hence the lower bound only.
    EXPECT_EQ(shortHeight, fm.height() + 5);
    EXPECT_GE(longHeight, 2 * fm.height() + 5);
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    EXPECT_EQ(combo->size(), QSize(352, 46));

    // The list drops down as wide as the box (not as the long name on one line), so the
    // names wrap there as their heights were measured.
    combo->showPopup();
    // visualRect and the window width mean something only for a list that is laid out, so the
    // checks stop here if the popup did not open.
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->view()->window()->width(), combo->width());
    EXPECT_EQ(combo->view()->visualRect(combo->model()->index(1, 0)).height(), longHeight);
    combo->hidePopup();
    // This leaves combo dangling until it is set again from the second dialog, so nothing may use
    // it in between.
    Dialog.reset();

    // Up to 20 items are shown, the rest scroll.
    TContainerList many;
    for (int i = 1; i <= 25; ++i)
        many.append(Container(QStringLiteral("Сертификат %1").arg(i), 75));
    combo = Open(many).ComboBoxLoginByEDSCertificateID;
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    const int itemHeight = combo->view()->visualRect(combo->model()->index(0, 0)).height();
    // Twenty whole items have to fit and a twenty-first must not. With items 21 pixels high the
    // viewport may be from 420 to 440 pixels, which leaves some room for the style.
    EXPECT_LT(combo->view()->viewport()->height(), 21 * itemHeight);
    EXPECT_GE(combo->view()->viewport()->height(), 20 * itemHeight);
    combo->hidePopup();
}

TEST_F(LoginDialogTest, CertificateListFailureIsShownAndLeavesTheWaitingText)
{
    // Set before Open, because the list is read during the first activation and the failure has to
    // happen there.
    Signer->ListFailure = QStringLiteral("Криптосервис не отвечает");
    TfmClientLogin& d = Open();
    // Last() needs a recorded box, so the test stops here if none was shown.
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, Signer->ListFailure);
    EXPECT_EQ(Boxes.Last().Caption, KCaption);
    EXPECT_EQ(Boxes.Last().Type, mtCustom);
    // A failed listing differs from an empty one: the waiting text stays, rather than the text
    // saying that there is no certificate.
    EXPECT_EQ(d.ComboBoxLoginByEDSCertificateID->currentText(), TfmClientLogin::WaitingText);
    EXPECT_FALSE(d.ComboBoxLoginByEDSCertificateID->isEnabled());
    EXPECT_FALSE(LoginEnabled());
    // The edit mode is off again: typing in another mode is judged at once.
    d.RadioButtonLoginByIDCard->click();
    EXPECT_TRUE(LoginEnabled());
}

TEST_F(LoginDialogTest, FailedPasswordLoginShowsCodeAndTextAndEmptiesThePassword)
{
    struct TCase {
        const char* Name;
        // With no scripted reply the fake judges the user name and password itself. The scripted
        // status goes with the correct password, so nothing but the status can fail that attempt.
        std::optional<fake::TScriptedReply> Reply;
        QString Text;
    };
    // A code other than 0 is put before the text in brackets, as in "(503) ". A refusal by the
    // service comes with code 0 and is shown as the bare text.
    const TCase cases[] = {
        {"HTTP 503", fake::TScriptedReply::HttpStatus(503), QStringLiteral("(503) Сервис недоступен")},
        {"wrong password", std::nullopt, QStringLiteral("Неверное имя пользователя или пароль")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.Clear();
        if (c.Reply)
            Fake.ScriptNext(fake::TService::Login, QStringLiteral("LoginByPassword"), *c.Reply);
        TfmClientLogin& d = Open();
        d.RadioButtonLoginByPassword->click();
        d.EditLoginByPasswordUserName->setText(QStringLiteral("trader5"));
        d.EditLoginByPasswordUserPassword->setText(c.Reply ? QStringLiteral("demo") : QStringLiteral("wrong"));
        bool disabledWhileRunning = false;
        Boxes.SetOnShow([&](const TMessageBoxRecord&) {});
        // The handler starts the attempt and returns, so the next statement sees the panels as
        // they are while the login runs. The results are read only after WaitForAttemptEnd.
        d.ButtonLoginClick();
        disabledWhileRunning = !d.PanelLoginByPassword->isEnabled() && !d.PanelLoginByEDS->isEnabled() &&
                               !LoginEnabled() && d.PanelLoginByIDCard->isEnabled();
        EXPECT_TRUE(disabledWhileRunning);
        WaitForAttemptEnd();

        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Text, c.Text);
        EXPECT_EQ(Boxes.Last().Caption, KCaption);
        EXPECT_EQ(Boxes.Last().Type, mtCustom);
        EXPECT_EQ(Boxes.Last().Buttons, mbOK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.EditLoginByPasswordUserPassword->text().isEmpty());
        EXPECT_EQ(d.EditLoginByPasswordUserName->text(), QStringLiteral("trader5"));
        EXPECT_TRUE(d.PanelLoginByPassword->isEnabled());
        EXPECT_FALSE(LoginEnabled());
        // The user name was kept, so typing the password again is enough to enable the button.
        d.EditLoginByPasswordUserPassword->setText(QStringLiteral("demo"));
        EXPECT_TRUE(LoginEnabled());
        Dialog.reset();
    }
}

TEST_F(LoginDialogTest, SignatureLoginThroughTheDialog)
{
    // As the only certificate it is chosen on opening, so no Pick is needed before the login.
    auto crypto = Container(QStringLiteral("Иванов Иван"), ProviderTypeCryptoService, QStringLiteral("cert-1"));
    TfmClientLogin& d = Open({crypto});
    EXPECT_EQ(d.ComboBoxLoginByEDSCertificateID->currentText(), QStringLiteral("Иванов Иван"));
    EXPECT_TRUE(KeyPasswordShown());

    // A refused signature: the signer's text, no code, the key password emptied.
    Signer->SignFailure = QStringLiteral("Неверный пароль доступа к личному ключу");
    // This text is not what fails the attempt, SignFailure above is. It is typed so that the test
    // can see it emptied afterwards.
    d.EditLoginByEDSCertificatePassword->setText(QStringLiteral("wrong"));
    d.ButtonLoginClick();
    WaitForAttemptEnd();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, Signer->SignFailure);
    EXPECT_TRUE(d.EditLoginByEDSCertificatePassword->text().isEmpty());
    EXPECT_FALSE(LoginEnabled());

    // The dialog signs through the same script, so clearing the failure lets the second attempt
    // succeed without opening a new dialog.
    Signer->SignFailure.clear();
    d.EditLoginByEDSCertificatePassword->setText(QStringLiteral("  secret  "));
    d.ButtonLoginClick();
    // Success closes the dialog with Accepted, so the wait is for the result and a failed attempt
    // runs into the timeout.
    ASSERT_TRUE(WaitFor([&] { return d.result() == QDialog::Accepted; }));
    EXPECT_EQ(Signer->KeyPassword, QStringLiteral("secret"));
    EXPECT_EQ(Signer->ContainerFQCN, QStringLiteral("cert-1"));
    EXPECT_EQ(d.Role(), 5);
    EXPECT_EQ(d.TraderID(), 501);
    // The session key is made up by the fake at each login, so it is looked up there instead of
    // being compared with a fixed text.
    EXPECT_EQ(Users->FindSession(d.SessionKey()).Login, QStringLiteral("trader5"));
}

TEST_F(LoginDialogTest, CancelAbandonsTheAttemptAndLateCallbacksDoNoHarm)
{
    for (const TLoginMode mode : {lmPassword, lmIDCard}) {
        SCOPED_TRACE(int(mode));
        const QString op = mode == lmPassword ? QStringLiteral("LoginByPassword") : QStringLiteral("GetTempKey");
        // The reply comes 400 ms late and is an error, so an attempt still tied to its dialog
        // would show a message box. GetTempKey is the first call of an ID-card login, which keeps
        // that attempt waiting before anything is signed.
        Fake.ScriptNext(fake::TService::Login, op, fake::TScriptedReply::HttpStatus(503).WithDelay(400));
        TfmClientLogin& d = Open();
        if (mode == lmPassword) {
            d.RadioButtonLoginByPassword->click();
            d.EditLoginByPasswordUserName->setText(QStringLiteral("trader5"));
            d.EditLoginByPasswordUserPassword->setText(QStringLiteral("demo"));
        } else {
            d.RadioButtonLoginByIDCard->click();
        }
        ASSERT_TRUE(LoginEnabled());
        d.ButtonLogin->click();
        // Cancelling has to hit an attempt whose call has reached the service, not one that is
        // still starting.
        ASSERT_TRUE(WaitFor([&] { return !Fake.CallsOf(op).isEmpty(); }));
        // While it runs: no second login, in any mode.
        EXPECT_FALSE(LoginEnabled());
        // ID-card mode needs no input and normally enables Login at once, so a disabled button
        // here shows that the running attempt takes precedence over the rules of the mode.
        d.RadioButtonLoginByIDCard->click();
        EXPECT_FALSE(LoginEnabled());

        // Cancel does not wait for the worker: the dialog is rejected and reports no login in
        // process while the delayed call may still be under way.
        d.ButtonCancel->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.IsLoginInProcess());
        // The password attempt ends while its dialog is still there, the ID-card one after
        // the dialog was freed: neither reaches it.
        if (mode == lmIDCard)
            Dialog.reset();
        // WaitForAttemptEnd cannot be used here because it reads Dialog, which is already null in
        // the ID-card round.
        ASSERT_TRUE(WaitFor([] { return TWorkerThread::LiveCount() == 0; }));
        EXPECT_EQ(Boxes.Count(), 0);
        if (Dialog) {
            EXPECT_FALSE(Dialog->isVisible());
            EXPECT_TRUE(Dialog->SessionKey().isEmpty());
        }
        Dialog.reset();
    }
}

TEST_F(LoginDialogTest, MissingAddressOrApplicationIdShowsNoDialog)
{
    // The last row fixes the order of the checks: with both values missing, the connection path is
    // the one reported.
    const struct {
        QString URL, SoftwareID, Text;
    } cases[] = {
        {QString(), KSoftwareID, QStringLiteral("Не задан путь подключения")},
        {Fake.LoginAddress(), QString(), QStringLiteral("Не задан идентификатор приложения")},
        {QString(), QString(), QStringLiteral("Не задан путь подключения")},
    };
    for (const auto& c : cases) {
        Boxes.Clear();
        TClientLogin login;
        login.Caption = KCaption;
        login.LoginURL = c.URL;
        login.SoftwareID = c.SoftwareID;
        // Execute has to return by itself, since nothing in this test would close a modal dialog.
        // The one box and the false result are all the caller gets.
        EXPECT_FALSE(login.Execute());
        ASSERT_EQ(Boxes.Count(), 1);
        EXPECT_EQ(Boxes.Last().Text, c.Text);
        EXPECT_EQ(Boxes.Last().Caption, KCaption);
        EXPECT_EQ(Boxes.Last().Type, mtCustom);
        EXPECT_EQ(login.SessionKey(), QString());
    }
}

TEST_F(LoginDialogTest, ExecuteSignsInThroughTheRealDialog)
{
    // The user's part, once the modal dialog is up.
    bool typed = false;
    // Execute blocks in the dialog's own event loop, so the user's part has to come from a timer
    // that fires inside that loop.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TfmClientLogin*>(QApplication::activeModalWidget());
        // A tick does nothing until the dialog is up and its first activation has set the
        // signature mode; input given earlier could be undone by that activation. typed keeps
        // later ticks from entering it all again.
        if (!d || typed || d->LoginMode() != lmEDS)
            return;
        typed = true;
        EXPECT_EQ(d->windowTitle(), KCaption);
        // Simulated mouse and key events reach the widgets as a user's would, so this test also
        // covers their connections, which a direct call of ButtonLoginClick would skip.
        QTest::mouseClick(d->RadioButtonLoginByPassword, Qt::LeftButton);
        EXPECT_EQ(d->LoginMode(), lmPassword);
        QTest::keyClicks(d->EditLoginByPasswordUserName, QStringLiteral(" trader6 "));
        QTest::keyClicks(d->EditLoginByPasswordUserPassword, QStringLiteral("  demo "));   // blanks are no part of it
        QTest::mouseClick(d->ButtonLogin, Qt::LeftButton);
    });
    driver.start();

    TClientLogin login;
    login.Caption = KCaption;
    login.SoftwareID = KSoftwareID;
    login.LoginURL = Fake.LoginAddress();
    ASSERT_TRUE(login.Execute());
    driver.stop();

    EXPECT_TRUE(typed);
    EXPECT_EQ(Boxes.Count(), 0);
    EXPECT_EQ(login.Role(), 6);
    EXPECT_EQ(login.TraderID(), 601);
    EXPECT_EQ(login.FirmID(), 60);
    EXPECT_EQ(Users->FindSession(login.SessionKey()).Login, QStringLiteral("trader6"));
    const QList<fake::TCall> calls = Fake.CallsOf(QStringLiteral("LoginByPassword"));
    // One click has to cause exactly one login request, and calls[0] below relies on it being
    // there.
    ASSERT_EQ(calls.size(), 1);
    const TSoapNode* auth = calls[0].Message.Part(QStringLiteral("AuthorisationData"));
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(auth->Child(QStringLiteral("Login"))->Text(), QStringLiteral("trader6"));
    EXPECT_EQ(auth->Child(QStringLiteral("IDApplication"))->Text(), KSoftwareID);
    // No version was set on login, so the value sent has to come from the program's own file
    // version.
    EXPECT_EQ(auth->Child(QStringLiteral("ApplicationVersion"))->Text(), ReadFileVersionString());
}
