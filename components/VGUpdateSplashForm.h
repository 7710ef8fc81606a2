#pragma once
// The waiting window of the version check: borderless, no Cancel; it runs the check thread
// and closes when the thread sends its result (OK) or its error (Cancel).
#include "components/krxWaitingForm.h"

class TFormSplashVGUpdate : public TWaitingForm {
    Q_OBJECT
public:
    TFormSplashVGUpdate(const QString& softwareID, const QString& version, const QString& url, const QString& proxy,
                        const QString& proxyUserName, const QString& proxyPassword, QWidget* parent = nullptr);

    // What the check handed back: the service's message and code, or 1 and the failure.
    const QString& ErrMsg() const { return FErrMsg; }
    int ErrCode() const { return FErrCode; }

protected:
    void StartRequest(const TWorkerAttemptPtr& attempt) override;

private:
    void GetDataFromThread(QString& SoftwareID, QString& Version, QString& URL, QString& Proxy,
                           QString& ProxyUserName, QString& ProxyPassword);
    void SendDataToForm(const QString& ErrMsg, int ErrCode);
    void SendErrorToForm(const Exception& ErrorObject);

    QString FSoftwareID, FVersion, FURL, FProxy, FProxyUserName, FProxyPassword;
    QString FErrMsg;
    int FErrCode = 0;
};

// Shows the waiting window modally while the check runs; hands back the message and code.
void CheckVersionWithSplash(const QString& softwareID, const QString& version, const QString& url,
                            const QString& proxy, const QString& proxyUserName, const QString& proxyPassword,
                            QString& errMsg, int& errCode);
