#pragma once
// The sale-demand tab: the list of lots offered in the session, one page at a time, with its
// filter kinds, certificate filter, text filter row, paging and page size; the row marks
// that the detail and entry panels read; the demand buttons and the legend in the right
// column; and the place beside the list where the side panels slide in.
#include "client/demands/ListLoad.h"
#include "client/demands/SaleDemandsList.h"
#include "platform/SidePanels.h"
#include "platform/StringGrid.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class TRecordFields;
class TRootGoodsGrid;
class QLabel;
class QLineEdit;
class QListWidget;
class TFCompareDemands;
class TAreaHost;
class TPanelButton;
class TSessionContext;
struct TViewState;

// The one-row text filter laid over columns 1 to 10 of the list: an always-open editor per
// cell, no titles.
class TSaleFilterRow : public QWidget {
    Q_OBJECT

public:
    explicit TSaleFilterRow(QWidget* parent = nullptr);

    QString Cells(int ACol) const;
    void SetCells(int ACol, const QString& text);
    void SetColWidths(const std::array<int, SaleDemands::FilterCount>& widths);
    int ColWidths(int ACol) const;
    QLineEdit* Editor(int ACol) const { return FEditors[size_t(ACol)]; }

    // Before any editor handles the key; setting Key to 0 takes it.
    std::function<void(int& Key)> OnKeyDown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();
    std::array<QLineEdit*, SaleDemands::FilterCount> FEditors{};
    std::array<int, SaleDemands::FilterCount> FWidths{};
};

class TSaleDemandsArea : public QObject {
    Q_OBJECT

public:
    // Builds the tab's controls on `sheet`.
    TSaleDemandsArea(TAreaHost& host, TSessionContext& session, QWidget* sheet);
    ~TSaleDemandsArea() override;

    // ---- state other parts of the window read
    TSaleDemandRows SaleDemandRows;
    int SelectedDemandId = -1;
    QStringList SaleFilterValues = QStringList(SaleDemands::FilterCount);
    bool SaleDemandsFilling = false;
    bool FDemandDrawing = false;
    // The side panels beside the list. Panels register in the order the empty list closes
    // them: information, comparison, counter-demand queue, buy, correction.
    TSidePanels SidePanels;

    // ---- controls
    QWidget* pnDemandNavigation;
    QComboBox* cbDemandFilter;
    QComboBox* cbCertificateFilter;
    QComboBox* cbDemandsCount;
    TPanelButton* btnPreviousLot;
    TPanelButton* btnNextLot;
    QLabel* rpPanCurDemand;
    QLabel* rpPanNumDemand;
    QWidget* pnSaleFilter;
    QLabel* lblSaleFilter;   // "Поиск"
    TSaleFilterRow* sgSaleFilter;
    TPanelButton* btnSetFilter;
    TPanelButton* btnClearFilter;
    TStringGrid* sgSaleDemands;
    // Holds the side panels, right of the list (each area adds its own).
    QWidget* pnSidePanels;
    QHBoxLayout* SidePanelsLayout;
    // The right column.
    QWidget* pnDemandButtons;
    TPanelButton* btnInfoDemand;
    TPanelButton* btnCrossDemand;
    TPanelButton* btnCompareDemands;
    TPanelButton* btnSetObserved;
    TPanelButton* btnAddDemand;
    TPanelButton* btnAddAlterDemand;
    TPanelButton* btnEditDemand;
    TPanelButton* btnDelLastBuyDemand;
    TPanelButton* btnClientsList;
    // The user's clients, as the window's reference list fills it; hidden.
    QListWidget* lbClientsList;
    QLabel* lblRefreshTime;
    // The frame on the comparison panel Detail.sbPanCompareDemands; the window creates it.
    TFCompareDemands* FCompareDemands = nullptr;

    // The information panel: the demand's header in panAboutDemand (captions in the column
    // pnFieldsInfo), its goods and totals below.
    QScrollArea* sbPanelInfoDemand;
    QWidget* panAboutDemand;
    QWidget* pnFieldsInfo;
    TPanelButton* RzPanel14;   // ">"
    QLabel* lblInfoNumLot;
    QLabel* lblInfoLotValue;
    QLabel* lblInfoAct;
    QLabel* lblInfoValuta;
    QLabel* lblInfoPriceStep;
    QLabel* lblInfoCertificate;
    QPlainTextEdit* meInfoLocation;
    QPlainTextEdit* meInfoDeliveryPeriod;
    QPlainTextEdit* meInfoPayCondition;
    QPlainTextEdit* meInfoAddInfo;
    TRootGoodsGrid* sgRootGoods;
    QPlainTextEdit* mInfoGoodCuttingDetail;
    QLabel* lblInfoStartPrice;
    QLabel* lblInfoCurPrice;
    QLabel* lblInfoSumAct;
    QLabel* lblInfoCost;
    // The counter-demand queue: its title and ">" here; the queue's list goes into
    // CrossDemandLayout.
    QWidget* sbPanelCrossDemand;
    TPanelButton* RzPanel1;   // ">"
    // The clients list beside the list (sellers): lbClientsList under a title bar.
    QWidget* sbPanClientsList;
    TPanelButton* RzPanel4;   // ">"
    QVBoxLayout* CrossDemandLayout;

