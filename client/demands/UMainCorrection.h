#pragma once
// Corrections of demands already sent, and the withdrawal of the last demand on a lot. The
// period-3 correction panel beside the own demands is filled from the own demand as loaded
// (editable for the demand's owner) or from a counter demand the seller answers, and sends
// the correction after its checks.
#include "client/demands/UMainOwnDemands.h"
#include "client/common/UMisc.h"

#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QPlainTextEdit;
class QWidget;
class TButtonEdit;
class TAreaHost;
class TGoodsCells;
class TPanelButton;
class TRecordFields;
class TRootGoodsGrid;
class TSessionContext;
class TSpinEdit;
class TSidePanels;

class TCorrectionPanel : public QObject {
    Q_OBJECT

public:
    // What the panel needs of the lists around it; the window wires it.
    struct THost {
        std::function<QString()> PriceStepText;
        std::function<double()> PriceStepValue;
        // The index chosen in cbPeriods.
        std::function<int()> PeriodIndex;
        // The own-demand list's row of this demand: its lot volume (column 7); false when no
        // row shows it.
        std::function<bool(int demandId, QString& lotVolume)> SelfRowOfDemand;
        // After a period-3 correction: the own list reloaded, focused, its row's detail again.
        std::function<void()> ReloadSelfDemands;
        // The sale list's current row's demand (-1 when none) and the list's reload.
        std::function<int()> SelectedSaleDemandId;
        std::function<void()> ReloadSaleDemands;
        // The sale list's side panels, the width of its navigation bar, "О заявке" and
        // "Сравнить" back on its buttons, the detail of its current row again, its focus, and
        // its row of a demand with that row's lot volume (column 7).
        TSidePanels* SidePanels = nullptr;
        std::function<int()> ListWidth;
        std::function<void()> ResetDetailButtons;
        std::function<void()> ReloadSelected;
        std::function<void()> FocusSaleList;
        std::function<bool(int demandId, QString& lotVolume)> SaleRowOfDemand;
    };

    TCorrectionPanel(TAreaHost& host, TSessionContext& session, QWidget* parent);
    ~TCorrectionPanel() override;

    THost Host;

    // The own demand loaded into the period-3 panel (lblNumDemand); -1 for none.
    int Per3DemandId() const;

    // ---- state
    TPayConditionData FPayConditionData;
    TDemandData FDemandDataBefore;
    TDemandData FDemandDataAfter;
    double FPriceStep = 0;

    // ---- the period-3 correction: its title, the panel of fields, goods, totals and buttons
    QWidget* pnPer3Correction;
    QWidget* panPer3Demand;
    QWidget* pnFieldsPer3;
    QLabel* lblNumDemand;          // hidden: the demand's id
    QLabel* lblPer3CrossDemand;    // "ВСТРЕЧНАЯ"
    QLabel* lblPer3NumLot;
    QLabel* lblPer3LotValue;
    QLabel* lblPer3Act;
    QLabel* lblPer3Valuta;
    QLabel* lblPer3StepPrice;
    QLabel* lblPer3Certificate;
    QComboBox* cbPer3ClientCode;
    QComboBox* cbPer3Branch;
    QComboBox* cbPer3Finance;
    QComboBox* cbPer3DelivPeriod;
    QComboBox* cbPer3DelivPeriodMethod;
    QDateEdit* dtpPer3DelivPeriodDateFrom;
    QDateEdit* dtpPer3DelivPeriodDateTo;
    TButtonEdit* bePer3PayCondition;
    QPlainTextEdit* mePer3AddInfo;
    TRootGoodsGrid* sgPer3RootGoods;
    QPlainTextEdit* mPer3GoodCuttingDetail;
    QLabel* lblPer3StartPrice;
    QLabel* lblPer3CurPrice;
    QLabel* lblPer3SumAct;
    TSpinEdit* sePer3Cost;
    TPanelButton* btnEditDemand3;
    TPanelButton* btnDelDemand3;

