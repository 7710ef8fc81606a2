#pragma once
// The update client: asks the update service whether this build is current and, when a
// newer one exists and the user agrees, starts the external updater. It also owns the
// per-user folder rules: the folder "<app data>/KORX/<program>", the ".loc" marker beside
// the program (local mode: settings beside the program, no updater copy) and the documents
// folder.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TDMUpdate;

enum class TLanguage { en = 0, ru = 1 };

// ProxyServer split at its first ":" into host and port (0 when the port is no number);
// without ":" the host is empty and the whole value is read as the port.
struct TProxyHostPort {
    QString Host;
    int Port = 0;
};
TProxyHostPort SplitProxyServer(const QString& proxyServer);

// What the update client hands the external updater.
struct TUpdaterArguments {
    QString ModuleName, CurVersion, ActVersion;
    QString ProxyHost;
    int ProxyPort = 0;
    QString ProxyUser, ProxyPassword;
    QString InitialDir, DownloadURL;
    TLanguage Language = TLanguage::en;
};
// The ten arguments in the updater's order; an empty proxy host, user or password goes as
// a single blank. Each list item arrives as exactly one argument (no shell in between).
QStringList UpdaterArgumentList(const TUpdaterArguments& a);

class TUpdateComp : public QObject {
public:
    explicit TUpdateComp(QObject* owner = nullptr);
    ~TUpdateComp() override;

    // Published properties.
    QString SoftwareID;
    QString ProxyServer; // host, ":" and port
    QString ProxyUser;
    QString ProxyPass;   // goes only to the SOAP clients and the updater
    QString ServerPath;  // address of the update service
    TLanguage Language = TLanguage::en;

    // strAppPath: the program's full file name. Always 0; failures are silent.
    int PrepareFiles(const QString& strAppPath);
    // The settings file: beside the program in the local mode, else in the per-user folder.
    QString GetIniPath(const QString& strAppPath);
    static QString GetUserAppDir();
    static QString GetUserDocDir();
    // The ".loc" marker lies beside the program.
    bool IsKORXTrader(const QString& strAppPath);
    // "<app data>/KORX/<program's file name without its executable suffix>".
    static QString UserFolder(const QString& strAppPath);
    // The per-user copy of the updater, which is also the one started.
    static QString UpdaterPath(const QString& strAppPath);

    // 0 go on; 1 the updater was started (the program ends); 2 an error was shown or the
    // user declined (the program ends). Throws Exception with the service's reason when the
    // download link cannot be had (NoDownloadLinkText when the service gave an empty one).
    int Execute();
    static QString NoDownloadLinkText() { return QStringLiteral("Сервер обновлений не передал ссылку для загрузки новой версии"); }

    // The program's file, internal name and file version that Execute reads; the build's
    // own unless set (tests).
    void SetProgramInfo(const QString& appPath, const QString& moduleName, const QString& curVersion);

private:
    void ReadVersionInfo();
    QString CheckParams() const;
    int ShowBox(const QString& text, int type, int buttons);

    bool FProgramInfoSet = false;
    QString FAppPath;
    QString FProgramModuleName, FProgramVersion;

    QString FModuleName;
    QString FCurVersion;
    QString FActVersion;
    int FProxyPort = 0;
    QString FInitialDir;
    QString FDownloadURL;
    std::unique_ptr<TDMUpdate> FDMUpdate;
};
