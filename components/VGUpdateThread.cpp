#include "components/VGUpdateThread.h"

#include "components/UpdateSrvIntf.h"

TUpdateThread::TUpdateThread(QObject* receiver, TWorkerAttemptPtr attempt, TGetDataFromForm getData,
                             TSendDataToForm sendData, TSendErrorToForm sendError)
    : TWorkerThread(receiver, std::move(attempt)), FGetDataFromForm(std::move(getData)),
      FSendDataToForm(std::move(sendData)), FSendErrorToForm(std::move(sendError)),
      FDataModule(std::make_unique<TDataModuleUpdateThread>())
{
    Start();
}

TUpdateThread::~TUpdateThread() = default;

void TUpdateThread::Work()
{
    bool answered = false;
    try {
        if (FGetDataFromForm &&
            !Synchronize([&] { FGetDataFromForm(FSoftwareID, FVersion, FURL, FProxy, FProxyUserName, FProxyPassword); }))
            return; // the caller is gone
        TSoapClient& rio = FDataModule->HTTPRIOTHREAD;
        rio.SetURL(FURL + IUpdateSrv::EndpointPath);
        rio.SetProxy(FProxy, FProxyUserName, FProxyPassword);
        IUpdateSrv srv(rio);
        srv.CheckVersionNew(FSoftwareID, FVersion, FErrMsg, FErrCode);
        answered = true;
    } catch (...) {
        const TWorkerFailure f = ClassifyFailure(std::current_exception(), THttpTextTable::Update);
        if (!f.Abort && FSendErrorToForm) {
            const Exception error(f.Message);
            Synchronize([&] { FSendErrorToForm(error); });
        }
    }
    if (answered && FSendDataToForm)
        Synchronize([&] { FSendDataToForm(FErrMsg, FErrCode); });
}
