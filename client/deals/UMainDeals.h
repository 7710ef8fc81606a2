#pragma once
// The deals tab: the session's deals page by page with the deal filter, two text filters,
// the sort order and the totals in a chosen currency and unit; the withdrawal of a deal by
// the staff; the detail of the selected deal in a side panel; and the deal report of the
// selected deal or of the whole page.
#include "client/common/ListLoad.h"
#include "client/deals/DealsPage.h"
#include "client/common/Paging.h"
#include "platform/SidePanels.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class TAreaHost;
class TPanelButton;
class TRootGoodsGrid;
class TSessionContext;
class TStringGrid;
struct TViewState;

class TDealsArea : public QWidget {
    Q_OBJECT

public:
    // Builds the tab's controls on the sheet; the window's reference lists fill the currency
    // and unit boxes.
    TDealsArea(TAreaHost& host, TSessionContext& session, QWidget* sheet);

    // ---- the list
    TStringGrid* sgDeals;
    QWidget* sgDealFilter;            // one row of two editable cells: lot number, deal code
    QLineEdit* sgDealFilterCells[2];
    TPanelButton* btnSetDealFilter;
    TPanelButton* btnClearDealFilter;
    QLabel* rpPanNumDeal;
    QLabel* rpPanCurDeal;
    TPanelButton* btnPreviousDeal;
    TPanelButton* btnNextDeal;
    QComboBox* cbDealFilter;
    QComboBox* cbDealsCount;
    QComboBox* cbDealsOrder;
    QComboBox* cbDealsCurrency;
    QLabel* rpPanSumDeals;
    QComboBox* cbDealsUnit;
    QLabel* rpPanVolDeals;
    TPanelButton* btnInfoDeal;
    TPanelButton* btnDealAccountList;

    // ---- the deal panel
    QScrollArea* sbPanelInfoDeal;
    QWidget* panInfoDeal;
    QWidget* pnFieldsDeal;            // the caption column
    QLabel* lbNumDeal;
    TPanelButton* RzPanel3;           // ">" closes the panel
    QLabel* lblDealNumLot;
    QLabel* lblDealLotValue;
    QLabel* lblDealAct;
    QLabel* lblDealValuta;
    QLabel* lblDealFinance;
    QLabel* lblDealCertificate;
    QLabel* lblFieldDealCertificate;
    QLabel* lblFieldDealSaler;
    QLabel* lblFieldDealBuyer;
    QPlainTextEdit* meDealLocation;
    QPlainTextEdit* meDealDeliveryPeriod;
    QPlainTextEdit* meDealPayCondition;
    QPlainTextEdit* meDealAddInfo;
    QPlainTextEdit* meDealNameSaler;
    QPlainTextEdit* meDealNameBuyer;
    TRootGoodsGrid* sgRootDeals;
    QPlainTextEdit* mDealGoodCuttingDetail;
    QLabel* lblDealSumDeal;
    QLabel* lblDealSumAct;
    QLabel* lblDealCost;

    // ---- state of the tab
    TRowMarks<TDealMark> DealRows;
    QStringList DealFilterValues{QString(), QString()};
    int SelectedDealId = -1;
    bool FDealDrawing = false;
    TPaging DealPaging;

    // ---- operations
    void GetDealsList();
    // After the staff fixed the deals: the deal units, then the deals page.
    void ReloadAfterFixing();
    void ClearDealsGrid();
    void FillDealFilter(int role);
    // The area's share of the role-and-period view.
    void ApplyView(const TViewState& view);
    // The sort key of the selected sort item (1 when none).
    int SortKey() const;

    // ---- handlers
    void btnDelDealClick();
    void btnSetDealFilterClick();
    void btnClearDealFilterClick();
    void sgDealFilterKeyDown(int key);
    void cbDealFilterChange();
    void cbDealsCountChange();
    void cbDealsCurrencyChange();
    void cbDealsUnitChange();
    void btnNextDealClick();
    void btnPreviousDealClick();
    void sgDealsKeyDown(int& key);
    void sgDealsMouseDown(int col, int row);
    void sgDealsResize();
    // The detail of the deal of a row; also the selection event of sgDeals.
    void sgDealsSelectCell(int col, int row);
    void btnInfoDealClick();
    void RzPanel3Click();
    void btnDealAccountListClick();

    bool DealPanelOpen() const;

signals:
    // The staff's withdrawal button follows whether the deal units loaded.
    void DelDealEnabled(bool enabled);

private:
    // A page of deals on the grid and its totals, the selected deal's row current again.
    void ApplyPage(const ListLoad::TListPage& page, const QString& currency);
    void CreateDealPanel();
    void ShowPaging();
    void ShowTotals(const DealsPage::TTotals& totals);
    // GetDealUnits of the reference lists and, when it selected a unit, the page.
    void ReloadWithUnits();
    void FillDealDetail(const QString& response);
    void FirstPage();
    // The panel's controls take its width.
    void FitDealPanel(int width);
    bool AskYesNo(const QString& text);

    TAreaHost& FHost;
    TSessionContext& FSession;
    TSidePanels FPanels;
    // The page is being written: selections move rows without loading anything.
    bool FDealsFilling = false;
};
