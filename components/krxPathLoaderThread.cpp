#include "components/krxPathLoaderThread.h"

#include "components/krxPathLoaderIntf.h"

TPathLoaderThread::TPathLoaderThread(QObject* receiver, TWorkerAttemptPtr attempt,
                                     TGetDataFromPLComponent AGetDataFromComponent,
                                     TSendDataToPLComponent ASendDataToComponent,
                                     TSendErrorToPLComponent ASendErrorToComponent, std::function<void()> onEnded)
    : TWorkerThread(receiver, std::move(attempt)), FdmPathLoader(std::make_unique<TdmPathLoaderThread>()),
      FGetDataFromComponent(std::move(AGetDataFromComponent)),
      FSendDataToComponent(std::move(ASendDataToComponent)),
      FSendErrorToComponent(std::move(ASendErrorToComponent))
{
    SetOnEnded(std::move(onEnded));
    Start();
}

TPathLoaderThread::~TPathLoaderThread() = default;

QString TPathLoaderThread::NoAddressText()
{
    return QStringLiteral("Не задан адрес сервера для соединения");
}

void TPathLoaderThread::Work()
{
    QString urls;
    const bool gotInputs = Synchronize([&] {
        if (FGetDataFromComponent)
            FGetDataFromComponent(urls, FProxy, FProxyUserName, FProxyPassword, FSoftwareID, FMenuID);
    });
    if (!gotInputs)
        return;   // abandoned before it began
    FPathLoaderURL = SplitTextLines(urls);

    TSoapClient& client = FdmPathLoader->HTTPRIO;
    client.SetProxy(FProxy, FProxyUserName, FProxyPassword);
    IPathLoaderSrv service(client);

    bool tried = false;
    TWorkerFailure failure;
    for (const QString& line : std::as_const(FPathLoaderURL)) {
        const QString address = line.trimmed();
        if (address.isEmpty())
            continue;
        tried = true;
        client.SetURL(address + IPathLoaderSrv::EndpointPath);
        bool answered = false;
        try {
            QString msg;
            answered = service.GetDllPathAndMenu(FSoftwareID, FMenuID, FMenu, FPaths, msg);
            if (!answered)
                failure = TWorkerFailure{false, msg, -1};
        } catch (...) {
            failure = ClassifyFailure(std::current_exception(), THttpTextTable::Standard, true);
        }
        if (answered) {
            Synchronize([&] {
                if (FSendDataToComponent)
                    FSendDataToComponent(FMenu, FPaths);
            });
            return;
        }
    }
    if (!tried)
        failure = TWorkerFailure{false, NoAddressText(), 0};
    if (failure.Abort)
        return;
    FErrorMsg = failure.Message;
    FErrorCode = failure.Code;
    const Exception error(FErrorMsg);
    Synchronize([&] {
        if (FSendErrorToComponent)
            FSendErrorToComponent(error, FErrorCode);
    });
}

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
