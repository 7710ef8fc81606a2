#pragma once
// The traders tab: the traders registered for the session, one page at a time, searched by
// trader name and by firm; the exchange's staff grant or withdraw the right to correct
// demands for all traders at once or for the selected one.
#include "client/common/ListControls.h"
#include "client/common/ListLoad.h"
#include "client/common/PagingControls.h"

#include <QString>
#include <QWidget>

#include <functional>

class IENGL_SERV;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TAreaHost;
class TGridCanvas;
class TPanelButton;
class TSessionContext;
class TStringGrid;
struct TGridDrawState;

class TTradersArea : public QWidget {
    Q_OBJECT

public:
    // Builds the tab's controls on `sheet`.
    TTradersArea(TAreaHost& host, TSessionContext& session, QWidget* sheet);
    ~TTradersArea() override;

    // The trader last selected in the grid; a load selects his row again.
    int SelectedTraderId = -1;
    // True while GetTradersList writes the rows: a row move then selects nobody.
    bool TradersFilling = false;

    // ---- controls
    TStringGrid* sgTraders;
    QWidget* pnTradersFilter;
    QLabel* lblTradersSearch;
    QLineEdit* edNameSH;
    QLineEdit* edFIO;
    TPanelButton* btnTradersSetFilter;
    TPanelButton* btnTradersClearFilter;
    QLabel* lblNumTrader;
    QLabel* rpPanNumTrader;
    QLabel* lblCurTrader;
    TPanelButton* btnPreviousTrader;
    QLabel* rpPanCurTrader;
    TPanelButton* btnNextTrader;
    QLabel* lblTradersCount;
    QComboBox* cbTradersCount;
    QGroupBox* gbTraderButtons;
    TPanelButton* btnCurTrader;
    TPanelButton* btnAllTrader;

    // ---- what the window calls
    // Loads the page the current state describes.
    void GetTradersList();
    // One blank row, total "0".
    void ClearTradersGrid();
    // Each period-state read: the buttons show in period type 1 only, and the all-traders
    // caption follows EDIT_SIGN.
    void ShowEditSign(int editSign, int periodType);

    // ---- handlers
    void btnAllTraderClick();
    void btnCurTraderClick();
    void sgTradersSelectCell(int ACol, int ARow);
    void btnTradersSetFilterClick();
    void btnTradersClearFilterClick();
    void edFIOKeyDown(int& Key);
    void edNameSHKeyDown(int& Key);
    void cbTradersCountChange();
    void btnNextTraderClick();
    void btnPreviousTraderClick();
    void sgTradersKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void sgTradersDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void sgTradersResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A page of the service on the grid, the selected trader's row current again.
    void ApplyPage(const ListLoad::TListPage& page);
    // Row 1 blank: objects -1 and 0, six empty cells, two rows.
    void ClearRows();
    void ApplyPaging();
    void FirstPageAndLoad();
    // A setter after its question, then the period state and the list; its ErrMsg goes to
    // the status line, and into a box when it was refused.
    using TSetterCall = std::function<bool(IENGL_SERV& service, QString& errMsg, int& errCode)>;
    void RunSetter(const QString& question, const TSetterCall& call);

    TAreaHost& FHost;
    TSessionContext& FSession;
    TPaging FPaging;
    ListControls::TFilterRow FFilterRow{};
    const TPageTurns FPageTurns{FPaging, [this] { ApplyPaging(); }, [this] { GetTradersList(); }};
};
