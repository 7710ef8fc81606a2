/*
 * Makes one version-check call on a worker thread. ReadInputs and the two report methods run their
 * callbacks through Synchronize, while Call works only on the thread's own fields and SOAP client,
 * so the inputs must be read first.
 */
#include "components/VGUpdateThread.h"

#include "components/UpdateSrvIntf.h"

TUpdateThread::TUpdateThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromForm getData,
                             TSendDataToForm sendData, TSendErrorToForm sendError)
    : TServiceThread(receiver, std::move(attempt), THttpTextTable::Update), FGetDataFromForm(std::move(getData)),
      FSendDataToForm(std::move(sendData)), FSendErrorToForm(std::move(sendError)),
      FDataModule(std::make_unique<TDataModuleUpdateThread>())
{
    // Last step of construction: the callbacks and the data module, which Client() dereferences,
    // must exist before the thread runs.
    Start();
}

TUpdateThread::~TUpdateThread() = default;

bool TUpdateThread::ReadInputs()
{
    return Synchronize([&] {
        if (FGetDataFromForm)
            FGetDataFromForm(FSoftwareID, FVersion, FURL, FProxy, FProxyUserName, FProxyPassword);
        // Set only after the callback, which fills the address and proxy used here.
        Client().SetURL(FURL + IUpdateSrv::EndpointPath);
        Client().SetProxy(FProxy, FProxyUserName, FProxyPassword);
    });
}

void TUpdateThread::Call()
{
    IUpdateSrv(Client()).CheckVersionNew(FSoftwareID, FVersion, FErrMsg, FErrCode);
}

void TUpdateThread::ReportResult()
{
    Synchronize([&] {
        if (FSendDataToForm)
            FSendDataToForm(FErrMsg, FErrCode);
    });
}

void TUpdateThread::ReportError(const Exception& error, int)
{
    // The update client shows no code.
    Synchronize([&] {
        if (FSendErrorToForm)
            FSendErrorToForm(error);
    });
}
