#pragma once
// The version-check thread of the update client: one CheckVersionNew call, inputs and
// results through callbacks on the user-interface thread.
#include "components/krxWorkerThread.h"
#include "soap/SoapClient.h"

#include <functional>
#include <memory>

// The thread's own data module with its own SOAP client.
class TDataModuleUpdateThread {
public:
    TSoapClient HTTPRIOTHREAD;
};

using TGetDataFromForm = std::function<void(QString& SoftwareID, QString& Version, QString& URL, QString& Proxy,
                                            QString& ProxyUserName, QString& ProxyPassword)>;
using TSendDataToForm = std::function<void(const QString& ErrMsg, int ErrCode)>;
// The exception only: the update client shows no code.
using TSendErrorToForm = std::function<void(const Exception& ErrorObject)>;

class TUpdateThread final : public TServiceThread {
public:
    // Starts at once and frees itself when done.
    TUpdateThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromForm getData, TSendDataToForm sendData,
                  TSendErrorToForm sendError);
    ~TUpdateThread() override;

protected:
    TSoapClient& Client() override { return FDataModule->HTTPRIOTHREAD; }
    bool ReadInputs() override;
    void Call() override;
    void ReportResult() override;
    void ReportError(const Exception& error, int code) override;

private:
    QString FSoftwareID, FVersion, FURL, FProxy, FProxyUserName, FProxyPassword;
    QString FErrMsg;
    int FErrCode = 0;
    TGetDataFromForm FGetDataFromForm;
    TSendDataToForm FSendDataToForm;
    TSendErrorToForm FSendErrorToForm;
    std::unique_ptr<TDataModuleUpdateThread> FDataModule;
};
