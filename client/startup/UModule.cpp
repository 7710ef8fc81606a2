/*
 * Brings the client up in a fixed sequence that ends with either a shown main window or none.
 * RunStartup goes through connection, update, login, message board, session choice and the first
 * loads, and each stage feeds later ones: the path loader's address list and proxy go to the
 * updater, the login and the board, and the login's role and key go to the main window's session.
 * A refusal at any step leaves through EndStartup, which deletes the window, and DataModuleCreate
 * turns an exception into a message and the same exit. GetService hands out the shared SOAP
 * client, addressed afresh from the path loader on each call.
 */
#include "client/startup/UModule.h"

#include "client/window/UMain.h"
#include "client/common/ExceptionText.h"
#include "client/common/UMainReferences.h"
#include "client/staff/UMainStaff.h"
#include "client/common/UMisc.h"
#include "client/startup/USessions.h"
#include "components/VGUpdate.h"
#include "components/krxClientLogin.h"
#include "components/krxMessageBoard.h"
#include "components/krxPathLoader.h"
#include "components/krxPathLoaderSettings.h"
#include "platform/MessageBox.h"
#include "platform/VersionInfo.h"
#include "signature/AvestLoader.h"

#include "platform/PanelButton.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimeEdit>
#include <QTimer>

TClientDataModule* ClientDataModule = nullptr;

const QString VarnelgroveSoftwareID = QStringLiteral("{6B0D3A52-7C1E-4F8A-9D24-5E3B71C0A9F4}");

const QString TClientDataModule::CurrencyListFailure =
    QStringLiteral("Возникла ошибка при получении списка валют. Пожалуйста, перезапустите программу.");

