/*
 * Checks whether a newer version of the program exists and, if the user agrees, starts a separate
 * updater process to install it. PrepareFiles copies the updater from the program's folder into a
 * per-user folder, and Execute later starts it from there, so the copy has to exist by then.
 * Execute gathers the program's details, asks the update service, fetches the download link and
 * passes everything on as positional arguments. Both steps get the updater's location from
 * UpdaterPath, which keeps them in agreement.
 */
#include "components/VGUpdate.h"

#include "components/UpdateSrvIntf.h"
#include "components/VGUpdateDataModule.h"
#include "components/VGUpdateSplashForm.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/SpecialFolders.h"
#include "platform/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The shipped updater and its working copy differ by the leading underscore: the first lies beside
// the program, the second in the user's folder.
const QString UpdaterSource = QStringLiteral("_VGUpdate");
const QString UpdaterCopy = QStringLiteral("VGUpdate");

// The file name with its extension (from the last "." of the name) replaced, or appended
// when it has none.
QString ChangeFileExt(const QString& path, const QString& ext)
{
    int slash = path.lastIndexOf(QLatin1Char('/'));
    int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder, so "/opt/a.b/prog" becomes
    // "/opt/a.b/prog.ini", while "/opt/prog.exe" becomes "/opt/prog.ini". With neither a dot nor a
    // slash both positions are -1 and the extension is appended.
    if (dot <= slash)
        return path + ext;
    return path.left(dot) + ext;
}

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The result is absolute, so a relative path is resolved against the current directory at the time
// of the call.
QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The program's file name without the platform's executable suffix ("Varnelgrove.exe" on
// the old platform, "Varnelgrove" here).
QString ProgramBaseName(const QString& appPath)
{
    QString name = FileNameOf(appPath);
    const QString suffix = TVersionInfo::ExeSuffix();
    if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    return name;
}

// A blank stands in for an empty value, so that place in the updater's argument list is never an
// empty string.
QString BlankIfEmpty(const QString& s)
{
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

} // namespace

// Splits at the first colon: "proxy:3128" gives Host "proxy" and Port 3128.
TProxyHostPort SplitProxyServer(const QString& proxyServer)
{
    TProxyHostPort r;
    // Without a colon the whole text is tried as the port and Host stays empty, so "3128" gives
    // Port 3128.
    QString port = proxyServer;
    int colon = proxyServer.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        r.Host = proxyServer.left(colon);
        port = proxyServer.mid(colon + 1);
    }
    bool ok = false;
    int n = port.toInt(&ok, 10);
    // Text that is not a whole number gives port 0; the range of a parsed number is not checked.
    r.Port = ok ? n : 0;
    return r;
}

// The ten values are told apart by position alone, so the order here and the order the updater
// reads must change together. Any language but ru is sent as "en".
QStringList UpdaterArgumentList(const TUpdaterArguments& a)
{
    return {a.ModuleName,
            a.CurVersion,
            a.ActVersion,
            BlankIfEmpty(a.ProxyHost),
            QString::number(a.ProxyPort),
            BlankIfEmpty(a.ProxyUser),
            BlankIfEmpty(a.ProxyPassword),
            a.InitialDir,
            a.DownloadURL,
            a.Language == TLanguage::ru ? QStringLiteral("ru") : QStringLiteral("en")};
}

TUpdateComp::TUpdateComp(QObject* owner) : QObject(owner), FDMUpdate(std::make_unique<TDMUpdate>()) {}

// Defined here, where TDMUpdate is a complete type, because unique_ptr needs that to delete it.
TUpdateComp::~TUpdateComp() = default;

QString TUpdateComp::GetUserAppDir()
{
    return TSpecialFolders::AppData();
}

QString TUpdateComp::GetUserDocDir()
{
    return TSpecialFolders::Documents();
}

QString TUpdateComp::UserFolder(const QString& strAppPath)
{
    return GetUserAppDir() + QStringLiteral("/KORX/") + ProgramBaseName(strAppPath);
}