    // The other panels a selected demand fills, set by the window's wiring (null while a
    // panel is not there). Each fill takes the record and the list row, and takes the
    // payment conditions from the record when it refills its panel.
    struct TDetailPanels {
        QWidget* sbPanelEditDemand = nullptr;
        QWidget* sbPanelBuyDemand = nullptr;
        QWidget* sbPanCompareDemands = nullptr;
        std::function<void(const TRecordFields& record, const QString& response, int row)> FillEditPanel;
        std::function<void(const TRecordFields& record, const QString& response, int row)> FillBuyPanel;
        std::function<void(const TRecordFields& record, const QString& response, int row)> FillComparePanel;
        // The buy panel needs the record: its entries are unchanged, or it shows another lot
        // or another price step.
        std::function<bool(const TRecordFields& record)> BuyPanelDue;
        // The queue of the selected demand; the queue took the focus (its row 1 current).
        std::function<void(int demandId)> GetCrossDemandsList;
        std::function<void()> CrossDemandsShown;
        // The text of the price-step edit.
        std::function<QString()> PriceStepText;
    } Detail;

    // Pictures of the row marks: 0 own purchase, 2 buying, 4 counter demands; 1, 3, 5 the
    // same shapes in yellow.
    QPixmap ImgLstInfo[6];

    // ---- loading
    void GetSaleDemands(bool bUpdate);
    // A successful response put on the list (what GetSaleDemands does with it).
    void ApplyPage(const QString& response, int allCount, int findCount);
    void FillDemandFilter(int role, int periodType);
    void ClearDemandsGrid();
    // The view's share of this tab.
    void ApplyView(const TViewState& view);
    // A new period type or an empty list: page "1-" and the page size, "<<" hidden, ">>" shown.
    void ShowFirstSalePage();
    // One second off every row's time.
    void CountDownLots();
    // The current row's lot and time, and whether it is the user's own purchase.
    bool SelectedLot(QString& lot, QString& time, bool& ownPurchase) const;

    // ---- handlers
    void btnSetFilterClick();
    void btnClearFilterClick();
    void sgSaleFilterKeyDown(int& Key);
    void cbDemandFilterChange();
    void cbCertificateFilterChange();
    void btnNextLotClick();
    void btnPreviousLotClick();
    void cbDemandsCountChange();
    void sgSaleDemandsKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void sgDrawHeaderDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    void sgSaleDemandsResize();
    void sgSaleDemandsClick();
    void btnInfoDemandClick();
    void RzPanel14Click();
    void btnCrossDemandClick();
    void RzPanel1Click();
    void btnClientsListClick();
    void RzPanel4Click();

    // Who selects: the grid (a user's or the list's own move) or the window (after a reload,
    // from the panel buttons).
    enum class TSender { Grid, Form };
    void sgSaleDemandsSelectCell(TSender Sender, int ACol, int ARow);

    // "Сравнить": opens or closes the comparison panel; the frame's close button does the same.
    void btnCompareDemandsClick();
    void CompareDemandsClosed();

    // The paging state the buttons read.
    const TPaging& Paging() const { return FPaging; }

    // ---- what the panels beside the list ask of it
    // The marks of the current row; the marks of row `row` for a panel that records in them
    // what it loaded (blank marks, kept nowhere, for a row beyond the page).
    TSaleDemandRow SelectedRow() const;
    TSaleDemandRow& RowMark(int row);
    // The row of the page that shows the demand, with its lot volume (column 7); false when
    // the page does not show it.
    bool RowOfDemand(int demandId, QString& lotVolume) const;
    // Whether the detail of row `row` shows the minimum prices (the owner's demand, or staff).
    bool ShowsMinPrice(int row) const;
    // The sale list's selected id set from elsewhere (the own demand of the period-3 panel).
    void SelectDemandId(int demandId);
    // "О заявке" and "Сравнить" back on the detail buttons.
    void ResetDetailButtons();
    // The detail of the current row loaded again, as from the column 1 or the current column.
    void ReloadSelectedRow(bool currentColumn);
    void FocusList();
    // The width of the list's navigation strip.
    int ListWidth() const;

private:
    void BuildControls(QWidget* sheet);
    void BuildComparePanel();
    // The open comparison frame: the selected demand's record against its first edition.
    void FillComparePanel(const TRecordFields& record, const QString& response, int ARow);
    void BuildInfoPanel();
    void BuildCrossPanel();
    void BuildClientsPanel();
    // Steps after the selection's own checks: the queue, or the record for the open panel.
    void LoadSelectedDemand(int ARow);
    void FillInfoPanel(const TRecordFields& record, int ARow);
    // The width of the list's navigation strip, in per cent (the remainder dropped).
    int ListWidthPercent(int percent) const;
    void ShowPaging();
    void EmptyList();
    void ClearFilterRow();
    void ApplyFilterKindChange();
    void ClearEntryFlags();
    void WriteBlankRow(int row);
    int FilterKindId() const;

    TAreaHost& FHost;
    TSessionContext& FSession;
    TPaging FPaging;
    TSaleDemandRow FBlankRow;
    // Whether the list may ask for what changed only (UPDATE=1).
    TUpdateAsk FUpdate;
};