namespace {

const QString KCaption = QStringLiteral("Varnelgrove");

void Inform(const QString& text)
{
    MessageBox(text, KCaption, mtInformation, mbOK, mbOK, nullptr);
}

// "<folder>/Varnelgrove" -> "<folder>/Varnelgrove.ini" (an ".exe" gives way to the new extension).
QString SettingsFileOf(const QString& appPath)
{
    QString base = appPath;
    const QString suffix = TVersionInfo::ExeSuffix();
    // The comparison ignores case, so with the suffix ".exe" both "Client.exe" and "Client.EXE"
    // become "Client.ini"; a name without the suffix simply gains ".ini".
    if (!suffix.isEmpty() && base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    return base + QStringLiteral(".ini");
}

} // namespace

TClientDataModule::TClientDataModule(QObject* owner)
    : QObject(owner),
      HTTPRIO(QLatin1String(ENGL_SERV::Namespace)),
      vgUpdVarnelgrove(new TUpdateComp(this)),
      plVarnelgrove(new TPathLoader(this)),
      clVarnelgrove(new TClientLogin(this)),
      mbVarnelgrove(new TMessageBoard(this)),
      AppPath(TVersionInfo::ProgramPath())
{
    setObjectName(QStringLiteral("ClientDataModule"));
    vgUpdVarnelgrove->setObjectName(QStringLiteral("vgUpdVarnelgrove"));
    vgUpdVarnelgrove->SoftwareID = VarnelgroveSoftwareID;
    vgUpdVarnelgrove->Language = TLanguage::ru;

    plVarnelgrove->setObjectName(QStringLiteral("plVarnelgrove"));
    plVarnelgrove->ConnectionDelay = 3;
    plVarnelgrove->AllowSetProxy = true;
    plVarnelgrove->SoftwareID = VarnelgroveSoftwareID;
    plVarnelgrove->PathLoaderURLType = plDefault;
    plVarnelgrove->PathLoaderURL = PathLoaderSettings::DefaultURLs();
    plVarnelgrove->Language = plRussian;

    clVarnelgrove->setObjectName(QStringLiteral("clVarnelgrove"));
    clVarnelgrove->SoftwareID = VarnelgroveSoftwareID;

    mbVarnelgrove->setObjectName(QStringLiteral("mbVarnelgrove"));
    mbVarnelgrove->Caption = QStringLiteral("Доска объявлений");
    mbVarnelgrove->SoftwareID = VarnelgroveSoftwareID;

    // The first module built becomes the global one. A second instance leaves the pointer alone,
    // and the destructor clears it only when it points to the object being destroyed.
    if (!ClientDataModule)
        ClientDataModule = this;
}

TClientDataModule::~TClientDataModule()
{
    // The window goes first, while ClientDataModule still points here: a GetService call made
    // during its destruction would otherwise build a new module. If the window has already freed
    // itself, the QPointer is null and the delete does nothing.
    delete FMain.data();
    if (ClientDataModule == this)
        ClientDataModule = nullptr;
}

TFMain* TClientDataModule::MainForm() const
{
    return FMain.data();
}

void TClientDataModule::LoadConnectionSettings()
{
    // The per-user file is the one beside the program in the local mode.
    LoadPathLoaderSettings(*plVarnelgrove, SettingsFileOf(AppPath), vgUpdVarnelgrove->GetIniPath(AppPath));
    LoadAvestSettings(SettingsFileOf(AppPath));
}

QString TClientDataModule::ShortConnectionLineMessage(int got, int needed)
{
    return QStringLiteral("Получен неполный список адресов служб биржи (адресов: %1, требуется: %2). "
                          "Программа будет завершена!")
        .arg(got)
        .arg(needed);
}

bool TClientDataModule::CheckConnectionLine(int needed)
{
    // The count guards the fixed positions RunStartup reads later: at(1) for the updater and at(2)
    // for the login need three addresses, at(3) for the board needs four. With two addresses and
    // needed = 3 the user sees the message and the start-up ends before at() is reached.
    const int got = int(plVarnelgrove->Paths().size());
    if (got >= needed)
        return true;
    Inform(ShortConnectionLineMessage(got, needed));
    return false;
}

bool TClientDataModule::EndStartup()
{
    // No main window may outlive a failed start-up: its timers would go on polling.
    delete FMain.data();
    // The constant false lets a caller clean up and report failure in one statement.
    return false;
}

bool TClientDataModule::DataModuleCreate()
{
    try {
        // An exception can come after the main window was created, so the handler below also goes
        // through EndStartup instead of just returning false.
        return RunStartup();
    } catch (const std::exception& e) {
        MessageBox(ExceptionText(e), KCaption, mtError, mbOK, mbOK, nullptr);
        return EndStartup();
    }
}

bool TClientDataModule::RunStartup()
{
    TUpdateComp& upd = *vgUpdVarnelgrove;
    TPathLoader& pl = *plVarnelgrove;
    TClientLogin& login = *clVarnelgrove;

    upd.SetProgramInfo(AppPath, TVersionInfo::InternalName(), TVersionInfo::FileVersion());
    upd.PrepareFiles(AppPath);
    LoadConnectionSettings();
    // The same caption is handed to the login further down, so both windows carry the version.
    pl.Caption = QStringLiteral("Varnelgrove v") + GetFileVersion(TVersionInfo::ProgramPath());
    if (!pl.Execute())
        return EndStartup();
    bShowing = false;
    // Trading, update and login are needed by everybody.
    if (!CheckConnectionLine(3))
        return EndStartup();

    // The updater takes its proxy and address from the path loader, so it can't run before
    // pl.Execute() has succeeded and the list length was checked.
    upd.ProxyServer = pl.Proxy;
    upd.ProxyUser = pl.ProxyUserName;
    upd.ProxyPass = pl.ProxyPassword;
    upd.ServerPath = pl.Paths().at(1);
    const int updated = upd.Execute();
    // Results 1 and 2 end the program here; any other value goes on to the login.
    if (updated == 1 || updated == 2)
        return EndStartup();

    login.Caption = pl.Caption;
    login.LoginURL = pl.Paths().at(2);
    login.Proxy = pl.Proxy;
    login.ProxyUserName = pl.ProxyUserName;
    login.ProxyPassword = pl.ProxyPassword;
    if (!login.Execute())
        return EndStartup();
    // The role steers two branches below: 5 and 6 get the message board and need a fourth address,
    // and 4 is exempt from the stage checks that end the start-up or cut down the timers.
    const int role = login.Role();
    bool bringToFront = false;

    if (role == 5 || role == 6) {
        // Checked inside this branch, so the other roles can still start with three addresses.
        if (!CheckConnectionLine(4))
            return EndStartup();
        TMessageBoard& board = *mbVarnelgrove;
        board.URL = pl.Paths().at(3);
        board.Proxy = pl.Proxy;
        board.ProxyUserName = pl.ProxyUserName;
        board.ProxyPassword = pl.ProxyPassword;
        try {
            board.Execute();
        } catch (const std::exception&) {
            // The board shows its own failures; the start-up goes on regardless.
        }
        // The board's window has closed: the program comes to the foreground again, by way
        // of the next window it shows.
        bringToFront = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                w->raise();
                w->activateWindow();
            }
    }

    FMain = new TFMain;
    TFMain& main = *FMain;
    // The session fields are set before the steps that read them: TFSessions::Init sends SectionId
    // and returns 0 at once when it is negative.
    main.Session.UserRole = role;
    main.Session.AccountKey = login.SessionKey();
    main.Session.SectionId = 2;
    main.FormCreate();

