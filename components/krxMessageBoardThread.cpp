/*
 * Fetches the notices on a worker thread. The callbacks run inside Synchronize: one fills the
 * thread's own fields, the others hand over the reply or the error. Call works from those fields
 * alone, and a refusal becomes an exception, so it takes the error path and not the result path.
 */
#include "components/krxMessageBoardThread.h"

#include "components/krxMessageBoardIntf.h"

TMessageBoardThread::TMessageBoardThread(QObject* receiver, TWorkerAttemptPtr attempt,
                                         TGetDataFromComponent getData, TSendDataToComponenent sendData,
                                         TSendErrorToComponent sendError)
    : TServiceThread(receiver, std::move(attempt)), FGetDataFromComponent(std::move(getData)),
      FSendDataToComponent(std::move(sendData)), FSendErrorToComponent(std::move(sendError)),
      FDataModule(std::make_unique<TdmMessageBoardThread>())
{
    // Last step of construction, since the thread needs the callbacks and the data module.
    Start();
}

TMessageBoardThread::~TMessageBoardThread() = default;

bool TMessageBoardThread::ReadInputs()
{
    return Synchronize([&] {
        if (FGetDataFromComponent)
            FGetDataFromComponent(FSoftwareID, FURL, FProxy, FProxyUserName, FProxyPassword);
        // The address is trimmed so that a trailing space cannot end up between it and the service
        // path.
        Client().SetURL(FURL.trimmed() + IKORXInfo::EndpointPath);
        Client().SetProxy(FProxy, FProxyUserName, FProxyPassword);
    });
}

void TMessageBoardThread::Call()
{
    // A refusal carries its reason in Response.
    if (!IKORXInfo(Client()).GetNotices(FSoftwareID, FResponse))
        throw EServiceRefusal(FResponse);
}

void TMessageBoardThread::ReportResult()
{
    Synchronize([&] {
        if (FSendDataToComponent)
            FSendDataToComponent(FResponse);
    });
}

void TMessageBoardThread::ReportError(const Exception& error, int code)
{
    FErrorCode = code;
    Synchronize([&] {
        if (FSendErrorToComponent)
            FSendErrorToComponent(error, FErrorCode);
    });
}
