/*
 * Runs a whole client start-up with nobody at the keyboard. SetUp starts the fake and writes the
 * settings that lead to it, then Reset builds new users, a new section and a new module. A test
 * arranges the section, the fake's model and the driver, and then calls Run, which stays inside
 * DataModuleCreate while the driver's timer ticks in the event loops of the modal dialogs. Reset
 * discards earlier arrangements, so the order is Reset, arrange, Run, check. Results are read from
 * the module's main form, the recorded boxes, the driver's counters and the fake's call log.
 */
#pragma once
// A start-up of the client against a running fake exchange: the settings beside a program
// in a temporary folder point the path loader at the fake; a driver plays the user's part
// in the modal dialogs (login, notices, session choice) and message boxes are recorded and
// answered.
#include "client/window/UMain.h"
#include "client/common/UMisc.h"
#include "client/startup/UModule.h"
#include "client/startup/USessions.h"
#include "tests/common/TestSupport.h"
#include "components/krxClientLoginFm.h"
#include "components/krxMessageBoardFm.h"
#include "components/krxPathLoader.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/FakeSection.h"
#include "fakes/exchange/FakeUsers.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

// The user at the keyboard while the start-up runs its modal dialogs.
class TDialogDriver : public QObject {
public:
    QString Login = QStringLiteral("trader5");   // empty: cancel the login dialog
    QString Password = QStringLiteral("demo");
    int ChooseSession = 0;                       // index to choose; -1: cancel the dialog
    // What the driver saw.
    int SessionDialogs = 0;
    QString PreselectedSession;
    QString SessionCaption;
    int NoticesClosed = 0;
    bool MainWindowSeen = false;
    // Not owned. Reset() below leaves it alone; the fixture points it at each new module, and the
    // timer has to be stopped while the old one is destroyed because Tick() reads through it.
    TClientDataModule* Module = nullptr;

    TDialogDriver()
    {
        FTimer.setInterval(15);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    }
    void Start() { FTimer.start(); }
    void Stop() { FTimer.stop(); }
    void Reset()
    {
        Login = QStringLiteral("trader5");
        Password = QStringLiteral("demo");
        ChooseSession = 0;
        SessionDialogs = NoticesClosed = 0;
        PreselectedSession.clear();
        SessionCaption.clear();
        MainWindowSeen = false;
        FHandled.clear();
    }

private:
    // True on the first call for an object, false afterwards. A dialog can still be the active one
    // on a later tick, and without this it would be clicked and counted twice. The QPointer
    // entries turn null when a dialog is deleted, so a new dialog at the same address counts as
    // new.
    bool Once(QObject* o)
    {
        for (const QPointer<QObject>& p : FHandled)
            if (p == o)
                return false;
        FHandled.append(o);
        return true;
    }

    void Tick()
    {
        // The flag stays set once raised, so a window that showed and closed again during a
        // failing start-up still counts as seen.
        if (Module && Module->MainForm() && Module->MainForm()->isVisible())
            MainWindowSeen = true;
        // Null when no dialog is open; the casts below then all give null and the tick does
        // nothing.
        QWidget* modal = QApplication::activeModalWidget();
        // The mode is tested before Once(), so a dialog that is not ready yet is left unmarked and
        // tried again on the next tick.
        if (auto* login = qobject_cast<TfmClientLogin*>(modal)) {
            // The dialog opens in the signature mode once it was first activated.
            if (login->LoginMode() != lmEDS || !Once(login))
                return;
            if (Login.isEmpty()) {
                QTest::mouseClick(login->ButtonCancel, Qt::LeftButton);
                return;
            }
            QTest::mouseClick(login->RadioButtonLoginByPassword, Qt::LeftButton);
            login->EditLoginByPasswordUserName->setText(Login);
            login->EditLoginByPasswordUserPassword->setText(Password);
            QTest::mouseClick(login->ButtonLogin, Qt::LeftButton);
        } else if (auto* board = qobject_cast<TfmMessageBoard*>(modal)) {
            if (!Once(board))
                return;
            ++NoticesClosed;
            QTest::mouseClick(board->btnClose, Qt::LeftButton);
        } else if (auto* sessions = qobject_cast<TFSessions*>(modal)) {
            if (!Once(sessions))
                return;
            ++SessionDialogs;
            // Read before the index is changed, so it holds the dialog's own preselection and not
            // the driver's choice.
            PreselectedSession = sessions->cbSessions->currentText();
            SessionCaption = sessions->windowTitle();
            if (ChooseSession < 0) {
                QTest::mouseClick(sessions->btnCancel, Qt::LeftButton);
                return;
            }
            sessions->cbSessions->setCurrentIndex(ChooseSession);
            QTest::mouseClick(sessions->btnOK, Qt::LeftButton);
        }
    }