    {
        // The number offered decides the path: 0 ends the start-up, 1 was already taken inside
        // Init so no dialog opens, and with 2 or more the dialog runs and is accepted only after
        // the chosen session was stored.
        TFSessions sessions(main);
        const int offered = sessions.Init();
        if (offered == 0) {
            main.StopTimers(true);
            main.ResetInterface();
            Inform(QStringLiteral("Не найдены торговые сессии. Программа будет завершена!"));
            return EndStartup();
        }
        if (offered > 1 && sessions.exec() != QDialog::Accepted) {
            main.StopTimers(true);
            main.ResetInterface();
            Inform(QStringLiteral("Торговая сессия не выбрана. Программа будет завершена!"));
            return EndStartup();
        }
    }

    int iCanLogin = 0;
    QString strErrMsg;
    // One call gives three results: the stage, iCanLogin and the text. A non-zero iCanLogin
    // refuses entry whatever the stage is, and strErrMsg is what the user then reads.
    main.Session.SessionStage = main.GetSessionStage(iCanLogin, strErrMsg);
    if (iCanLogin != 0) {
        main.ResetInterface();
        main.StopTimers(true);
        Inform(strErrMsg);
        return EndStartup();
    }

    // Stage 20 turns away everyone but role 4. At stage 25 they still get in, but
    // TimerGetPeriodState is started again after StopTimers(false). Role 4 enters at either stage
    // and has its panel set to match instead.
    if (role != 4) {
        if (main.Session.SessionStage == 20) {
            main.StopTimers(true);
            main.ResetInterface();
            Inform(QStringLiteral("Торговая сессия завершена"));
            return EndStartup();
        }
        if (main.Session.SessionStage == 25) {
            main.StopTimers(false);
            main.TimerGetPeriodState->start();
        }
    } else {
        // The operator's panel follows an active or closed session.
        main.panForMacler->ApplySessionStageControls(main.Session.SessionStage);
    }

    main.SetSessionForTrader();

    bool currencyExceptionShown = false;
    if (!main.References->GetCurrencyList(&currencyExceptionShown)) {
        // Without it a refusal would only reach the status line of a window that never shows;
        // an exception has had its own box already.
        if (!currencyExceptionShown)
            Inform(CurrencyListFailure);
        return EndStartup();
    }

    // SessionName was filled by TakeSession, so this has to follow the session choice. The name is
    // appended to the label's own text, hence the new size before the label is moved to y = 30.
    main.lbSessionName->setText(main.lbSessionName->text() + main.Session.SessionName);
    main.lbSessionName->adjustSize();
    main.lbSessionName->move(main.lbSessionName->x(), 30);
    main.lbSessionName->show();

    main.Session.StartupStep = 2;
    main.GetPeriods();
    // False also means "nothing changed" (a session without a period yet reports type -1
    // and state 0, as the window starts with); only a stopped session ends the start-up.
    if (!main.GetCurPeriodState() && main.Session.PeriodStateStopped)
        return EndStartup();

    main.GetSalerBuyer();
    main.References->GetBuyerClients();
    main.References->GetClientBranches();

    if (!main.InitializeComponents())
        return EndStartup();

    main.CreateFrames();
    main.SetViewByRolePeriod(main.Session.UserRole, main.Session.CurPeriodType, true);
    main.GetSaleDemands(true);
    // Set only once nothing can fail any more. From here closing the window frees it, FMain turns
    // null by itself, and MainForm() returns null.
    main.setAttribute(Qt::WA_DeleteOnClose);
    main.showMaximized();
    // True whenever the board was run, even if it threw.
    if (bringToFront) {
        main.raise();
        main.activateWindow();
    }
    return true;
}

IENGL_SERV& GetService()
{
    // The constructor registers the new object in ClientDataModule, so the pointer is valid on the
    // next line. The application object owns it and deletes it at exit.
    if (!ClientDataModule)
        new TClientDataModule(QCoreApplication::instance());
    TClientDataModule& dm = *ClientDataModule;
    const TPathLoader& pl = *dm.plVarnelgrove;
    // Proxy and address are written into the shared client, and the returned reference is the same
    // object each time. A caller that keeps the reference goes on using the address set by the
    // latest GetService call, so call it again after the path loader changes.
    dm.HTTPRIO.SetProxy(pl.Proxy, pl.ProxyUserName, pl.ProxyPassword);
    dm.HTTPRIO.SetURL(pl.BasePath() + QStringLiteral("/soap/IENGL_SERV"));
    return dm.HTTPRIOService;
}
