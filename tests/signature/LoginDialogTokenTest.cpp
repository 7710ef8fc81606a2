// The login dialog offscreen with the real signature component over the SoftHSM2 token.
#include "components/krxClientLoginFm.h"
#include "signature/krxSSVCore.h"
#include "tests/signature/SignatureTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace sigtest;

namespace {

void Pick(TfmClientLogin& d, int index)
{
    d.ComboBoxLoginByEDSCertificateID->setCurrentIndex(index);
    emit d.ComboBoxLoginByEDSCertificateID->activated(index);
}

TEST(LoginDialogTokenTest, ListsTokenContainersAndAsksForTheTokenPin)
{
    const TStandardWorld& world = StandardWorld();
    ASSERT_TRUE(world.Ready) << world.Failure.toStdString();

    TfmClientLogin d;
    d.SetLoginData("{8F2C1D7E-4A3B-4C5D-9E6F-112233445566}", "http://127.0.0.1:9/", {}, {}, {});
    d.show();
    QCoreApplication::processEvents();
    auto* combo = d.ComboBoxLoginByEDSCertificateID;
    for (int i = 0; i < 200 && (combo->currentText() == TfmClientLogin::WaitingText || !combo->isEnabled()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    items.sort();
    EXPECT_EQ(items, QStringList({TokenLabel + "\\ключ A", TokenLabel + "\\ключ B"}));

    Pick(d, 0);
    EXPECT_FALSE(d.EditLoginByEDSCertificatePassword->isHidden());
    EXPECT_FALSE(d.ButtonLogin->isEnabled());
    d.EditLoginByEDSCertificatePassword->setText(UserPin);
    EXPECT_TRUE(d.ButtonLogin->isEnabled());
}

} // namespace
