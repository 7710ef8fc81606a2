// Pictures of the start-up's windows for looking at them: written only when
// VG_SCREENSHOT_DIR names a folder (skipped otherwise).
#include "StartupHarness.h"

#include "client/window/UMain.h"
#include "client/staff/UMainStaff.h"
#include "client/startup/USessions.h"
#include "platform/PanelButton.h"

#include <QDir>
#include <QPixmap>

namespace {

using e2e::StartupTest;

QString ShotDir()
{
    return qEnvironmentVariable("VG_SCREENSHOT_DIR");
}

void Save(QWidget* w, const QString& name)
{
    QApplication::processEvents();
    QDir().mkpath(ShotDir());
    ASSERT_TRUE(w->grab().save(QDir(ShotDir()).filePath(name + QStringLiteral(".png"))));
}

TEST_F(StartupTest, Screenshots)
{
    if (ShotDir().isEmpty())
        GTEST_SKIP() << "VG_SCREENSHOT_DIR not set";

    struct Case {
        const char* login;
        const char* file;
    };
    for (const Case& c : {Case{"trader5", "main-seller"}, Case{"trader6", "main-buyer"}, Case{"broker", "main-staff"},
                          Case{"operator", "main-operator"}}) {
        Reset();
        Section->Edit([](fake::TFakeSectionData& d) {
            d.Sessions.removeLast();
            d.PeriodState.CountNewMsg = 2;   // the messages tab's mark
        });
        Driver.Login = QString::fromLatin1(c.login);
        ASSERT_TRUE(Run()) << c.login;
        TFMain* main = Module->MainForm();
        main->showNormal();
        main->resize(1280, 800);
        Save(main, QString::fromLatin1(c.file));
        if (main->panForMacler->isVisible()) {
            // The highlights: amber for an action, grey for a setting.
            main->panForMacler->btnPausePeriod->ApplyEnterLook();
            main->panForMacler->btnSetTradeTime->ApplyEnterLook();
            Save(main->panForMacler, QString::fromLatin1(c.file) + QStringLiteral("-hover"));
        }
    }

    // The session dialog with the fake's two sessions.
    Reset();
    TFMain main;
    main.Session.SectionId = 2;
    main.Session.AccountKey = Users->SignIn("trader5").SessionKey;   // the service knows only signed-in keys
    Module->plVarnelgrove->SetPaths(Fake.ConnectionLine());
    TFSessions dialog(main);
    ASSERT_EQ(dialog.Init(), 2);
    dialog.show();
    // The offscreen screen is small: a window is kept to two thirds of it on showing.
    dialog.resize(dialog.sizeHint());
    Save(&dialog, QStringLiteral("sessions"));
}

} // namespace
