#pragma once
// The waiting window of the version check: borderless, no Cancel; it runs the check thread
// and closes when the thread sends its result (OK) or its error (Cancel).
#include "components/krxWorkerThread.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class TUpdateThread;

class TFormSplashVGUpdate : public QDialog {
    Q_OBJECT
public:
    TFormSplashVGUpdate(const QString& softwareID, const QString& version, const QString& url, const QString& proxy,
                        const QString& proxyUserName, const QString& proxyPassword, QWidget* parent = nullptr);
    ~TFormSplashVGUpdate() override;

    QLabel* lbBackgroundMessage;

    // What the check handed back: the service's message and code, or 1 and the failure.
    const QString& ErrMsg() const { return FErrMsg; }
    int ErrCode() const { return FErrCode; }

    bool InProcess = false;

public slots:
    void reject() override; // no Cancel: only the thread closes the window

protected:
    void showEvent(QShowEvent* event) override;

private:
    void GetDataFromThread(QString& SoftwareID, QString& Version, QString& URL, QString& Proxy,
                           QString& ProxyUserName, QString& ProxyPassword);
    void SendDataToForm(const QString& ErrMsg, int ErrCode);
    void SendErrorToForm(const Exception& ErrorObject);
    void Finish(int result);

    QString FSoftwareID, FVersion, FURL, FProxy, FProxyUserName, FProxyPassword;
    QString FErrMsg;
    int FErrCode = 0;
    bool FStarted = false;
    TWorkerAttemptPtr FAttempt;
    QPointer<TUpdateThread> FUpdateThread;
};

// Shows the waiting window modally while the check runs; hands back the message and code.
void CheckVersionWithSplash(const QString& softwareID, const QString& version, const QString& url,
                            const QString& proxy, const QString& proxyUserName, const QString& proxyPassword,
                            QString& errMsg, int& errCode);
