/*
 * Runs a service operation for a list page or a single record and turns its outcome into a status
 * text, a message box or a call of the caller's functions. Both loaders return true only once the
 * answer has been taken over.
 */
#include "client/demands/ListLoad.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/window/UMain.h"
#include "platform/MessageBox.h"
#include "platform/StringGrid.h"

TUpdateScope::TUpdateScope(TStringGrid& grid) : FGrid(grid)
{
    FGrid.BeginUpdate();
}

// The destructor also runs when an exception leaves the scope, so each BeginUpdate gets its
// EndUpdate.
TUpdateScope::~TUpdateScope()
{
    FGrid.EndUpdate();
}

namespace ListLoad {

bool LoadPage(TFMain& main, TPageOperation operation, const QString& request, int asked,
              const std::function<void()>& empty, const std::function<void(const TListPage& page)>& apply,
              TOnReadFailure onReadFailure)
{
    TListPage page;
    page.Asked = asked;
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        // Fetching the service stands inside the try, so a failure there is shown like one of the
        // call itself.
        IENGL_SERV& service = main.Service();
        ok = (service.*operation)(request, page.Response, page.AllCount, page.FindCount, errMsg, errCode);
    } catch (const std::exception& e) {
        main.ShowException(ExceptionText(e));
        return false;
    }
    if (!ok) {
        if (errCode == 101)
            return false;   // unchanged since the last load
        if (errCode == 6) {
            empty();
            return false;
        }
        main.ShowStatus(errMsg);
        return false;
    }
    // An exception while the page is applied has its own handling: the caller chooses between
    // getting it and a status text.
    try {
        apply(page);
    } catch (const std::exception& e) {
        if (onReadFailure == TOnReadFailure::Raise)
            throw;
        main.ShowStatus(ExceptionText(e));
        return false;
    }
    return true;
}

bool LoadRecord(TFMain& main, TRecordOperation operation, const QString& request, QString& response,
                TRecordFields& record, bool* retry)
{
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        IENGL_SERV& service = main.Service();
        ok = (service.*operation)(request, response, errMsg, errCode);
    } catch (const std::exception& e) {
        // The flag is only ever set to true here, so the caller has to clear it beforehand.
        if (retry)
            *retry = true;
        main.ShowException(ExceptionText(e));
        return false;
    }
    if (!ok) {
        if (retry)
            *retry = true;
        main.ShowStatus(errMsg);
        MessageBox(errMsg, QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, &main);
        return false;
    }
    record = TResponseText::ReadSingle(response);
    return true;
}

} // namespace ListLoad
