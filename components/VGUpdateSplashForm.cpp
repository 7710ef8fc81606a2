#include "components/VGUpdateSplashForm.h"

#include "components/VGUpdateThread.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFormSplashVGUpdate::TFormSplashVGUpdate(const QString& softwareID, const QString& version, const QString& url,
                                         const QString& proxy, const QString& proxyUserName,
                                         const QString& proxyPassword, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), FSoftwareID(softwareID), FVersion(version), FURL(url),
      FProxy(proxy), FProxyUserName(proxyUserName), FProxyPassword(proxyPassword)
{
    setObjectName(QStringLiteral("FormSplashVGUpdate"));
    setFixedSize(413, 98);
    lbBackgroundMessage = new QLabel(QStringLiteral("Ожидайте, идет проверка обновлений..."), this);
    lbBackgroundMessage->setObjectName(QStringLiteral("lbBackgroundMessage"));
    lbBackgroundMessage->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    lbBackgroundMessage->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbBackgroundMessage);
}

TFormSplashVGUpdate::~TFormSplashVGUpdate()
{
    // Anything the thread still sends must not reach a freed window.
    if (FAttempt)
        FAttempt->Abandon();
}

void TFormSplashVGUpdate::reject()
{
    if (!InProcess)
        QDialog::reject();
}

void TFormSplashVGUpdate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    if (FStarted)
        return;
    FStarted = true;
    InProcess = true;
    FAttempt = TWorkerAttempt::Create();
    auto* thread = new TUpdateThread(
        this, FAttempt,
        [this](QString& a, QString& b, QString& c, QString& d, QString& e, QString& f) {
            GetDataFromThread(a, b, c, d, e, f);
        },
        [this](const QString& msg, int code) { SendDataToForm(msg, code); },
        [this](const Exception& e) { SendErrorToForm(e); });
    FUpdateThread = thread;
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
    FErrMsg = ErrMsg;
    FErrCode = ErrCode;
    Finish(QDialog::Accepted);
}

void TFormSplashVGUpdate::SendErrorToForm(const Exception& ErrorObject)
{
    FErrMsg = ErrorObject.Message();
    FErrCode = 1;
    Finish(QDialog::Rejected);
}

void TFormSplashVGUpdate::Finish(int result)
{
    InProcess = false;
    done(result);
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
