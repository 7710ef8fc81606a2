#pragma once
// The message board's waiting window: borderless, no Cancel; it runs the notices thread
// and closes when the thread sends the notices (OK) or its error (Cancel, after a box).
#include "components/krxWaitingForm.h"

class TfmBackground : public TWaitingForm {
    Q_OBJECT
public:
    TfmBackground(const QString& caption, const QString& softwareID, const QString& url, const QString& proxy,
                  const QString& proxyUserName, const QString& proxyPassword, QWidget* parent = nullptr);

    const QString& Response() const { return FResponse; }

protected:
    void StartRequest(const TWorkerAttemptPtr& attempt) override;

private:
    void GetDataFromComponent(QString& SoftwareID, QString& URL, QString& Proxy, QString& ProxyUserName,
                              QString& ProxyPassword);
    void SendDataToComponent(const QString& Response);
    void SendErrorToComponent(const Exception& ErrorObject, int ErrorCode);

    QString FCaption, FSoftwareID, FURL, FProxy, FProxyUserName, FProxyPassword;
    QString FResponse;
};

// The notices with an empty line between paragraphs: every LF becomes CR LF CR LF.
QString NoticesText(const QString& response);

// Runs the waiting window and then, when notices came, the notices window. Always false;
// failures are shown in a box with the caption.
bool ShowMessageBoard(const QString& caption, const QString& softwareID, const QString& url,
                      QString& errorMessage, const QString& proxyPassword, const QString& proxyUser,
                      const QString& proxy);
