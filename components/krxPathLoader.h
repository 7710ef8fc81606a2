#pragma once
// The path loader: asks the connection-path service which service addresses to use and
// keeps the chosen connection line and the proxy settings for every SOAP client.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

enum TPathLoaderURLType { plDefault = 0, plLocal = 1, plCustom = 2 };
enum TPathLoaderLanguage { plRussian = 0, plEnglish = 1 };

// The built-in settings of the component (one place for the build's addresses).
namespace PathLoaderSettings {
// plDefault: by host name, then by IP address.
QStringList DefaultURLs();
// plLocal: the address in the exchange's local network.
QStringList LocalURLs();
// Support address of the connection dialog's tips.
QString SupportMail();
} // namespace PathLoaderSettings

class TPathLoader : public QObject {
    Q_OBJECT

public:
    explicit TPathLoader(QObject* owner = nullptr);
    ~TPathLoader() override;

    // Published properties.
    QString About() const { return FAbout; }
    void SetAbout(const QString&) { FAbout = Banner(); }   // read-only banner
    QString Caption;
    int ConnectionDelay = 3;   // seconds before the first attempt
    bool AllowSetProxy = true;
    QString SoftwareID;
    QString MenuID;
    TPathLoaderURLType PathLoaderURLType = plDefault;
    QStringList PathLoaderURL;   // plCustom's addresses (the built-in ones at first)
    QString Proxy;               // "host:port"; empty = the system's proxy
    QString ProxyUserName;
    QString ProxyPassword;       // shown only in a masked edit, written nowhere
    TPathLoaderLanguage Language = plRussian;   // kept only: every text is Russian

    // Runs the connection dialog (and the connection menu when the service offers more
    // than one connection). True leaves Paths, BasePath, MenuCaption and the proxy
    // triple in force; False means no connection line.
    bool Execute();

    // Results of the last Execute.
    const QString& MenuCaption() const { return FMenuCaption; }
    const QString& BasePath() const { return FBasePath; }
    const QStringList& Paths() const { return FPaths; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    // Sets the connection line directly (BasePath = entry 0); for callers that already have one.
    void SetPaths(const QStringList& paths);

    // The address list of a URL type: plDefault the built-in pair, plLocal the local
    // address, plCustom the given list (the built-in pair when it is empty), any other
    // value none.
    static QStringList AddressList(int urlType, const QStringList& custom);
    static QString Banner();   // "PathLoader Client Component v2.02"

private:
    QString FAbout;
    QString FMenuCaption;
    QString FBasePath;
    QStringList FPaths;
    QString FErrorMessage;
};

// A service text read as lines: every LF becomes CR LF, then a line ends at CR LF, a lone
// CR or a lone LF, and a final line break adds no line (so a CR LF the service sent
// itself gives an empty line after its line).
QStringList PathLoaderServiceLines(const QString& text);

// The connection chosen from the service's answer.
struct TPathLoaderChoice {
    bool Ok = false;          // false: no connection (no menu, no choice, or no address)
    bool NoAddress = false;   // the chosen connection has no address (or no path line)
    QString MenuCaption;
    QStringList Paths;
};
// Splits the answer and asks choose (only when the menu has more than one line) which
// connection to take. Paths: the chosen path line split at TAB (two TABs in a row give an
// empty entry; a final TAB adds none).
TPathLoaderChoice ChoosePathLoaderConnection(const QString& menu, const QString& paths,
                                             const std::function<int(const QStringList&)>& choose);
