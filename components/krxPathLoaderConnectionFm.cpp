/*
 * Asks the loader service for the connection list while showing progress, and lets the user abort,
 * retry or change the proxy. Init starts a delay timer, whose tick creates a worker thread; the
 * thread pulls its inputs and delivers its outcome through callbacks into the dialog. SetShowMode
 * is the one place that turns a state (connecting, aborted, error) into visible panels, texts and
 * size. InProcess and FAttempt tell whether a thread is still expected to answer and which one
 * counts. ShowPathLoaderConnection wraps all this into one blocking call.
 */
#include "components/krxPathLoaderConnectionFm.h"

#include "components/krxPathLoader.h"
#include "components/krxPathLoaderThread.h"
#include "components/krxRichEditURL.h"
#include "platform/DateTime.h"
#include "platform/Formats.h"
#include "platform/SystemProxy.h"
#include "platform/VersionInfo.h"

#include <QAction>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The panel heights add up to the window height: 64 + 49 = 113 while connecting, 113 + 127 = 240
// after an abort with the proxy group, and 113 + 228 + 127 = 468 on an error with the proxy group.
constexpr int ClientWidth = 420;
constexpr int StatusHeight = 64;
constexpr int TipsHeight = 228;
constexpr int ActionHeight = 49;
constexpr int ProxyHeight = 127;
// Hints stay up until the mouse leaves.
constexpr int HintShowMs = 999999;

// Key of the dynamic property in which a proxy menu item keeps its browser number; 0 marks the
// system proxy.
const char* const TagProperty = "Tag";

QWidget* Panel(const char* name, int height, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFixedHeight(height);
    return panel;
}

