#pragma once
// The comparison of a corrected demand with its first edition: the header fields of both
// editions side by side beside a column of captions, and the goods of both in one grid
// whose price columns come in pairs, the current edition first. Texts of the current
// edition that differ from the first edition are drawn in red.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class IENGL_SERV;
class QLabel;
class QPlainTextEdit;
class TGridCanvas;
class TPanelButton;
class TRecordFields;
class TStringGrid;
struct TGridDrawState;

namespace CompareDemands {

// What a totals column adds per goods row.
enum class TSumKind { Start, Current, Vat, Cost };

// The total of a price column over goods rows of (quantity, price) texts, both read as
// typed numbers (blanks removed, "," as "."; 0 when no number): each row's price times its
// quantity is rounded to the currency; VAT and cost add their own rounded parts of it. The
// sum is not rounded again.
double SumColumn(TSumKind kind, const QList<QPair<QString, QString>>& rows, const QString& currency,
                 const QString& rateText);

// The name of the first-edition control that pairs with a current-edition control: the
// first "New" (any letter case) replaced by "Old"; empty when the name has none.
QString OldControlName(const QString& newName);

} // namespace CompareDemands

class TFCompareDemands : public QWidget {
    Q_OBJECT

public:
    using TCBExitCompareProcedure = std::function<void()>;
    // The trading service with the session key in the header of the next call.
    using TTradeIntf = std::function<IENGL_SERV&()>;

    // Goods grid columns: the price columns come in pairs, current edition first.
    enum TColumn {
        colNum = 0, colWork, colWood, colHaul, colValue, colUnit,
        colStartNew, colStartOld, colCurNew, colCurOld, colMinNew, colMinOld,
        ColumnCount
    };

    TFCompareDemands(QWidget* owner, TCBExitCompareProcedure closeCallback, TTradeIntf tradeIntf,
                     const QStringList& templateCaptions, const QStringList& templateGridCaptions, int salerBuyerState,
                     int sessionId, int sectionId);
    ~TFCompareDemands() override;

    // What the frame takes from the window it stands on.
    struct THost {
        std::function<void(const QString&)> ShowStatus;
        std::function<void(const QString&)> ShowException;
        // The text of the staff's price-step field.
        std::function<QString()> PriceStepText;
    } Host;

    // Set by the detail loader before CompareDemands.
    bool FShowMinPrice = false;
    bool FIsCorrected = false;
    int FDemandID = -1;
    int FSectionID = -1;
    int FSessionID = -1;

    // Shows the comparison of this record (the GetRootDemandInfo response of FDemandID)
    // with the demand's first edition.
    void CompareDemands(const QString& record);

    void pnCloseClick();
    void FrameResize();
    void sgRootGoodsResize();
    void sgRootGoodsSelectCell(int ARow);
    void SetColumnWidths();

    // The goods-detail entries of the current edition, per grid row, with the good ids.
    const QStringList& GoodCuttingDetail() const { return FGoodCuttingDetail; }

    // ---- controls
    QWidget* pnTop;
    QLabel* lblCompare;
    QLabel* lblEditionNew;
    QLabel* lblEditionOld;
    TPanelButton* pnClose;
    QWidget* pnClient;
    QWidget* pnFieldsCompare;
    QWidget* pnNewDemand;
    QWidget* pnOldDemand;
    TStringGrid* sgRootGoods;
    QPlainTextEdit* mInfoGoodCuttingDetail;

    QLabel* lblFieldCertificate;
    QLabel *lblInfoNewNumLot, *lblInfoNewLotValue, *lblInfoNewStartPrice, *lblInfoNewCurPrice, *lblInfoNewValuta,
        *lblInfoNewAct, *lblInfoNewSumAct, *lblInfoNewCost, *lblInfoNewPriceStep, *lblInfoNewCertificate;
    QPlainTextEdit *meInfoNewLocation, *meInfoNewDeliveryPeriod, *meInfoNewPayCondition, *meInfoNewAddInfo;
    QLabel *lblInfoOldNumLot, *lblInfoOldLotValue, *lblInfoOldStartPrice, *lblInfoOldCurPrice, *lblInfoOldValuta,
        *lblInfoOldAct, *lblInfoOldSumAct, *lblInfoOldCost, *lblInfoOldPriceStep, *lblInfoOldCertificate;
    QPlainTextEdit *meInfoOldLocation, *meInfoOldDeliveryPeriod, *meInfoOldPayCondition, *meInfoOldAddInfo;

    static constexpr quint32 SameColor = 0x363636;
    static constexpr quint32 DifferentColor = 0x0000FF;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEdition {
        QLabel *Title, *NumLot, *LotValue, *StartPrice, *CurPrice, *Valuta, *Act, *SumAct, *Cost, *PriceStep,
            *Certificate;
        QPlainTextEdit *Location, *DeliveryPeriod, *PayCondition, *AddInfo;
    };

    void BuildControls();
    QWidget* BuildEdition(const QString& which, TEdition& e);
    void FillCurrentDemand(const QString& record);
    // False when the request raised or the service refused it (reported here).
    bool RequestOriginalDemand();
    void FillOriginalDemand(const QString& response);
    // One edition's start, current and minimum price columns in sgRootGoods.
    struct TPriceCols {
        int Start, Cur, Min;
    };
    static constexpr TPriceCols KNewCols{colStartNew, colCurNew, colMinNew};
    static constexpr TPriceCols KOldCols{colStartOld, colCurOld, colMinOld};
    // The edition's fields and its price columns' titles ("... на <D_ON>").
    void FillHeader(const TEdition& e, const TPriceCols& cols, const TRecordFields& r);
    // A row's three prices in the edition's columns; the minimum only where it is shown.
    void SetPrices(const TPriceCols& cols, int row, const QString& currency, const QString& start, const QString& cur,
                   const QString& limit);
    void FillTotals(const TEdition& e, const TPriceCols& cols, const TRecordFields& r);
    double SumCompareColumn(CompareDemands::TSumKind kind, int ACol, const QString& currency,
                            const QString& rateText) const;
    void ClearOriginalDemand();
    void MarkDifferences();
    void UnmarkAll();
    void sgRootGoodsDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State);

    TEdition FNew{}, FOld{};
    TCBExitCompareProcedure FCBExitCompareProcedure;
    TTradeIntf FTradeIntf;
    int FSalerBuyerState;
    QStringList FTemplateCaptions, FTemplateGridCaptions;
    QStringList FGoodCuttingDetail;
    QList<int> FGoodCuttingDetailIds;
    int FGoodsCount = 0;
    // The demand whose refusal was last shown in a box: the reloads of the list rerun the
    // comparison, and one box per demand is enough.
    int FRefusalShownFor = -1;
};

// The font colour of a label or memo, 0xBBGGRR.
quint32 CompareFontColor(const QWidget* control);
