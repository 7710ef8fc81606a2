#include "components/krxMessageBoardThread.h"

#include "components/krxMessageBoardIntf.h"

TMessageBoardThread::TMessageBoardThread(QObject* receiver, TWorkerAttemptPtr attempt,
                                         TGetDataFromComponent getData, TSendDataToComponenent sendData,
                                         TSendErrorToComponent sendError)
    : TWorkerThread(receiver, std::move(attempt)), FGetDataFromComponent(std::move(getData)),
      FSendDataToComponent(std::move(sendData)), FSendErrorToComponent(std::move(sendError)),
      FDataModule(std::make_unique<TdmMessageBoardThread>())
{
    Start();
}

TMessageBoardThread::~TMessageBoardThread() = default;

void TMessageBoardThread::Work()
{
    bool answered = false;
    QString errorText;
    try {
        if (FGetDataFromComponent &&
            !Synchronize([&] { FGetDataFromComponent(FSoftwareID, FURL, FProxy, FProxyUserName, FProxyPassword); }))
            return; // the caller is gone
        TSoapClient& rio = FDataModule->HTTPRIO;
        rio.SetURL(FURL.trimmed() + IKORXInfo::EndpointPath);
        rio.SetProxy(FProxy, FProxyUserName, FProxyPassword);
        IKORXInfo srv(rio);
        answered = srv.GetNotices(FSoftwareID, FResponse);
        if (!answered) {
            // A refusal: the service's reason, code -1.
            FErrorCode = -1;
            errorText = FResponse;
        }
    } catch (...) {
        const TWorkerFailure f = ClassifyFailure(std::current_exception(), THttpTextTable::Standard);
        if (f.Abort)
            return;
        FErrorCode = f.Code;
        errorText = f.Message;
    }
    if (answered) {
        if (FSendDataToComponent)
            Synchronize([&] { FSendDataToComponent(FResponse); });
    } else if (FSendErrorToComponent) {
        const Exception error(errorText);
        Synchronize([&] { FSendErrorToComponent(error, FErrorCode); });
    }
}
