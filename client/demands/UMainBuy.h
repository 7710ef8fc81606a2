#pragma once
// The buy panel beside the sale-demand list: a trader answers a lot with a demand of their
// own (an ordinary one or a counter demand, which may change the delivery term and the
// payment conditions), sets its prices with the cost field's steps or, for a counter demand,
// in the goods grid, and sends it. The panel is filled from the lot's record by the detail
// load; while the trader has changed something the polling does not refill it.
#include "client/demands/PriceStep.h"
#include "client/common/UMisc.h"

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QDialog;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QWidget;
class TButtonEdit;
class TAreaHost;
class TGridPriceEditor;
class TPanelButton;
class TRecordFields;
class TRootGoodsGrid;
class TSessionContext;
class TSidePanels;
class TSpinEdit;
struct TSaleDemandRow;

class TBuyPanel : public QObject {
    Q_OBJECT

public:
    // What the panel needs of the sale-demand list; the window wires it.
    struct THost {
        TSidePanels* SidePanels = nullptr;
        // The width of the list's navigation bar.
        std::function<int()> ListWidth;
        // "О заявке" and "Сравнить" back on the list's buttons.
        std::function<void()> ResetDetailButtons;
        // The detail of the current row loaded again (it fills this panel).
        std::function<void()> ReloadSelected;
        // The list's row that shows this demand: its lot volume text (column 7); false when
        // no row shows it.
        std::function<bool(int demandId, QString& lotVolume)> RowOfDemand;
        // The sale-demand page reloaded, and the list given the focus.
        std::function<void()> ReloadList;
        std::function<void()> FocusList;
        // The staff's price-step field: its text and value.
        std::function<QString()> PriceStepText;
        std::function<double()> PriceStepValue;
    };

    TBuyPanel(TAreaHost& host, TSessionContext& session, QWidget* parent);
    ~TBuyPanel() override;

    THost Host;
    // Registers the panel with the side panels (closed).
    void Attach(const THost& host);

    // ---- state
    TPayConditionData FPayConditionData;
    TDemandData FDemandDataBefore;
    TDemandData FDemandDataAfter;
    double FPriceStep = 0;
    bool bZeroPrice = false;
    // TRADE_IN of the record the panel was filled from.
    bool bTrading = false;
    // The record's CUR_PRICE was a number.
    bool FHasCurCost = false;

    // ---- controls
    QWidget* sbPanelBuyDemand;
    QWidget* panBuyDemand;
    QWidget* pnFieldsBuy;
    QLabel* lblBuyCaption;
    TPanelButton* RzPanel21;
    QLabel* lblBuyDemand;
    QLabel* lblBuyNumLot;
    QLabel* lblBuyLotValue;
    QLabel* lblBuyValuta;
    QLabel* lblBuyPriceStep;
    QLabel* lblBuyCertificate;
    QLabel* lblFieldBuyCertificate;
    QLabel* lblBuyStartPrice;
    QLabel* lblBuyCurPrice;
    QLabel* lblBuySumAct;
    TSpinEdit* seBuyCost;
    TSpinEdit* seBuyCurCostWithVat;
    QComboBox* cbBuyClientCode;
    QComboBox* cbBuyBranch;
    QComboBox* cbBuyAct;
    QPlainTextEdit* meBuyLocation;
    QComboBox* cbBuyDelivPeriod;
    QComboBox* cbBuyDelivPeriodMethod;
    QDateEdit* dtpBuyDelivPeriodDateFrom;
    QDateEdit* dtpBuyDelivPeriodDateTo;
    TButtonEdit* beBuyPayCondition;
    QPlainTextEdit* meBuyAddInfo;
    TRootGoodsGrid* sgBuyRootGoods;
    QLineEdit* edBuyNewPrice;
    QPlainTextEdit* mBuyGoodCuttingDetail;
    TPanelButton* btnOKBuyDemand;
    TPanelButton* btnCancelBuyDemand;
    // Gives the send and close buttons back one second after a send.
    QTimer* TimerBtnBuyEnable;

    bool IsOpen() const;
    bool CounterDemand() const;

    // ---- filling from the lot's record
    // Whether a detail load should fill the open panel: nothing changed yet, or another lot
    // or price step.
    bool FillDue(const TRecordFields& record) const;
    // The payment conditions of the record (when the trader has changed nothing).
    void ResetPayConditionData();
    void TakePayConditions(const TRecordFields& record);
    // Fills the panel; `mark` is the list's row of the demand (its bBuying; its bTrading is
    // set from the record).
    void FillFromRecord(int demandId, const TRecordFields& record, TSaleDemandRow& mark);
    // The selected demand's record loaded while the panel is open and due: the record's
    // payment conditions when the trader has changed nothing, then the fill.
    void DetailLoaded(int demandId, const TRecordFields& record, TSaleDemandRow& mark);

    // ---- handlers
    void btnAddDemandClick();
    void btnAddAlterDemandClick();
    void btnCancelBuyDemandClick();
    void RzPanel21Click();
    void btnOKBuyDemandClick();
    void TimerBtnBuyEnableTimer();
    void onBuyDemandChange(QObject* sender);
    void cbBuyActChange();
    void beBuyPayConditionButtonClick();
    void seBuyCostButtonClick(bool down);
    bool seBuyCostChanging(double proposed) const;
    void RecalcBuyDemandVat();
    void cbBuyDelivPeriodChange();
    void cbBuyDelivPeriodMethodChange();
    void dtpBuyDelivPeriodDateCloseUp();
    void sgBuyRootGoodsKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void sgBuyRootGoodsDblClick();
    void edBuyNewPriceExit();
    // A goods row selected: its goods detail.
    void sgBuyRootGoodsSelectCell(int row);

    // The payment-conditions dialog on `data`: true when it closed with OK. Tests replace
    // how the dialog is run.
    bool OpenPaymentConditions(TPayConditionData& data);
    static std::function<int(QDialog& dialog)> RunDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls(QWidget* parent);
    void OpenInMode(const QString& caption, bool counter);
    void ShowMode(const QString& caption, bool counter);
    PriceStep::TBuyPrices ReadPrices() const;
    void WritePrices(const PriceStep::TBuyPrices& prices, bool trackChange);
    void LayoutDelivery();
    void WidenControls(int width);

    TAreaHost& FHost;
    TSessionContext& FSession;
    TGridPriceEditor* FPriceEditor = nullptr;
    bool FFilling = false;
};
