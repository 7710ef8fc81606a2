/*
 * Runs one service call for a list page or a single record and sorts its outcome into thrown,
 * refused or answered. LoadPage hands an answered page to the caller's `apply`, while LoadRecord
 * parses the reply into the caller's record. The other outcomes return false after a message, a
 * call of `empty`, or silence. Callers that write a grid while doing so hold its repaint with
 * TUpdateScope.
 */
#include "client/common/ListLoad.h"

#include "client/common/AreaHost.h"
#include "client/common/ExceptionText.h"

#include "client/service/ENGL_SERVIntf.h"
#include "platform/MessageBox.h"
#include "platform/StringGrid.h"

TUpdateScope::TUpdateScope(TStringGrid& grid) : FGrid(grid)
{
    FGrid.BeginUpdate();
}

TUpdateScope::~TUpdateScope()
{
    FGrid.EndUpdate();
}

namespace ListLoad {

bool LoadPage(TAreaHost& host, TPageOperation operation, const QString& request,
              const std::function<void(const TListPage& page)>& empty,
              const std::function<void(const TListPage& page)>& apply, TOnReadFailure onReadFailure,
              TOnUnchanged onUnchanged)
{
    TListPage page;
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        IENGL_SERV& service = host.Service();
        ok = (service.*operation)(request, page.Response, page.AllCount, page.FindCount, errMsg, errCode);
    } catch (const std::exception& e) {
        host.ShowException(ExceptionText(e));
        return false;
    }
    if (!ok) {
        // With TOnUnchanged::Status error 101 fails this test and the next one, and ends as
        // ordinary status text.
        if (errCode == 101 && onUnchanged == TOnUnchanged::Keep)
            return false;   // unchanged since the last load
        if (errCode == 6) {
            empty(page);
            return false;
        }
        host.ShowStatus(errMsg);
        return false;
    }
    try {
        // `apply` runs outside the first try, so its exceptions follow onReadFailure and do not
        // end in ShowException.
        apply(page);
    } catch (const std::exception& e) {
        if (onReadFailure == TOnReadFailure::Raise)
            throw;
        host.ShowStatus(ExceptionText(e));
        return false;
    }
    return true;
}

bool LoadRecord(TAreaHost& host, TRecordOperation operation, const QString& request, QString& response,
                TRecordFields& record, bool* retry)
{
    QString errMsg;
    int errCode = 0;
    bool ok = false;
    try {
        IENGL_SERV& service = host.Service();
        ok = (service.*operation)(request, response, errMsg, errCode);
    } catch (const std::exception& e) {
        if (retry)
            *retry = true;
        host.ShowException(ExceptionText(e));
        return false;
    }
    if (!ok) {
        if (retry)
            *retry = true;
        host.ShowStatus(errMsg);
        MessageBox(errMsg, QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbOK, host.DialogParent());
        return false;
    }
    // `record` is written only here: after an exception or a refusal of the call the caller's
    // previous record stands, although `response` was already handed to the service.
    record = TResponseText::ReadSingle(response);
    return true;
}

} // namespace ListLoad
