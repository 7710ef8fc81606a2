// The login dialog offscreen with the real signature component over the SoftHSM2 token.
#include "components/krxClientLoginFm.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

// Changing the index from code does not emit activated, which Qt keeps for a choice by the user,
// so it is emitted by hand.
void Pick(TfmClientLogin& d, int index)
{
    d.ComboBoxLoginByEDSCertificateID->setCurrentIndex(index);
    emit d.ComboBoxLoginByEDSCertificateID->activated(index);
}

TEST(LoginDialogTokenTest, ListsTokenContainersAndServiceCertificatesAndAsksForTheirPasswords)
{
    const TStandardWorld& world = StandardWorld();
    ASSERT_TRUE(world.Ready) << world.Failure.toStdString();
    fakecs::TFakeCryptoService service;
    ASSERT_GT(service.Start(), 0);
    // One service certificate, which with the two token containers makes the three entries
    // expected below.
    service.SetListedCount(1);
    const fakecs::TIdentity identity = service.Identities().at(0);

    TfmClientLogin d;
    d.SetLoginData("{8F2C1D7E-4A3B-4C5D-9E6F-112233445566}", "http://127.0.0.1:9/", {}, {}, {});
    // The factory keeps a copy of the port and gives each signer it makes the fake's ephemeral
    // port.
    d.SetSignVerifyFactory([port = service.Port()] {
        auto signer = std::make_unique<TSimpleSignVerify>();
        signer->CryptoPort = port;
        return signer;
    });
    d.show();
    QCoreApplication::processEvents();
    auto* combo = d.ComboBoxLoginByEDSCertificateID;
    // The list is filled while events are processed. The wait is bounded to 200 rounds, so a list
    // that does not arrive fails the checks below instead of hanging.
    for (int i = 0; i < 200 && (combo->currentText() == TfmClientLogin::WaitingText || !combo->isEnabled()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    // Key C has no certificate and gets no entry. Key B is listed through its certificate in the
    // store. The service's certificate comes last; the token entries are sorted so their order
    // does not matter.
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items.last().startsWith(identity.CommonName)) << items.last().toStdString();
    items.removeLast();
    items.sort();
    EXPECT_EQ(items, QStringList({TokenLabel + "\\ключ A", TokenLabel + "\\ключ B"}));

    // Both kinds ask for their password before the login button enables.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(combo->itemText(i).toStdString());
        Pick(d, i);
        EXPECT_FALSE(d.EditLoginByEDSCertificatePassword->isHidden());
        EXPECT_FALSE(d.ButtonLogin->isEnabled());
        d.EditLoginByEDSCertificatePassword->setText(UserPin);
        EXPECT_TRUE(d.ButtonLogin->isEnabled());
        // The next round expects a disabled login button, so it must start with an empty password.
        d.EditLoginByEDSCertificatePassword->clear();
    }
}

} // namespace
