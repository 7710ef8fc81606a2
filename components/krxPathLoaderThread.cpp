/*
 * Carries out one attempt in steps that share the object's fields. ReadInputs fills the address
 * list, proxy and IDs through the receiver's callback, and Call works on those fields, so it
 * depends on ReadInputs having run. Call leaves its answer in FMenu and FPaths for ReportResult,
 * or throws. Both report methods reach the receiver through Synchronize, and an empty callback is
 * skipped.
 */
#include "components/krxPathLoaderThread.h"

#include "components/krxPathLoaderIntf.h"

TPathLoaderThread::TPathLoaderThread(QObject* receiver, TWorkerAttemptPtr attempt,
                                     TGetDataFromPLComponent AGetDataFromComponent,
                                     TSendDataToPLComponent ASendDataToComponent,
                                     TSendErrorToPLComponent ASendErrorToComponent, std::function<void()> onEnded)
    : TServiceThread(receiver, std::move(attempt), THttpTextTable::Standard, true),
      FdmPathLoader(std::make_unique<TdmPathLoaderThread>()),
      FGetDataFromComponent(std::move(AGetDataFromComponent)),
      FSendDataToComponent(std::move(ASendDataToComponent)),
      FSendErrorToComponent(std::move(ASendErrorToComponent))
{
    // The end callback is stored before Start, because the thread may finish at any moment after
    // it. Start comes last so that the members the thread uses are already built.
    SetOnEnded(std::move(onEnded));
    Start();
}

TPathLoaderThread::~TPathLoaderThread() = default;

QString TPathLoaderThread::NoAddressText()
{
    return QStringLiteral("Не задан адрес сервера для соединения");
}

bool TPathLoaderThread::ReadInputs()
{
    QString urls;
    const bool got = Synchronize([&] {
        if (FGetDataFromComponent)
            FGetDataFromComponent(urls, FProxy, FProxyUserName, FProxyPassword, FSoftwareID, FMenuID);
    });
    // If the callback is empty or was not run, urls is still empty and so is the list.
    FPathLoaderURL = SplitTextLines(urls);
    return got;
}

void TPathLoaderThread::Call()
{
    TSoapClient& client = Client();
    client.SetProxy(FProxy, FProxyUserName, FProxyPassword);
    IPathLoaderSrv service(client);

    std::exception_ptr lastFailure;
    for (const QString& line : std::as_const(FPathLoaderURL)) {
        const QString address = line.trimmed();
        if (address.isEmpty())
            continue;
        // Nobody waits for an abandoned attempt: no further address is asked.
        if (IsAborted())
            throw EAbort();
        client.SetURL(address + IPathLoaderSrv::EndpointPath);
        // The EAbort above is thrown outside this try, so the catch-all cannot mistake it for a
        // failed address.
        try {
            QString msg;
            if (service.GetDllPathAndMenu(FSoftwareID, FMenuID, FMenu, FPaths, msg))
                return;
            // Thrown inside the try on purpose: a refusal counts like a failed call, and the next
            // address gets its turn.
            throw EServiceRefusal(msg);
        } catch (...) {
            // Dropped unless no address is left to try.
            lastFailure = std::current_exception();
        }
    }
    // Still null only when every line was blank or the list empty. If two addresses both fail, the
    // second one's error is rethrown.
    if (!lastFailure)
        throw Exception(NoAddressText());
    std::rethrow_exception(lastFailure);
}

void TPathLoaderThread::ReportResult()
{
    Synchronize([&] {
        if (FSendDataToComponent)
            FSendDataToComponent(FMenu, FPaths);
    });
}

void TPathLoaderThread::ReportError(const Exception& error, int code)
{
    FErrorMsg = error.Message();
    FErrorCode = code;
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
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // After a final break start equals n and nothing is added: "a", LF, "b" and "a", LF, "b", LF
    // both give two lines, and empty text gives none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}
