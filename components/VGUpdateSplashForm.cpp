/*
 * Runs one version check behind a modal waiting window and turns its outcome into a message and a
 * code. The constructor only stores the request. StartRequest gives a worker thread three
 * callbacks: one hands it the stored inputs, the other two take back a result or an error. Both of
 * these fill the message and code before finishing the dialog, and CheckVersionWithSplash reads
 * them once exec has returned.
 */
#include "components/VGUpdateSplashForm.h"

#include "components/VGUpdateThread.h"


TFormSplashVGUpdate::TFormSplashVGUpdate(const QString& softwareID, const QString& version, const QString& url,
                                         const QString& proxy, const QString& proxyUserName,
                                         const QString& proxyPassword, QWidget* parent)
    : TWaitingForm(QStringLiteral("FormSplashVGUpdate"), QStringLiteral("Ожидайте, идет проверка обновлений..."),
                   parent),
      FSoftwareID(softwareID), FVersion(version), FURL(url), FProxy(proxy), FProxyUserName(proxyUserName),
      FProxyPassword(proxyPassword)
{
}

void TFormSplashVGUpdate::StartRequest(const TWorkerAttemptPtr& attempt)
{
    new TUpdateThread(
        this, attempt,
        [this](QString& a, QString& b, QString& c, QString& d, QString& e, QString& f) {
            GetDataFromThread(a, b, c, d, e, f);
        },
        [this](const QString& msg, int code) { SendDataToForm(msg, code); },
        [this](const Exception& e) { SendErrorToForm(e); });
}

void TFormSplashVGUpdate::GetDataFromThread(QString& SoftwareID, QString& Version, QString& URL, QString& Proxy,
                                            QString& ProxyUserName, QString& ProxyPassword)
{
    SoftwareID = FSoftwareID;
    Version = FVersion;
    URL = FURL;
    Proxy = FProxy;
    ProxyUserName = FProxyUserName;
    ProxyPassword = FProxyPassword;
}

void TFormSplashVGUpdate::SendDataToForm(const QString& ErrMsg, int ErrCode)
{
    // Stored before Finish, because the caller reads both fields as soon as the dialog ends.
    FErrMsg = ErrMsg;
    FErrCode = ErrCode;
    Finish(QDialog::Accepted);
}

void TFormSplashVGUpdate::SendErrorToForm(const Exception& ErrorObject)
{
    FErrMsg = ErrorObject.Message();
    // The caller does not look at exec's return value, so a failed check reaches it only as this
    // message with code 1.
    FErrCode = 1;
    Finish(QDialog::Rejected);
}

void CheckVersionWithSplash(const QString& softwareID, const QString& version, const QString& url,
                            const QString& proxy, const QString& proxyUserName, const QString& proxyPassword,
                            QString& errMsg, int& errCode)
{
    TFormSplashVGUpdate form(softwareID, version, url, proxy, proxyUserName, proxyPassword);
    form.exec();
    errMsg = form.ErrMsg();
    errCode = form.ErrCode();
}
