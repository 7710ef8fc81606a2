/*
 * Finds out which service addresses the program should use. Execute picks the list of loader
 * addresses, lets the connection dialog fetch a menu and a matching list of path lines, then
 * reduces both to one chosen connection. Menu line n belongs to path line n, and both texts go
 * through the same line splitter so that the numbering agrees.
 */
#include "components/krxPathLoader.h"

#include "components/krxPathLoaderConnectionFm.h"
#include "components/krxPathLoaderMenuFm.h"
#include "components/krxPathLoaderThread.h"
#include "platform/MessageBox.h"

namespace PathLoaderSettings {

// The build's built-in addresses and support address.
QStringList DefaultURLs()
{
    return {QStringLiteral("https://pathloader.varnelgrove.example/scripts/PathLoaderSrv.dll"),
            QStringLiteral("https://192.0.2.10/scripts/PathLoaderSrv.dll")};
}

QStringList LocalURLs()
{
    return {QStringLiteral("https://pathloader.lan.varnelgrove.example/scripts/PathLoaderSrv.dll")};
}

QString SupportMail()
{
    return QStringLiteral("support@varnelgrove.example");
}

} // namespace PathLoaderSettings

TPathLoader::TPathLoader(QObject* owner)
    : QObject(owner), PathLoaderURL(PathLoaderSettings::DefaultURLs()), FAbout(Banner())
{
}

TPathLoader::~TPathLoader() = default;

QString TPathLoader::Banner()
{
    return QStringLiteral("PathLoader Client Component v2.02");
}

void TPathLoader::SetPaths(const QStringList& paths)
{
    FPaths = paths;
    // Keeps BasePath in step with FPaths; an empty list clears it.
    FBasePath = FPaths.isEmpty() ? QString() : FPaths.first();
}

QStringList TPathLoader::AddressList(int urlType, const QStringList& custom)
{
    switch (urlType) {
    case plDefault: return PathLoaderSettings::DefaultURLs();
    case plLocal: return PathLoaderSettings::LocalURLs();
    case plCustom: return custom.isEmpty() ? PathLoaderSettings::DefaultURLs() : custom;
    // urlType is a plain int, so a value outside the enumeration can arrive and yields no
    // addresses.
    default: return {};
    }
}

bool TPathLoader::Execute()
{
    // Results of an earlier run go first, so every way out with false leaves no old connection
    // behind.
    FPaths.clear();
    FMenuCaption.clear();
    FBasePath.clear();
    FErrorMessage.clear();

    const QStringList addresses = AddressList(PathLoaderURLType, PathLoaderURL);
    // The dialog works on copies, so a failed or aborted connection leaves the proxy properties
    // untouched.
    QString proxy = Proxy, user = ProxyUserName, password = ProxyPassword;
    QString menu, paths, error;
    if (!ShowPathLoaderConnection(Caption, addresses, ConnectionDelay, AllowSetProxy, SoftwareID, MenuID, proxy,
                                  user, password, menu, paths, error)) {
        FErrorMessage = error;
        return false;
    }
    // Kept as soon as the connection succeeds, even if the user then cancels the menu.
    Proxy = proxy;
    ProxyUserName = user;
    ProxyPassword = password;

    const TPathLoaderChoice choice = ChoosePathLoaderConnection(
        menu, paths, [this](const QStringList& lines) { return ShowPathLoaderMenu(Caption, lines); });
    if (choice.NoAddress) {
        // The service named a connection but gave it no address: nothing could use it.
        FErrorMessage = QStringLiteral("Сервер соединений не передал адреса для выбранного подключения");
        MessageBox(FErrorMessage, Caption, mtError, mbOK);
        return false;
    }
    // No choice was made: false with an empty ErrorMessage, unlike the case above.
    if (!choice.Ok)
        return false;
    FMenuCaption = choice.MenuCaption;
    SetPaths(choice.Paths);
    return true;
}

QStringList PathLoaderServiceLines(const QString& text)
{
    QString crlf = text;
    // For example "a", LF, "b" gives two lines, while "a", CR LF, "b" becomes "a", CR, CR LF, "b"
    // and gives three, the middle one empty.
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return SplitTextLines(crlf);
}

TPathLoaderChoice ChoosePathLoaderConnection(const QString& menu, const QString& paths,
                                             const std::function<int(const QStringList&)>& choose)
{
    TPathLoaderChoice result;
    const QStringList menuLines = PathLoaderServiceLines(menu);
    int index = 0;
    // A single line is taken without asking. With no lines index stays 0 and the range check below
    // rejects it; a cancelled choice arrives as a negative index.
    if (menuLines.size() > 1)
        index = choose ? choose(menuLines) : -1;
    if (index < 0 || index >= menuLines.size())
        return result;

    const QStringList pathLines = PathLoaderServiceLines(paths);
    QStringList entries;
    // Fewer path lines than menu lines leaves entries empty for the surplus choices, which ends as
    // NoAddress.
    if (index < pathLines.size()) {
        QString line = pathLines.at(index);
        // TABs become line breaks so that the line splitter can separate the addresses too.
        line.replace(QStringLiteral("\t"), QStringLiteral("\r\n"));
        entries = SplitTextLines(line);
    }
    bool anyAddress = false;
    // One entry that is not blank is enough; blank ones are not removed from Paths.
    for (const QString& e : std::as_const(entries))
        if (!e.trimmed().isEmpty())
            anyAddress = true;
    if (!anyAddress) {
        result.NoAddress = true;
        return result;
    }
    result.Ok = true;
    result.MenuCaption = menuLines.at(index);
    result.Paths = entries;
    return result;
}