    QTimer FTimer;
    QList<QPointer<QObject>> FHandled;
};

// The members are public because the arrange functions of a test reach them through a StartupTest
// reference, which protected access would refuse to a derived test.
class StartupTest : public ::testing::Test {
public:
    vgtest::TTempHome Home;
    QTemporaryDir ProgramDir;
    fake::TFakeExchange Fake;
    std::shared_ptr<fake::TFakeUsers> Users;
    std::shared_ptr<fake::TFakeSection> Section;
    std::unique_ptr<TClientDataModule> Module;
    TMessageBoxAnswerer Boxes;
    TDialogDriver Driver;

    // No program file is created at this path; it gives the folder and base name that the .ini and
    // .loc files share.
    QString AppPath() const { return ProgramDir.filePath(QStringLiteral("Varnelgrove")); }

    void SetUp() override
    {
        // Started first because the settings written below contain its address.
        Fake.Start();
        QFile ini(ProgramDir.filePath(QStringLiteral("Varnelgrove.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[PathLoader]\nPathLoaderURLType=2\nPathLoaderURL=" + Fake.PathLoaderAddress() + "\n").toUtf8());
        // Flushes the text to disk before Reset() builds a module.
        ini.close();
        QFile marker(ProgramDir.filePath(QStringLiteral("Varnelgrove.loc")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        Reset();
    }

    void TearDown() override
    {
        // The driver stops before its module goes, and the fake stops last so that the module is
        // destroyed while its server still runs.
        Driver.Stop();
        Module.reset();
        ResetMiscListsForTest();
        Fake.Stop();
    }

    // A fresh program against a fresh section.
    void Reset()
    {
        // Destroyed before the new one is made; assigning the result of make_unique directly would
        // let two modules exist at once.
        Module.reset();
        ResetMiscListsForTest();
        // A scripted reply left unused by one run would otherwise answer a call of the next.
        Fake.ClearScripts();
        Fake.EditModel([](fake::TFakeModel& m) {
            m.Connections.clear();
            m.Notices.clear();
        });
        Users = std::make_shared<fake::TFakeUsers>();
        fake::InstallLoginHandlers(Fake, Users);
        Section = fake::TFakeSection::Install(Fake);
        Section->SetUsers(Users);
        Fake.ClearCalls();
        Boxes.Clear();
        Driver.Reset();
        Module = std::make_unique<TClientDataModule>();
        Module->AppPath = AppPath();
        Module->plVarnelgrove->ConnectionDelay = 0;
        Driver.Module = Module.get();
    }

    // Returns whether the start-up got as far as the main window. Blocks until the dialogs are
    // done, then stops the driver so that it leaves later dialogs alone.
    bool Run()
    {
        Driver.Start();
        const bool shown = Module->DataModuleCreate();
        Driver.Stop();
        return shown;
    }

    // The trading operations the fake received, in order.
    QStringList TradingOperations() const
    {
        QStringList ops;
        for (const fake::TCall& call : Fake.Calls())
            if (call.Service == fake::TService::Trading)
                ops.append(call.Operation);
        return ops;
    }
};

} // namespace e2e
