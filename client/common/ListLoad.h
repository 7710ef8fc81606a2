#pragma once
// The frame the window's lists share around the trading service: the scope in which a list
// writes its grid, the call for a page with the answers every list treats alike (101: nothing
// changed, 6: nothing found), and the call for one record with its refusal shown. The areas
// keep what differs: the request, what an empty answer clears, how a record becomes a row,
// which panel a record fills.
#include "client/service/ENGL_SERVRecords.h"

#include <QString>

#include <functional>

class IENGL_SERV;
class TAreaHost;
class TStringGrid;

// Holds a grid's repaint for one scope, also when the scope ends with an exception.
class TUpdateScope {
public:
    explicit TUpdateScope(TStringGrid& grid);
    ~TUpdateScope();
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    TStringGrid& FGrid;
};

// A list writing its grid: the list's filling flag is set for the scope, so that the grid's
// own moves meanwhile select nothing, and the grid's repaint waits until the scope ends.
class TFillScope {
public:
    TFillScope(bool& filling, TStringGrid& grid) : FFilling(filling), FUpdate(grid) { FFilling = true; }
    ~TFillScope() { FFilling = false; }
    TFillScope(const TFillScope&) = delete;
    TFillScope& operator=(const TFillScope&) = delete;

private:
    bool& FFilling;
    TUpdateScope FUpdate;
};

// Whether a list may ask for only what changed (UPDATE=1): the service answers 101 when
// nothing changed since the rows it last sent, and 101 keeps the list as it stands. That is
// right only while those rows are on the screen: a list the client emptied itself asks for
// the whole list at its next load.
class TUpdateAsk {
public:
    void Emptied() { FEmptied = true; }
    void Loaded() { FEmptied = false; }
    bool Ask(bool update) const { return update && !FEmptied; }

private:
    bool FEmptied = true;   // nothing shown yet
};

namespace ListLoad {

// A page as the service returned it.
struct TListPage {
    QString Response;
    int AllCount = 0;
    int FindCount = 0;
};

// The service's operations that return a page of demands, and those that return one record.
using TPageOperation = bool (IENGL_SERV::*)(const QString& Request, QString& Response, int& AllCount, int& FindCount,
                                            QString& ErrMsg, int& ErrCode);
using TRecordOperation = bool (IENGL_SERV::*)(const QString& Request, QString& Response, QString& ErrMsg,
                                              int& ErrCode);

// What a page that could not be read does: its text goes to the status line, or the exception
// goes on to the caller.
enum class TOnReadFailure { Status, Raise };
// What error 101 (nothing changed since the last load) does: the demand lists keep the list
// as it stands; the traders and deals lists write its text to the status line like any other
// refusal.
enum class TOnUnchanged { Keep, Status };

// Calls `operation` for a page and hands the page to `apply`. An exception of the call goes to
// the window's ShowException; error 101 as onUnchanged says; error 6 (nothing found) calls
// `empty` with the reply (its totals, where it has them); any other refusal writes its text
// to the status line. True when `apply` took the page without an exception.
bool LoadPage(TAreaHost& host, TPageOperation operation, const QString& request,
              const std::function<void(const TListPage& page)>& empty,
              const std::function<void(const TListPage& page)>& apply,
              TOnReadFailure onReadFailure = TOnReadFailure::Status, TOnUnchanged onUnchanged = TOnUnchanged::Keep);

// Calls `operation` for one demand's record (the caller holds the poll meanwhile). An exception
// goes to ShowException; a refusal to the status line and an information box. `retry` (when
// given) is set on a failure before any message shows, so that the next selection of the same
// row loads again. False when nothing was loaded.
bool LoadRecord(TAreaHost& host, TRecordOperation operation, const QString& request, QString& response,
                TRecordFields& record, bool* retry = nullptr);

} // namespace ListLoad
