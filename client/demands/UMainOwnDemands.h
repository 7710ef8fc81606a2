#pragma once
// The user's own demands and the counter demands standing against them: the period-3 tab
// with its own-demand list, paging, the own demand's information panel and its counter
// demands; and the counter-demand queue of the selected sale demand with its detail panel,
// which the sale-demand tab shows as one of its side panels.
#include "client/service/ENGL_SERVRecords.h"
#include "client/demands/ListLoad.h"
#include "client/demands/OwnDemandsList.h"
#include "client/common/Paging.h"
#include "platform/StringGrid.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QVBoxLayout;
class TAreaHost;
class TPanelButton;
class TRootGoodsGrid;
class TSessionContext;
struct TViewState;

class TOwnDemandsArea : public QObject {
    Q_OBJECT

public:
    // Builds the period-3 tab on `sheet` and the queue's content (placed by the window).
    TOwnDemandsArea(TAreaHost& host, TSessionContext& session, QWidget* sheet);
    ~TOwnDemandsArea() override;

    // ---- state other parts of the window read
    TSelfDemandRows SelfDemandRows;
    TCrossDemandRows CrossDemandRows;
    int SelectedSelfDemandId = -1;
    int SelectedCrossDemandId = -1;
    int SelectedPer3CrossDemandId = -1;
    bool FDemand3Drawing = false;
    bool FCrossDemandDrawing = false;
    bool FCrossDemand3Drawing = false;
    // A list is writing a page: its grid's moves are the list's own.
    bool SelfDemandsFilling = false;
    bool CrossDemandsFilling = false;
    bool Per3CrossDemandsFilling = false;
    // The own demand's detail as loaded last (the counter demands' goods pair with it).
    TRecordFields SelfDemandRecord;

    // ---- the period-3 tab
    QWidget* pnSelfDemandNavigation;
    QComboBox* cbDemands3Count;
    TPanelButton* btnPreviousSelfLot;
    QLabel* rpPanCurSelfDemand;
    TPanelButton* btnNextSelfLot;
    QLabel* rpPanNumSelfDemand;
    TPanelButton* btnCross3InfoDemand;
    QSplitter* splDemandPer3;
    TStringGrid* sgSelfDemands;
    QWidget* panSelf3Demand;
    QWidget* pnFieldsSelf3;
    QLabel* lblSelf3NumLot;
    QLabel* lblSelf3LotValue;
    QLabel* lblSelf3Act;
    QLabel* lblSelf3Valuta;
    QLabel* lblSelf3Finance;
    QLabel* lblSelf3StepPrice;
    QLabel* lblSelf3Certificate;
    QPlainTextEdit* meSelf3Location;
    QPlainTextEdit* meSelf3DelivPeriod;
    QPlainTextEdit* meSelf3UslOpl;
    QPlainTextEdit* meSelf3AddInfo;
    TRootGoodsGrid* sgSelf3RootGoods;
    QLabel* lblSelf3StartPrice;
    QLabel* lblSelf3CurPrice;
    QLabel* lblSelf3SumAct;
    QLabel* lblSelf3Cost;
    // The second pane of the splitter: the counter demands and the period-3 correction.
    QWidget* panCrossPer3Demand;
    TPanelButton* btnCloseCrossPanel3;
    TStringGrid* sgPer3CrossDemands;
    // Where the period-3 correction panel is placed.
    QVBoxLayout* Per3PanelLayout;

    // ---- the counter-demand queue of the sale-demand tab (the window puts it into that
    // tab's queue panel)
    QWidget* pnCrossDemandQueue;
    TStringGrid* sgCrossDemands;
    QWidget* panCrossDemand;
    QWidget* pnFieldsCross;
    QLabel* lblCrossNumLot;
    QLabel* lblCrossLotValue;
    QLabel* lblCrossAct;
    QLabel* lblCrossValuta;
    QLabel* lblCrossCertificate;
    QPlainTextEdit* meCrossLocation;
    QPlainTextEdit* meCrossDeliveryPeriod;
    QPlainTextEdit* meCrossPayCondition;
    QPlainTextEdit* meCrossAddInfo;
    TRootGoodsGrid* sgCrossRootGoods;
    QPlainTextEdit* mCrossGoodCuttingDetail;
    QLabel* lblCrossCurPrice;
    QLabel* lblCrossSumAct;
    QLabel* lblCrossCost;

