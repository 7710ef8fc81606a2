#pragma once
// The message-board thread: one GetNotices call, inputs and results through callbacks on
// the user-interface thread.
#include "components/krxWorkerThread.h"
#include "soap/SoapClient.h"

#include <functional>
#include <memory>

// The thread's own data module with its own SOAP client.
class TdmMessageBoardThread {
public:
    TSoapClient HTTPRIO;
};

using TGetDataFromComponent = std::function<void(QString& SoftwareID, QString& URL, QString& Proxy,
                                                 QString& ProxyUserName, QString& ProxyPassword)>;
using TSendDataToComponenent = std::function<void(const QString& Response)>;
using TSendErrorToComponent = std::function<void(const Exception& ErrorObject, int ErrorCode)>;

class TMessageBoardThread final : public TServiceThread {
public:
    // Starts at once and frees itself when done.
    TMessageBoardThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromComponent getData,
                        TSendDataToComponenent sendData, TSendErrorToComponent sendError);
    ~TMessageBoardThread() override;

protected:
    TSoapClient& Client() override { return FDataModule->HTTPRIO; }
    bool ReadInputs() override;
    void Call() override;
    void ReportResult() override;
    void ReportError(const Exception& error, int code) override;

private:
    QString FSoftwareID, FURL, FProxy, FProxyUserName, FProxyPassword;
    QString FResponse;
    int FErrorCode = 0;
    TGetDataFromComponent FGetDataFromComponent;
    TSendDataToComponenent FSendDataToComponent;
    TSendErrorToComponent FSendErrorToComponent;
    std::unique_ptr<TdmMessageBoardThread> FDataModule;
};
