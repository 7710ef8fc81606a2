#pragma once
// Corrections of demands already sent, and the withdrawal of the last demand on a lot. The
// period-3 correction panel beside the own demands is filled from the own demand as loaded
// (editable for the demand's owner) or from a counter demand the seller answers, and sends
// the correction after its checks.
#include "client/demands/UMainOwnDemands.h"
#include "client/demands/PriceStep.h"
#include "client/common/UMisc.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;
class TButtonEdit;
class TAreaHost;
class TGridPriceEditor;
class TGoodsCells;
class TPanelButton;
class TRecordFields;
class TRootGoodsGrid;
class TSessionContext;
class TSpinEdit;
class TSidePanels;
enum class TGoodsGridKind;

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
    QLineEdit* edPer3NewPrice;     // the in-grid editor of columns 7 and 8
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
    QLineEdit* edEditNewPrice;     // the in-grid editor of columns 7 and 8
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
    // seEditCost's change check: a proposed total of 0 or less is refused.
    static bool OnPriceChanging(double proposed) { return proposed > 0; }
    void cbEditDelivPeriodChange();
    void cbEditDelivPeriodMethodChange();
    // The in-grid editors: Enter or a digit opens one on the current row, in the column under
    // the mouse pointer when that is 7 or 8 (else 7); a double click on the cell under the
    // pointer, columns 7 and 8 only. The commit writes the row the editor was opened over.
    void sgRootEditKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void sgRootEditDblClick();
    void edEditNewPriceExit();
    void sgPer3RootGoodsKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void sgPer3RootGoodsDblClick();
    void edPer3NewPriceExit();
    // A row of the correction goods: its goods detail, and the panel counts as changed.
    void sgRootEditSelectCell(int ARow);
    // The period-3 panel took a new width (the tab's splitter moved, the window resized):
    // the delivery pickers are placed again.
    void splDemandPer3Change();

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPer3Panel(QWidget* parent);
    // Opens `editor` over `grid`: for a key on the current row, in the column under the pointer
    // when that is 7 or 8, else 7; for a double click on `pressed` (column, row), the cell its
    // first press hit, when that is a price cell.
    static bool OpenCorrectionEditor(TGridPriceEditor& editor, TRootGoodsGrid& grid, int key, const QPoint* pressed);
    void BuildEditPanel(QWidget* parent);
    void LayoutEditDelivery();
    void ShowEditTotals(const QString& currency, bool hasRate);
    void ToggleEditPanel();
    // The demand sent after its checks; false when a check stopped it or the call raised.
    bool SendCorrection(bool correctionPanel);
    void LayoutDelivery();
    // Each field reaches to 20 pixels from the panel's right edge.
    static void WidenFields(QWidget* panel, std::initializer_list<QWidget*> fields);
    void ShowTotals(const QString& currency, bool hasRate);

    // What the period-3 and the correction panel have alike, so that their handlers share
    // one body.
    struct TPanelParts {
        PriceStep::TCostField Field;
        QWidget* Panel;
        TRootGoodsGrid* Grid;
        TGridPriceEditor* Editor;
        QLabel *Valuta, *Act, *StartPrice, *CurPrice, *SumAct;
        TSpinEdit* Cost;
        QComboBox *DelivPeriod, *DelivPeriodMethod;
        QDateEdit *DateFrom, *DateTo;
        TButtonEdit* PayCondition;
        void (TCorrectionPanel::*Changed)();   // the panel's change tracking
    };
    TPanelParts Per3Parts() const;
    TPanelParts EditParts() const;
    // The goods grid with its goods-detail memo and its in-grid price editor into `layout`;
    // a press on the grid leaves its cell in `pressed`.
    static void BuildGoods(TGoodsGridKind kind, const QString& panel, QWidget* parent, QVBoxLayout* layout,
                           TRootGoodsGrid*& grid, QPlainTextEdit*& memo, TGridPriceEditor*& editor, QLineEdit*& edit,
                           QPoint& pressed);
    void LayoutDeliveryOf(const TPanelParts& p);
    // A term chosen: its starts again, the pickers placed, the panel changed.
    void DelivPeriodChange(const TPanelParts& p);
    // A start or a date chosen: the pickers placed, the panel changed.
    void DelivPeriodMethodChange(const TPanelParts& p);
    // The record's term, start and dates into the panel, today where it has no date.
    void FillDelivery(const TPanelParts& p, const TRecordFields& record);
    void ShowTotalsOf(const TPanelParts& p, const QString& currency, bool hasRate);
    void CostButtonClick(const TPanelParts& p, bool down);
    void NewPriceExit(const TPanelParts& p);
    void PayConditionButtonClick(const TPanelParts& p);

    TAreaHost& FHost;
    TSessionContext& FSession;
    TGridPriceEditor* FEditPriceEditor = nullptr;
    TGridPriceEditor* FPer3PriceEditor = nullptr;
    // The cell (column, row) of the last press on each goods grid.
    QPoint FEditPressed{-1, -1}, FPer3Pressed{-1, -1};
};
