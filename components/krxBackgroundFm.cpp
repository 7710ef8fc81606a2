/*
 * Fetches the message board's notices behind a waiting window and then shows them in a second one.
 * TfmBackground feeds its stored inputs to a worker thread and gets back either the response or an
 * error. ShowMessageBoard opens the notices window only when the waiting window was accepted and
 * the response is not blank.
 */
#include "components/krxBackgroundFm.h"

#include "components/krxMessageBoardFm.h"
#include "components/krxMessageBoardThread.h"
#include "platform/MessageBox.h"


TfmBackground::TfmBackground(const QString& caption, const QString& softwareID, const QString& url,
                             const QString& proxy, const QString& proxyUserName, const QString& proxyPassword,
                             QWidget* parent)
    : TWaitingForm(QStringLiteral("fmBackground"), QStringLiteral("Ожидайте, идет получение данных..."), parent),
      FCaption(caption), FSoftwareID(softwareID), FURL(url), FProxy(proxy), FProxyUserName(proxyUserName),
      FProxyPassword(proxyPassword)
{
}

void TfmBackground::StartRequest(const TWorkerAttemptPtr& attempt)
{
    new TMessageBoardThread(
        this, attempt,
        [this](QString& a, QString& b, QString& c, QString& d, QString& e) { GetDataFromComponent(a, b, c, d, e); },
        [this](const QString& r) { SendDataToComponent(r); },
        [this](const Exception& e, int code) { SendErrorToComponent(e, code); });
}

void TfmBackground::GetDataFromComponent(QString& SoftwareID, QString& URL, QString& Proxy, QString& ProxyUserName,
                                         QString& ProxyPassword)
{
    SoftwareID = FSoftwareID;
    URL = FURL;
    Proxy = FProxy;
    ProxyUserName = FProxyUserName;
    ProxyPassword = FProxyPassword;
}

void TfmBackground::SendDataToComponent(const QString& Response)
{
    InProcess = false;
    // Kept before Finish, since ShowMessageBoard reads it right after exec returns.
    FResponse = Response;
    Finish(QDialog::Accepted);
}

void TfmBackground::SendErrorToComponent(const Exception& ErrorObject, int ErrorCode)
{
    InProcess = false;
    // Shown before Finish, while the waiting window is still open to be the box's parent.
    MessageBox(ErrorTextWithCode(ErrorObject.Message(), ErrorCode), FCaption, mtCustom, mbOK, mbNone, this);
    Finish(QDialog::Rejected);
}

QString NoticesText(const QString& response)
{
    QString t = response;
    // For example, "a", LF, "b" becomes "a", CR LF CR LF, "b".
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n\r\n"));
    return t;
}

bool ShowMessageBoard(const QString& caption, const QString& softwareID, const QString& url,
                      QString& errorMessage, const QString& proxyPassword, const QString& proxyUser,
                      const QString& proxy)
{
    errorMessage.clear();
    TfmBackground form(caption, softwareID, url, proxy, proxyUser, proxyPassword);
    // Trimming serves the test only: a response of nothing but spaces or line breaks counts as no
    // notices, while a real one is passed on with its outer white space.
    if (form.exec() == QDialog::Accepted && !form.Response().trimmed().isEmpty())
        ShowNotices(caption, NoticesText(form.Response()));
    return false;
}