    // ---- the correction panel beside the sale-demand list
    QWidget* sbPanelEditDemand;
    QWidget* panEditDemand;
    QWidget* pnFieldsEdit;
    TPanelButton* RzPanel12;      // ">"
    QLabel* lblEditDemand;        // hidden: the demand's id
    QLabel* lblEditNumLot;
    QLabel* lblEditLotValue;
    QLabel* lblEditValuta;
    QLabel* lblEditAct;
    QLabel* lblEditPriceStep;
    QLabel* lblEditCertificate;
    QComboBox* cbEditClientCode;
    QComboBox* cbEditBranch;
    QComboBox* cbEditFinance;
    QComboBox* cbEditDelivPeriod;
    QComboBox* cbEditDelivPeriodMethod;
    QDateEdit* dtpEditDelivPeriodDateFrom;
    QDateEdit* dtpEditDelivPeriodDateTo;
    TButtonEdit* beEditPayCondition;
    QPlainTextEdit* meEditLocation;
    QPlainTextEdit* meEditAddInfo;
    TRootGoodsGrid* sgRootEdit;
    QPlainTextEdit* mEditGoodCuttingDetail;
    QLabel* lblEditStartPrice;
    QLabel* lblEditCurPrice;
    QLabel* lblEditSumAct;
    TSpinEdit* seEditCost;
    TPanelButton* btnOKEditDemand;
    TPanelButton* btnCancelEditDemand;

    // The sale list's selected demand loaded while the panel is open: filled unless the
    // trader has changed it.
    void FillEditPanel(int demandId, const TRecordFields& record, bool showMinPrice);
    void btnEditDemandClick();
    void btnCancelEditDemandClick();
    void RzPanel12Click();
    void btnOKEditDemandClick();
    void onEditDemandChange();
    void beEditPayConditionButtonClick();
    void seEditCostButtonClick(bool down);
    void cbEditDelivPeriodChange();
    void cbEditDelivPeriodMethodChange();

    // ---- fills
    TPer3Totals FillPer3FromOwn(const TRecordFields& record, bool editable, int demandId);
    // The counter demand's goods pair with the own demand's by good id.
    void FillPer3FromCounter(const TRecordFields& counter, const TRecordFields& own, const QString& sellerAct);
    void ShowPer3CrossMark(bool shown);

    // ---- snapshots and checks
    // From a record: the before snapshot; else the after snapshot from the panel of the
    // current period type (the period-3 panel here).
    void CaptureDemandData(const TRecordFields* record, bool fromRecord);
    bool DemandDataUnchanged() const;
    bool ValidateDemandPrices(const TGoodsCells& goods, int colCount, bool correctionPanel);

    // ---- handlers
    void btnEditDemand3Click();
    void onEditDemand3Change();
    void bePer3PayConditionButtonClick();
    void sePer3CostButtonClick(bool down);
    void cbPer3DelivPeriodChange();
    void cbPer3DelivPeriodMethodChange();
    void dtpPer3DelivPeriodDateCloseUp();
    void btnDelLastBuyDemandClick();

    // The payment-conditions dialog on `data`: true when it closed with OK. Tests replace
    // how the dialog is run.
    bool OpenPaymentConditions(TPayConditionData& data);
    static std::function<int(QDialog& dialog)> RunDialog;

private:
    void BuildPer3Panel(QWidget* parent);
    void BuildEditPanel(QWidget* parent);
    void LayoutEditDelivery();
    void ShowEditTotals(const QString& currency, bool hasRate);
    void ToggleEditPanel();
    // The demand sent after its checks; false when a check stopped it or the call raised.
    bool SendCorrection(bool correctionPanel);
    void LayoutDelivery();
    void FillDelivery(const TRecordFields& record);
    void ShowTotals(const QString& currency, bool hasRate);

    TAreaHost& FHost;
    TSessionContext& FSession;
};