// Escaping has to come before the line breaks are put in, or the inserted tags would be escaped as
// well. CR LF is replaced before lone CR and LF, so a pair gives one break.
QString Escaped(const QString& text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(u'\r', QStringLiteral("<br>"));
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

// The escaped text serves as both link target and label. Quotes are escaped too, so an address
// cannot end the href attribute early, and a percent sequence in it is not taken for a further
// placeholder because arg runs once.
QString Anchor(const QString& url)
{
    const QString escaped = url.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

// Gatekeeper for what may be opened in the browser: an empty text, a bare host name or another
// scheme gives false.
bool IsWebLink(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Qt reads a single ampersand in a menu caption as a shortcut mark, so "a&b" has to be passed as
// "a&&b" to appear as written.
QString MenuText(const QString& text)
{
    QString t = text;
    return t.replace(u'&', QStringLiteral("&&"));
}

} // namespace

// The primary screen without its task bars and the like; a null rectangle when there is no screen.
QRect GetWorkArea()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return {};
}

// Only builds the widgets and timers. No mode is set and no timer runs yet, so Init has to be
// called before the dialog is shown.
TfmPathLoaderConnection::TfmPathLoaderConnection(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPathLoaderConnection"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlStatus = Panel("pnlStatus", StatusHeight, this);
    const int pictureExtent = 32;
    imgConnection = new QLabel(pnlStatus);
    imgConnection->setObjectName(QStringLiteral("imgConnection"));
    imgAbort = new QLabel(pnlStatus);
    imgAbort->setObjectName(QStringLiteral("imgAbort"));
    imgAbort->setPixmap(style()->standardIcon(QStyle::SP_BrowserStop).pixmap(pictureExtent, pictureExtent));
    imgError = new QLabel(pnlStatus);
    imgError->setObjectName(QStringLiteral("imgError"));
    imgError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(pictureExtent, pictureExtent));
    // The three pictures lie on the same spot; SetShowMode makes one visible at a time.
    for (QLabel* picture : {imgConnection, imgAbort, imgError})
        picture->setGeometry(16, 16, pictureExtent, pictureExtent);
    lblStatus = new QLabel(pnlStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    QFont bold = font;
    bold.setBold(true);
    lblStatus->setFont(bold);
    lblStatus->setGeometry(64, 24, ClientWidth - 64 - 8, 16);

    pnlTips = Panel("pnlTips", TipsHeight, this);
    redtTips = new TRichEditURL(pnlTips);
    redtTips->setObjectName(QStringLiteral("redtTips"));
    redtTips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redtTips->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    redtTips->setGeometry(3, 0, ClientWidth - 6, TipsHeight);
    connect(redtTips, &TRichEditURL::OnURLClick, this, &TfmPathLoaderConnection::TipsURLClick);

    pnlAction = Panel("pnlAction", ActionHeight, this);
    btnAbort = new QPushButton(QStringLiteral("Прервать"), pnlAction);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnTryAgain = new QPushButton(QStringLiteral("Попробовать снова"), pnlAction);
    btnTryAgain->setObjectName(QStringLiteral("btnTryAgain"));
    // Both buttons share one place too, since either aborting or retrying is possible, not both.
    for (QPushButton* b : {btnAbort, btnTryAgain})
        b->setGeometry(150, 8, 120, 25);
    connect(btnAbort, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnAbortClick);
    connect(btnTryAgain, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnTryAgainClick);

    pnlProxy = Panel("pnlProxy", ProxyHeight, this);
    gbProxy = new QGroupBox(QStringLiteral("Настройка прокси для доступа в Интернет"), pnlProxy);
    gbProxy->setObjectName(QStringLiteral("gbProxy"));
    gbProxy->setGeometry(8, 4, ClientWidth - 16, ProxyHeight - 12);
    auto label = [this](const char* name, const QString& text, int y) {
        auto* l = new QLabel(text, gbProxy);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(16, y, 90, 21);
        return l;
    };
    auto edit = [this](const char* name, int y, int width) {
        auto* e = new QLineEdit(gbProxy);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(110, y, width, 21);
        return e;
    };
    lblProxyServer = label("lblProxyServer", QStringLiteral("Сервер:порт"), 24);
    edtProxyServer = edit("edtProxyServer", 24, 246);
    edtProxyServer->setToolTip(QStringLiteral("Если не заполнено, берется системный прокси (из Internet Explorer)"));
    btnImportProxy = new QPushButton(QStringLiteral("..."), gbProxy);
    btnImportProxy->setObjectName(QStringLiteral("btnImportProxy"));
    btnImportProxy->setGeometry(360, 24, 25, 21);
    btnImportProxy->setToolTip(QStringLiteral("Импорт настроек прокси из браузера"));
    lblProxyUser = label("lblProxyUser", QStringLiteral("Пользователь"), 52);
    edtProxyUser = edit("edtProxyUser", 52, 275);
    lblProxyPassword = label("lblProxyPassword", QStringLiteral("Пароль"), 80);
    edtProxyPassword = edit("edtProxyPassword", 80, 275);
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    connect(btnImportProxy, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnImportProxyClick);
    // These are the widgets with hints; the filter shows the hints itself to control how long they
    // stay.
    for (QWidget* w : {static_cast<QWidget*>(gbProxy), static_cast<QWidget*>(edtProxyServer),
                       static_cast<QWidget*>(btnImportProxy)})
        w->installEventFilter(this);

    pmnuProxy = new QMenu(this);
    pmnuProxy->setObjectName(QStringLiteral("pmnuProxy"));
    // The tag is compared with a TBrowserKind value in PrepareProxyImport, so the numbers below
    // must stay equal to that enumeration's.
    auto item = [this](const char* name, const QString& caption, int tag) {
        QAction* a = pmnuProxy->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setProperty(TagProperty, tag);
        connect(a, &QAction::triggered, this, [this, a] { miBrowserClick(a); });
        return a;
    };
    miFirefox = item("miFirefox", QStringLiteral("Mozilla Firefox"), 1);
    miOpera = item("miOpera", QStringLiteral("Opera"), 2);
    miChrome = item("miChrome", QStringLiteral("Google Chrome"), 3);
    miSafari = item("miSafari", QStringLiteral("Apple Safari"), 4);
    miIE = item("miIE", QStringLiteral("Internet Explorer"), 0);

    layout->addWidget(pnlStatus);
    layout->addWidget(pnlTips);
    layout->addWidget(pnlAction);
    layout->addWidget(pnlProxy);

    tmrDelay = new QTimer(this);
    tmrDelay->setObjectName(QStringLiteral("tmrDelay"));
    connect(tmrDelay, &QTimer::timeout, this, &TfmPathLoaderConnection::tmrDelayTimer);
    FAnimation = new QTimer(this);
    // Eight frames make a full turn, so the ring goes round in 0.8 seconds.
    FAnimation->setInterval(100);
    connect(FAnimation, &QTimer::timeout, this, &TfmPathLoaderConnection::AnimateConnecting);

    FAlwaysVisiblePartHeight = StatusHeight + ActionHeight;
    FTipsHeight = TipsHeight;
    FProxyHeight = ProxyHeight;
    // Read once per dialog. EffectiveProxy compares the edit with this value, so it has to stay
    // the one that Init put into the edit.
    FSystemProxy = GetSystemProxy();
    // Draws the first frame now, so the picture is not blank until the first tick.
    AnimateConnecting();
}

// The thread's callbacks capture this, so the current attempt is given up before the dialog goes.
// FAttempt is null when the dialog closed before the delay ran out.
TfmPathLoaderConnection::~TfmPathLoaderConnection()
{
    if (FAttempt)
        FAttempt->Abandon();
}

// Fills the dialog and starts the countdown to the first attempt. The fields are set before
// SetShowMode, which reads FAllowSetProxy.
void TfmPathLoaderConnection::Init(const QString& caption, const QStringList& pathLoaderURL, int connectionDelay,
                                   bool allowSetProxy, const QString& softwareID, const QString& menuID,
                                   const QString& proxy, const QString& proxyUserName, const QString& proxyPassword)
{
    setWindowTitle(caption);
    FAllowSetProxy = allowSetProxy;
    FSoftwareID = softwareID;
    FMenuID = menuID;
    FPathLoaderURL = pathLoaderURL;
    // An empty setting means the system proxy, so its address is shown; EffectiveProxy turns it
    // back into an empty text.
    edtProxyServer->setText(proxy.isEmpty() ? FSystemProxy : proxy);
    edtProxyUser->setText(proxyUserName);
    edtProxyPassword->setText(proxyPassword);
    SetShowMode(smConnecting);
    const QRect area = GetWorkArea();
    // Measured after SetShowMode, because that call gives the window the size to be centred.
    const QSize frame = frameGeometry().size();
    move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
    // A delay of 3 gives 3000 ms; 0 or a dialog without proxy settings gives 100 ms. The cap of
    // 3600 seconds gives at most 3,600,000, so the multiplication stays within int.
    const int delayMs = (!allowSetProxy || connectionDelay < 1) ? 100 : std::min(connectionDelay, 3600) * 1000;
    tmrDelay->setInterval(delayMs);
    tmrDelay->start();
}

// Reduces the menu to at most two items, the system proxy and the default browser's proxy, and
// captions them with the proxy addresses in place of the browser names.
void TfmPathLoaderConnection::PrepareProxyImport(TBrowserKind defaultBrowser)
{
    FProxyImportPrepared = true;
    FDefaultProxy = GetDefaultBrowserProxy(defaultBrowser);
    for (QAction* a : {miFirefox, miOpera, miChrome, miSafari, miIE}) {
        const int tag = a->property(TagProperty).toInt();
        // If the default browser has number 0, both conditions name the same item and the menu has
        // one line.
        a->setVisible(tag == 0 || tag == int(defaultBrowser));
        const QString proxy = tag == 0 ? FSystemProxy : FDefaultProxy;
        a->setText(proxy.isEmpty() ? QStringLiteral("без прокси") : MenuText(proxy));
    }
}

// What the user left in the edit, in the form the settings use: text equal to the system proxy
// becomes empty, so the program keeps following the system and does not freeze today's address.
// Any other text is returned unchanged.
QString TfmPathLoaderConnection::EffectiveProxy() const
{
    const QString text = edtProxyServer->text();
    return text == FSystemProxy ? QString() : text;
}

void TfmPathLoaderConnection::tmrDelayTimer()
{
    // A QTimer repeats unless told otherwise; without the stop each further tick would start
    // another attempt.
    tmrDelay->stop();
    StartAttempt();
}

// Works in both phases of connecting: during the delay there is only the timer to stop, afterwards
// there is a running attempt to give up.
void TfmPathLoaderConnection::btnAbortClick()
{
    tmrDelay->stop();
    if (InProcess)
        StopAttempt();
    SetShowMode(smAborted);
}

// A retry starts at once, without the delay. The proxy fields are disabled by the mode change but
// keep their text, which the new attempt reads.
void TfmPathLoaderConnection::btnTryAgainClick()
{
    SetShowMode(smConnecting);
    StartAttempt();
}

// The browser is looked up at the first click, and the prepared menu is reused for the life of the
// dialog.
void TfmPathLoaderConnection::btnImportProxyClick()
{
    // Asking the desktop for its browser can take seconds: only when the menu is wanted.
    if (!FProxyImportPrepared)
        PrepareProxyImport(DetectDefaultBrowser());
    pmnuProxy->popup(QCursor::pos());
}

void TfmPathLoaderConnection::miBrowserClick(QAction* item)
{
    // Only the edit changes here; the imported proxy takes effect with the next attempt or when
    // the dialog is accepted.
    edtProxyServer->setText(item->property(TagProperty).toInt() < 1 ? FSystemProxy : FDefaultProxy);
}

// Begins a new attempt: gives up the previous one, clears its results, then creates the thread.
// The state is complete before the thread exists, because its callbacks read and change it.
void TfmPathLoaderConnection::StartAttempt()
{
    // Only the newest attempt may reach the dialog.
    if (FAttempt)
        FAttempt->Abandon();
    FMenuList.clear();
    FPathList.clear();
    FErrorCode = 0;
    FErrorMessage.clear();
    InProcess = true;
    // The end callback holds its own copy of this pointer, so AttemptEnded can tell whether the
    // attempt that ended is still the current one.
    TWorkerAttemptPtr attempt = TWorkerAttempt::Create();
    FAttempt = attempt;
    new TPathLoaderThread(
        this, attempt,
        [this](QString& urls, QString& proxy, QString& user, QString& password, QString& softwareID,
               QString& menuID) { GetPathLoaderData(urls, proxy, user, password, softwareID, menuID); },
        [this](const QString& menu, const QString& paths) { ReceivePaths(menu, paths); },
        [this](const Exception& error, int code) { ReceivePathLoaderError(error, code); },
        [this, attempt] { AttemptEnded(attempt); });
}

// Clearing InProcess matters as much as abandoning: AttemptEnded then ignores the end of this
// attempt and does not switch an aborted dialog to the error mode.
void TfmPathLoaderConnection::StopAttempt()
{
    if (FAttempt)
        FAttempt->Abandon();
    InProcess = false;
}

// QDialog routes accept, reject and the window's close button through here, so this is where the
// timer and a running attempt are stopped however the dialog ends.
void TfmPathLoaderConnection::done(int r)
{
    tmrDelay->stop();
    if (InProcess)
        StopAttempt();
    QDialog::done(r);
}

// Input callback of the thread. It reads the edits when the thread asks, not when the dialog
// opened, so a proxy changed before a retry is used.
void TfmPathLoaderConnection::GetPathLoaderData(QString& APathLoaderURL, QString& AProxy, QString& AProxyUserName,
                                                QString& AProxyPassword, QString& ASoftwareID, QString& AMenuID)
{
    // All addresses travel in one string, one to a line, in the order of the list.
    APathLoaderURL = FPathLoaderURL.join(QStringLiteral("\r\n"));
    AProxy = EffectiveProxy();
    AProxyUserName = edtProxyUser->text();
    AProxyPassword = edtProxyPassword->text();
    ASoftwareID = FSoftwareID;
    AMenuID = FMenuID;
}

// Success path: stores both texts for ShowPathLoaderConnection and closes the dialog.
void TfmPathLoaderConnection::ReceivePaths(const QString& MenuList, const QString& PathList)
{
    // Cleared before accept, or done would treat the finished attempt as running and abandon it.
    InProcess = false;
    FMenuList = MenuList;
    FPathList = PathList;
    accept();
}

// Code and message have to be stored before the mode changes, because SetShowMode uses the code
// for the proxy fields and the status text, and FillTips uses both.
void TfmPathLoaderConnection::ReceivePathLoaderError(const Exception& ErrorObject, int ErrorCode)
{
    InProcess = false;
    FErrorCode = ErrorCode;
    FErrorMessage = ErrorTextWithCode(ErrorObject.Message(), ErrorCode);
    SetShowMode(smError);
}

// Runs for each attempt that ends, but acts only if the current one is still marked as running;
// ReceivePaths and ReceivePathLoaderError have cleared that mark when they ran.
void TfmPathLoaderConnection::AttemptEnded(const TWorkerAttemptPtr& attempt)
{
    // An attempt that ended without reporting must not leave the dialog connecting.
    if (attempt != FAttempt || !InProcess)
        return;
    InProcess = false;
    // Code 0 has no case of its own in FillTips, so the general connection advice appears.
    FErrorCode = 0;
    FErrorMessage = QStringLiteral("Соединение завершилось без ответа сервера");
    SetShowMode(smError);
}

// Switches the whole dialog to one state: pictures, buttons, proxy fields, status text, panels,
// size and position. Callers set FErrorCode and FErrorMessage first.
void TfmPathLoaderConnection::SetShowMode(int mode)
{
    // Taken before anything is resized; the new position is worked out from the old one at the
    // end.
    const int oldTop = frameGeometry().top();
    const int oldHeight = height();
    FShowMode = mode;

    imgConnection->setVisible(mode == smConnecting);
    imgAbort->setVisible(mode == smAborted);
    imgError->setVisible(mode == smError);
    if (mode == smConnecting)
        FAnimation->start();
    else
        FAnimation->stop();
    btnAbort->setVisible(mode == smConnecting);
    btnTryAgain->setVisible(mode != smConnecting);

    // A refusal by the service is no connection problem: the proxy stays as it is.
    const bool proxyEnabled = mode != smConnecting && FAllowSetProxy && FErrorCode != -1;
    // The group stays visible with its fields greyed when the error code is -1; an abort after a
    // retry finds the code reset to 0 by StartAttempt, so the fields are usable again.
    for (QWidget* w : {static_cast<QWidget*>(edtProxyServer), static_cast<QWidget*>(edtProxyUser),
                       static_cast<QWidget*>(edtProxyPassword), static_cast<QWidget*>(btnImportProxy),
                       static_cast<QWidget*>(lblProxyServer), static_cast<QWidget*>(lblProxyUser),
                       static_cast<QWidget*>(lblProxyPassword)})
        w->setEnabled(proxyEnabled);

    switch (mode) {
    case smConnecting: FStatusMessage = QStringLiteral("Идет соединение с КОРХ"); break;
    case smAborted: FStatusMessage = QStringLiteral("Соединение прервано пользователем"); break;
    // The error mode is the one state that needs the tips, so they are rebuilt just here, from the
    // current error.
    default:
        FillTips();
        FStatusMessage = FErrorCode == -1 ? QStringLiteral("Ошибка обработки запроса на подключение")
                                          : QStringLiteral("Ошибка соединения");
        break;
    }
    lblStatus->setText(FStatusMessage);

    const bool showProxy = mode != smConnecting && FAllowSetProxy;
    pnlTips->setVisible(mode == smError);
    pnlProxy->setVisible(showProxy);
    const int newHeight =
        FAlwaysVisiblePartHeight + (mode == smError ? FTipsHeight : 0) + (showProxy ? FProxyHeight : 0);
    // The fixed size is replaced on each change of mode, so the user cannot resize the window but
    // the code can.
    setFixedSize(ClientWidth, newHeight);

    // Keep the dialog where it was, vertically centred on its old place, inside the work area.
    const QRect area = GetWorkArea();
    // Title bar and borders: height() leaves them out, yet they must fit into the work area as
    // well.
    const int frameExtra = frameGeometry().height() - height();
    // Going from 113 to 468 pixels at top 300 gives 300 + (113 - 468) / 2 = 123, so the window
    // grows about equally up and down.
    int top = oldTop + (oldHeight - newHeight) / 2;
    if (top < area.top())
        top = area.top();
    // QRect::bottom() is top + height - 1, hence the added 1 to get the first row below the area.
    if (top + newHeight + frameExtra > area.bottom() + 1)
        top = area.bottom() + 1 - newHeight - frameExtra;
    move(frameGeometry().left(), top);
}

// The address shown in the tips: the first entry that is not blank, trimmed, or an empty text when
// there is none.
QString TfmPathLoaderConnection::FirstAddress() const
{
    for (const QString& address : FPathLoaderURL)
        if (!address.trimmed().isEmpty())
            return address.trimmed();
    return {};
}

// Builds the error text and the advice for it. The error code selects lines with placeholders,
// each line is turned into HTML, and the result replaces the content of the tips box.
void TfmPathLoaderConnection::FillTips()
{
    QStringList recommendation;
    // Without proxy settings the code is not looked at: a single line without placeholders is
    // shown.
    if (FAllowSetProxy) {
        switch (FErrorCode) {
        case 407: recommendation << QStringLiteral("* Проверьте настройки прокси-сервера"); break;
        case -1:
        case 400:
        case 403:
        case 404:
        case 500:
            recommendation << QStringLiteral("* Свяжитесь со службой технической поддержки. (%MAIL%)");
            break;
        case 503: recommendation << QStringLiteral("* Повторите попытку через несколько минут"); break;
        default:
            recommendation << QStringLiteral("* Проверьте Ваше соединение с Интернет")
                           << QStringLiteral("* Если соединение с Интернет осуществляется через прокси-сервер, "
                                             "проверьте настройки прокси-сервера (обратитесь к Вашему "
                                             "техническому специалисту)")
                           << QStringLiteral("* Проверьте из браузера доступность адреса %URL%")
                           << QStringLiteral("* Если у Вас включен файрвол(брандмауэр) или установлен антивирус, "
                                             "проверьте, не блокируют ли они соединение данного приложения с "
                                             "адресом %URL% (обратитесь к Вашему техническому специалисту)");
            break;
        }
    } else {
        recommendation << QStringLiteral("* Свяжитесь со службой технической поддержки.");
    }

    // Only the two placeholders become links; every other text goes in as plain text.
    const QString url = FirstAddress();
    // An address that is not http or https is still shown, but as text and not as a link.
    const QString urlHtml = IsWebLink(url) ? Anchor(url) : Escaped(url);
    const QString mailHtml = Anchor(QStringLiteral("mailto:") + PathLoaderSettings::SupportMail());
    QStringList lines;
    for (const QString& line : std::as_const(recommendation)) {
        QString html;
        qsizetype pos = 0;
        // Copies the line piece by piece. In "x %URL% y" the placeholder is found at 2, so "x " is
        // escaped and added, then the link, and pos moves to 2 + 5 = 7, where the next round finds
        // no placeholder and adds " y".
        while (pos < line.size()) {
            const qsizetype atUrl = line.indexOf(QLatin1String("%URL%"), pos);
            const qsizetype atMail = line.indexOf(QLatin1String("%MAIL%"), pos);
            qsizetype at = -1;
            bool isUrl = false;
            // The nearer placeholder is handled first, so a line may hold both kinds in either
            // order.
            if (atUrl >= 0 && (atMail < 0 || atUrl < atMail)) {
                at = atUrl;
                isUrl = true;
            } else if (atMail >= 0) {
                at = atMail;
            }
            if (at < 0) {
                html += Escaped(line.mid(pos));
                break;
            }
            html += Escaped(line.mid(pos, at - pos));
            html += isUrl ? urlHtml : mailHtml;
            // 5 and 6 are the lengths of %URL% and %MAIL%; a renamed placeholder needs a new
            // number here.
            pos = at + (isUrl ? 5 : 6);
        }
        lines << html;
    }

    redtTips->clear();
    // The message may contain text from the server, so it is escaped and its line breaks are kept.
    redtTips->setHtml(QStringLiteral("<b>Ошибка:</b><br>") + Escaped(FErrorMessage) +
                      QStringLiteral("<br><br><b>Рекомендации по устранению:</b><br>") +
                      lines.join(QStringLiteral("<br>")));
}

// Extends the clicked mail link with a subject and a body that reports the error, time, program,
// window title, identifiers and addresses.
QString TfmPathLoaderConnection::MailReportURL(const QString& mailLink) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString body = QStringLiteral("Error message: ") + FErrorMessage + crlf;
    body += QStringLiteral("Time = ") + FormatDateTime(QStringLiteral("dd.mm.yyyy h:nn:ss"), Now()) + crlf;
    body += QStringLiteral("Application = ") + TVersionInfo::ProgramName() + crlf;
    body += QStringLiteral("Title = ") + windowTitle() + crlf;
    body += QStringLiteral("ID = ") + FSoftwareID;
    if (!FMenuID.isEmpty())
        body += QStringLiteral(" : ") + FMenuID;
    body += crlf;
    // The addresses are numbered from 0, in the order in which they were passed to the thread.
    for (int i = 0; i < FPathLoaderURL.size(); ++i)
        body += QStringLiteral("URL[%1] = ").arg(i) + FPathLoaderURL.at(i) + crlf;
    // Every character of the report is percent-encoded, so no text in it can add a header
    // or end the link.
    return mailLink + QStringLiteral("?subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("PathLoader Error"))) +
           QStringLiteral("&Body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

// Receives the links that FillTips put into the tips box. Mail links get the report added, web
// links open as they are, and other schemes are ignored.
void TfmPathLoaderConnection::TipsURLClick(QObject*, const QString& URL)
{
    if (URL.left(7).toLower() == QLatin1String("mailto:")) {
        // The report is percent-encoded already, so the link is parsed as encoded text; strict
        // mode rejects a malformed link and does not try to repair it.
        QDesktopServices::openUrl(QUrl::fromEncoded(MailReportURL(URL).toUtf8(), QUrl::StrictMode));
        return;
    }
    if (IsWebLink(URL))
        QDesktopServices::openUrl(QUrl(URL));
}

QString TfmPathLoaderConnection::ProxyHintText()
{
    return QStringLiteral("Прокси – промежуточный компьютер, который является посредником между\r\n"
                          "Вашим компьютером и Интернетом. Через него проходят все Ваши обращения\r\n"
                          "в Интернет. Прокси их обрабатывает, и результаты передает Вам.");
}

// Finds the place of one word in the group title, in the coordinates of gbProxy, so that the hint
// appears over that word only. The option is filled by hand to ask the style where it draws the
// title.
QRect TfmPathLoaderConnection::ProxyHintRect() const
{
    QStyleOptionGroupBox option;
    option.initFrom(gbProxy);
    option.text = gbProxy->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = gbProxy->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = gbProxy->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, gbProxy);
    const QString title = gbProxy->title();
    // The word starts at index 10 of the present title, so left is moved by the width of the first
    // 10 characters. The title has to keep this word in lower case: with -1, left() returns the
    // whole title and the rectangle lands behind it.
    const qsizetype at = title.indexOf(QLatin1String("прокси"));
    const QFontMetrics fm(gbProxy->font());
    const int left = label.left() + fm.horizontalAdvance(title.left(at));
    return QRect(left, label.top(), fm.horizontalAdvance(QStringLiteral("прокси")), label.height());
}

void TfmPathLoaderConnection::keyPressEvent(QKeyEvent* event)
{
    // Esc does not end the dialog: only its own buttons and the window's close button do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Replaces Qt's own tooltip handling for the watched widgets, because its hints would vanish after
// a time. Returning true ends the event here, so Qt does not show a second hint.
bool TfmPathLoaderConnection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (watched == gbProxy) {
            const QRect place = ProxyHintRect();
            // Both sides use gbProxy's coordinates. Passing place to showText also makes the hint
            // go away once the mouse leaves the word.
            if (place.contains(help->pos()))
                QToolTip::showText(help->globalPos(), ProxyHintText(), gbProxy, place, HintShowMs);
            else
                QToolTip::hideText();
            return true;
        }
        // The other watched widgets show the text set as their tooltip; without one the event
        // takes the normal way.
        if (auto* w = qobject_cast<QWidget*>(watched); w && !w->toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), w->toolTip(), w, QRect(), HintShowMs);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Draws one frame into the picture and moves on to the next; called by the animation timer and
// once by the constructor.
void TfmPathLoaderConnection::AnimateConnecting()
{
    // A ring of dots with one lit dot going round.
    const int extent = 32;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is created in device pixels and then told its ratio, so drawing uses 32 by 32
    // units and stays sharp on scaled screens.
    QPixmap frame(QSize(extent, extent) * ratio);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int dots = 8;
    for (int i = 0; i < dots; ++i) {
        const qreal angle = 2 * M_PI * i / dots;
        // The dots reach 11 + 3.2 = 14.2 units from the centre, inside the 16 available.
        const QPointF centre(extent / 2.0 + 11 * std::cos(angle), extent / 2.0 + 11 * std::sin(angle));
        // Steps since the dot was lit. In frame 2, dot 2 has age 0, dot 1 age 1 and dot 3 age (2 -
        // 3 + 8) % 8 = 7; adding dots keeps the remainder from going negative.
        const int age = (FAnimationFrame - i + dots) % dots;
        // Each step lowers the opacity by 28, from 255 down to 255 - 7 * 28 = 59, so the value
        // stays in range and the oldest dot is still visible.
        p.setBrush(QColor(0x1E, 0x64, 0xC8, 255 - age * 28));
        p.drawEllipse(centre, 3.2, 3.2);
    }
    // Painting has to end before the pixmap is handed to the label.
    p.end();
    imgConnection->setPixmap(frame);
    FAnimationFrame = (FAnimationFrame + 1) % dots;
}

// Runs the dialog modally and returns its outcome. The three proxy arguments are input and output,
// but are written only on success; the lists and the error text are emptied at the start.
bool ShowPathLoaderConnection(const QString& Caption, const QStringList& PathLoaderURL, int ConnectionDelay,
                              bool AllowSetProxy, const QString& SoftwareID, const QString& MenuID, QString& Proxy,
                              QString& ProxyUserName, QString& ProxyPassword, QString& MenuList, QString& PathList,
                              QString& ErrorMessage)
{
    MenuList.clear();
    PathList.clear();
    ErrorMessage.clear();
    TfmPathLoaderConnection dialog;
    dialog.Init(Caption, PathLoaderURL, ConnectionDelay, AllowSetProxy, SoftwareID, MenuID, Proxy, ProxyUserName,
                ProxyPassword);
    if (dialog.exec() == QDialog::Accepted) {
        MenuList = dialog.MenuList();
        PathList = dialog.PathList();
        // The effective value and not the edit's text, so an unchanged system proxy comes back as
        // empty.
        Proxy = dialog.EffectiveProxy();
        ProxyUserName = dialog.edtProxyUser->text();
        ProxyPassword = dialog.edtProxyPassword->text();
        return true;
    }
    // A dialog closed while connecting or after an abort gives false with an empty ErrorMessage;
    // only one closed in the error mode passes its text on.
    if (dialog.ShowMode() == TfmPathLoaderConnection::smError)
        ErrorMessage = dialog.ErrorMessage();
    return false;
}