    QPixmap ImgLstInfo[6];

    // ---- links the window fills (empty: nothing there)
    // The own demand loaded into the period-3 correction panel (lblNumDemand); -1 for none.
    std::function<int()> Per3DemandId;
    // The staff's price-step text (sePriceStep).
    std::function<QString()> PriceStepText;
    // The period-3 correction panel: its "ВСТРЕЧНАЯ" mark, filled from the own demand
    // (returning its VAT-sum caption and cost), from a counter demand (with the own record
    // and the seller's rate shown here).
    std::function<void(bool shown)> ShowPer3CrossMark;
    std::function<TPer3Totals(const TRecordFields& record, bool editable, int demandId)> FillPer3FromOwn;
    std::function<void(const TRecordFields& counter, const TRecordFields& own, const QString& sellerAct)>
        FillPer3FromCounter;
    // The sale list's selected row, its reload and its focus (the observed switch).
    std::function<TSaleDemandRow()> SelectedSaleRow;
    std::function<void()> ReloadSaleDemands;
    std::function<void()> FocusSaleDemands;
    // The sale list's selected id follows the own demand in the period-3 panel.
    std::function<void(int demandId)> SetSelectedDemandId;

    // ---- what the panels around the lists ask of them
    // The own-demand page's row of the demand, with its lot volume (column 7); false when the
    // page does not show it.
    bool RowOfDemand(int demandId, QString& lotVolume) const;
    // After a period-3 correction: the own list reloaded and focused, its row's detail again.
    void ReloadSelectedSelfDemand();
    // The counter-demand queue shown: its row 1 current, the focus on it.
    void FocusCrossDemands();

    // ---- lists
    void GetSelfDemandsList(bool bUpdate);
    void GetCrossDemandsList(int demandId);
    bool GetPer3CrossDemandsList(int demandId);
    void ClearSelfDemandsGrid();
    void ClearCrossDemandsGrid();
    void ClearPer3CrossDemandsGrid();
    // The view's share of this tab.
    void ApplyView(const TViewState& view);
    const TPaging& Paging() const { return FPaging; }

    // ---- handlers
    void btnNextSelfLotClick();
    void btnPreviousSelfLotClick();
    void cbDemands3CountChange();
    void sgSelfDemandsKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void sgSelfDemandsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void sgSelfDemandsResize();
    void sgCrossDemandsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void sgCrossDemandsResize();
    void sgPer3CrossDemandsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void sgPer3CrossDemandsResize();
    void btnSetObservedClick();
    void btnDelDemand3Click();
    void btnCross3InfoDemandClick();
    void btnCloseCrossPanel3Click();

    // Who selects: the grid (a user's or the list's own move) or the window.
    enum class TSender { Grid, Form };
    void sgCrossDemandsSelectCell(TSender Sender, int ACol, int ARow);
    void sgSelfDemandsSelectCell(TSender Sender, int ACol, int ARow);
    void sgPer3CrossDemandsSelectCell(TSender Sender, int ACol, int ARow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildSheet(QWidget* sheet);
    void BuildQueuePanel();
    void ShowPaging();
    void WriteBlankRow(TStringGrid& grid, int row);
    void ApplySelfPage(const QString& response, int allCount, int findCount);
    // GetBuyDemands into the queue (queue) or the period-3 counter list.
    bool LoadCounterList(bool queue, int demandId);
    void ApplyCounterPage(bool queue, const QString& response, int findCount);
    void DrawCrossCell(TStringGrid& grid, bool marks, TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect,
                       TGridDrawState State);
    // The common frame of the detail loads: the poll held, the refusal shown. False when
    // nothing was loaded.
    bool LoadDetail(bool counter, int demandId, TRecordFields& record);
    void FillCrossPanel(const TRecordFields& record);
    void FillSelf3Panel(const TRecordFields& record, const TPer3Totals& totals);

    TAreaHost& FHost;
    TSessionContext& FSession;
    TPaging FPaging;
    // Whether each list may ask for what changed only (UPDATE=1).
    TUpdateAsk FSelfUpdate, FCrossUpdate, FPer3CrossUpdate;
};
