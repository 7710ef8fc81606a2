#pragma once
// One connection attempt of the path loader: asks the connection-path service at each
// address of the list in turn until one answers, and hands the answer or the failure of
// the last address tried back through its callbacks (the worker-thread pattern of
// krxWorkerThread.h). An abandoned attempt ends with its current call and tries no
// further address.
#include "components/krxWorkerThread.h"
#include "soap/SoapClient.h"

#include <QStringList>

#include <functional>
#include <memory>

using TGetDataFromPLComponent =
    std::function<void(QString& APathLoaderURL, QString& AProxy, QString& AProxyUserName, QString& AProxyPassword,
                       QString& SoftwareID, QString& MenuID)>;
using TSendDataToPLComponent = std::function<void(const QString& MenuList, const QString& PathList)>;
using TSendErrorToPLComponent = std::function<void(const Exception& ErrorObject, int ErrorCode)>;

// The thread's own SOAP client.
struct TdmPathLoaderThread {
    TSoapClient HTTPRIO;
};

class TPathLoaderThread final : public TServiceThread {
    Q_OBJECT
public:
    // Starts at once and frees itself when done (see TWorkerThread). receiver and attempt
    // decide whether the callbacks still run; onEnded, when given, runs last on the UI thread.
    TPathLoaderThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromPLComponent AGetDataFromComponent,
                      TSendDataToPLComponent ASendDataToComponent, TSendErrorToPLComponent ASendErrorToComponent,
                      std::function<void()> onEnded = {});
    ~TPathLoaderThread() override;

    // Reported when the list holds no address to try.
    static QString NoAddressText();

protected:
    TSoapClient& Client() override { return FdmPathLoader->HTTPRIO; }
    bool ReadInputs() override;
    void Call() override;
    void ReportResult() override;
    void ReportError(const Exception& error, int code) override;

private:
    QStringList FPathLoaderURL;
    QString FProxy, FProxyUserName, FProxyPassword;
    QString FSoftwareID, FMenuID, FMenu, FPaths, FErrorMsg;
    std::unique_ptr<TdmPathLoaderThread> FdmPathLoader;
    int FErrorCode = 0;
    TGetDataFromPLComponent FGetDataFromComponent;
    TSendDataToPLComponent FSendDataToComponent;
    TSendErrorToPLComponent FSendErrorToComponent;
};

// Text split into lines as the old string lists read it: a line ends at CR LF, a lone CR
// or a lone LF; a final line break adds no empty line.
QStringList SplitTextLines(const QString& text);