QString TUpdateComp::UpdaterPath(const QString& strAppPath)
{
    return UserFolder(strAppPath) + QLatin1Char('/') + UpdaterCopy + TVersionInfo::ExeSuffix();
}

// A ".loc" file beside the program, with the same base name, is the marker. The disk is asked on
// each call, so adding or removing the file takes effect at once.
bool TUpdateComp::IsKORXTrader(const QString& strAppPath)
{
    return QFileInfo::exists(ChangeFileExt(strAppPath, QStringLiteral(".loc")));
}

QString TUpdateComp::GetIniPath(const QString& strAppPath)
{
    if (IsKORXTrader(strAppPath))
        return ChangeFileExt(strAppPath, QStringLiteral(".ini"));
    // Folder and file name are shortened differently: the folder loses just the executable suffix,
    // the file any last extension. A program named "Prog.v2" gets the folder "Prog.v2" but the
    // file "Prog.ini". The folder is not created here.
    return UserFolder(strAppPath) + QLatin1Char('/') + ChangeFileExt(FileNameOf(strAppPath), QStringLiteral(".ini"));
}

// Returns 0 on each path, so the result does not tell whether a copy was made; Execute finds out
// by looking for the file.
int TUpdateComp::PrepareFiles(const QString& strAppPath)
{
    if (IsKORXTrader(strAppPath))
        return 0;
    // A fresh account may not have the data folder yet (it always exists on the old
    // platform), so the whole chain is created.
    const QString folder = UserFolder(strAppPath);
    if (!QDir().mkpath(folder))
        return 0;
    const QString source = FolderOf(strAppPath) + QLatin1Char('/') + UpdaterSource + TVersionInfo::ExeSuffix();
    const QString target = UpdaterPath(strAppPath);
    // Tested before the old copy is removed, so a missing source leaves an earlier updater in
    // place.
    if (!QFileInfo::exists(source))
        return 0;
    // QFile::copy refuses to overwrite an existing file, so the old copy has to go first.
    QFile::remove(target);
    if (QFile::copy(source, target))
        QFile::setPermissions(target, QFile::permissions(source)); // keeps the execute bit
    return 0;
}

// Replaces the details otherwise read from the running executable. Call it before Execute, which
// picks them up at its start.
void TUpdateComp::SetProgramInfo(const QString& appPath, const QString& moduleName, const QString& curVersion)
{
    FProgramInfoSet = true;
    FAppPath = appPath;
    FProgramModuleName = moduleName;
    FProgramVersion = curVersion;
}

void TUpdateComp::ReadVersionInfo()
{
    if (!FProgramInfoSet) {
        FAppPath = TVersionInfo::ProgramPath();
        FProgramModuleName = TVersionInfo::InternalName();
        FProgramVersion = TVersionInfo::FileVersion();
    }
    FModuleName = FProgramModuleName;
    FCurVersion = FProgramVersion;
    // An empty program path must stay empty: with the slash appended it would no longer look
    // missing to CheckParams.
    FInitialDir = FAppPath.isEmpty() ? QString() : FolderOf(FAppPath) + QLatin1Char('/');
}

// Returns the name of the first missing setting, or an empty string when none is missing. The
// proxy settings are optional and not looked at.
QString TUpdateComp::CheckParams() const
{
    if (FModuleName.isEmpty())
        return QStringLiteral("InternalName");
    if (FCurVersion.isEmpty())
        return QStringLiteral("CurVersion");
    if (SoftwareID.isEmpty())
        return QStringLiteral("SoftwareID");
    if (FInitialDir.isEmpty())
        return QStringLiteral("InitialDir");
    if (ServerPath.isEmpty())
        return QStringLiteral("ServerPath");
    return {};
}

int TUpdateComp::ShowBox(const QString& text, int type, int buttons)
{
    return MessageBox(text, FModuleName, TMsgDlgType(type), buttons);
}

// Returns 0 to carry on without an update, 1 once the updater has been started, and 2 when a
// setting is missing, the check fails, the user declines or the updater cannot be started.
// Failures while getting the link are thrown instead.
int TUpdateComp::Execute()
{
    ReadVersionInfo();

    const QString missing = CheckParams();
    if (!missing.isEmpty()) {
        ShowBox(QStringLiteral("Не задан параметр \"%1\"").arg(missing), mtCustom, mbOK);
        return 2;
    }

    QString errMsg;
    int errCode = 0;
    try {
        // A failed earlier run drops the data module, so it is created again here.
        if (!FDMUpdate)
            FDMUpdate = std::make_unique<TDMUpdate>();
        // EndpointPath begins with a slash, so ServerPath is expected without one at its end.
        FDMUpdate->HTTPRIO.SetURL(ServerPath + IUpdateSrv::EndpointPath);
        FDMUpdate->HTTPRIO.SetProxy(ProxyServer, ProxyUser, ProxyPass);

        CheckVersionWithSplash(SoftwareID, FCurVersion, ServerPath, ProxyServer, ProxyUser, ProxyPass, errMsg,
                               errCode);
        // With code 2 the message is the newer version's number, which goes to the updater as
        // ActVersion.
        FActVersion = errMsg;
    } catch (const Exception& e) {
        ShowBox(QStringLiteral("В процессе проверки версии произошла ошибка: ") + e.Message(), mtCustom, mbOK);
        // Dropping the module makes the next Execute start with a fresh client.
        FDMUpdate.reset();
        return 2;
    } catch (const std::exception& e) {
        ShowBox(QStringLiteral("В процессе проверки версии произошла ошибка: ") + QString::fromUtf8(e.what()),
                mtCustom, mbOK);
        FDMUpdate.reset();
        return 2;
    }

    if (errCode == 2) {
        if (ShowBox(QStringLiteral("Версия программы устарела. Обновить программу?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return 2;

        QString linkMsg;
        int linkCode = 0;
        // Reuses the client whose URL and proxy were set above. This part lies outside the try
        // block, so its exceptions reach the caller without a message box.
        IUpdateSrv srv(FDMUpdate->HTTPRIO);
        FDownloadURL = srv.GetDownloadLinkNew(SoftwareID, linkMsg, linkCode);
        if (linkCode != 0)
            throw Exception(linkMsg);
        // The updater would only fail on an empty link, after the program has ended.
        if (FDownloadURL.trimmed().isEmpty())
            throw Exception(NoDownloadLinkText());

        const TProxyHostPort proxy = SplitProxyServer(ProxyServer);
        FProxyPort = proxy.Port;

        const QString updater = UpdaterPath(FAppPath);
        if (!QFileInfo::exists(updater)) {
            ShowBox(QStringLiteral("Невозможно найти файл: ") + updater, mtError, mbOK);
            return 2;
        }

        TUpdaterArguments a;
        a.ModuleName = FModuleName;
        a.CurVersion = FCurVersion;
        a.ActVersion = FActVersion;
        a.ProxyHost = proxy.Host;
        a.ProxyPort = FProxyPort;
        a.ProxyUser = ProxyUser;
        a.ProxyPassword = ProxyPass;
        a.InitialDir = FInitialDir;
        a.DownloadURL = FDownloadURL;
        a.Language = Language;
        // An argument list, no shell: every value arrives as exactly one argument.
        if (!QProcess::startDetached(updater, UpdaterArgumentList(a))) {
            ShowBox(QStringLiteral("Невозможно запустить файл: ") + updater, mtError, mbOK);
            return 2;
        }
        return 1;
    }

    if (errCode == 1) {
        ShowBox(errMsg, mtError, mbOK);
        return 2;
    }
    // Any code other than 1 or 2 ends here and counts as nothing to update.
    return 0;
}
