// The comparison of a demand with its first edition: the totals' rounding, the pairing of
// the controls, and the frame on the sale tab against the fake exchange's editions.
#include "MainWindowFixture.h"

#include "client/demands/UCompareDemands.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "fakes/exchange/FakeOriginals.h"
#include "platform/PanelButton.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace {

using CompareDemands::TSumKind;

// Separates the NAME=value items in the exchange's texts, while '#' closes the whole text.
// Expected requests and scripted replies are both put together with it.
const QChar US(0x7F);

// ---------------------------------------------------------------- values

TEST(CompareValuesTest, TotalsRoundEachRowToTheCurrency)
{
    ResetMiscListsForTest();   // an unknown currency counts 2 decimals
    // 0.125 rounds to 0.13 per row; its VAT 0.026 to 0.03 and its cost 0.156 to 0.16, each
    // row on its own, so three rows are not the rounded total of their sum.
    const QList<QPair<QString, QString>> rows(3, {"1", "0.125"});
    // Three rows of 0.13, 0.03 and 0.16 give 0.39, 0.09 and 0.48; summing first would give 0.375,
    // 0.075 and 0.45 instead. The VAT is taken from the rounded price, 0.13 * 0.2 = 0.026. A rate
    // that is text carries no VAT, so there the cost equals the price total of 0.39.
    struct TCase {
        TSumKind Kind;
        QString Rate;
        double Sum;
    } cases[] = {
        {TSumKind::Start, "20", 0.39},  {TSumKind::Current, "20", 0.39}, {TSumKind::Vat, "20", 0.09},
        {TSumKind::Cost, "20", 0.48},   {TSumKind::Vat, "без НДС", 0},   {TSumKind::Cost, "без НДС", 0.39},
    };
    for (const TCase& c : cases)
        EXPECT_DOUBLE_EQ(CompareDemands::SumColumn(c.Kind, rows, "XXX", c.Rate), c.Sum) << int(c.Kind) << c.Rate.toStdString();
    // Typed numbers: blanks and "," in quantity and price; a cell without a number adds 0.
    EXPECT_DOUBLE_EQ(CompareDemands::SumColumn(TSumKind::Start, {{"1 000", "1,5"}, {"2", ""}, {"x", "3"}}, "XXX", "20"),
                     1500);
}

// Only the first "new" is replaced, in whatever case it is written, and always by "Old":
// "lblNewsNewX" becomes "lblOldsNewX" and keeps its second "New". A name without it gives an empty
// string, meaning the control has no partner.
TEST(CompareValuesTest, OldControlNamePairsByTheFirstNew)
{
    const std::pair<QString, QString> cases[] = {
        {"lblInfoNewNumLot", "lblInfoOldNumLot"}, {"meInfoNewAddInfo", "meInfoOldAddInfo"},
        {"lblinfonewCost", "lblinfoOldCost"},     {"lblNewsNewX", "lblOldsNewX"},
        {"lblInfoCost", ""},
    };
    for (const auto& [name, old] : cases)
        EXPECT_EQ(CompareDemands::OldControlName(name), old) << name.toStdString();
}

// ---------------------------------------------------------------- the frame on the sale tab

class CompareDemandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SignInAs(QStringLiteral("trader5"));
        ASSERT_TRUE(Main->References->GetCuttingFields());
        TSessionContext& s = Main->Session;
        s.CurPeriodType = 1;
        s.CurPeriodState = 3;
        Main->CreateFrames();
        ASSERT_NE(Main->SaleDemands->FCompareDemands, nullptr);
        Main->panForMacler->sePriceStep->setValue(0.5);
        Main->resize(1600, 900);
        Main->show();
        A().GetSaleDemands(true);
        Fake.ClearCalls();
    }
    void Login(const QString& login)
    {
        Section->SetLoginOf([login](const QString&) { return login; });
    }

    // These look the objects up at each call instead of keeping a reference, so they follow Main,
    // and they may be used only after SetUp.
    TSaleDemandsArea& A() { return *Main->SaleDemands; }
    TFCompareDemands& F() { return *Main->SaleDemands->FCompareDemands; }
    TStringGrid& G() { return *F().sgRootGoods; }
    // Returns a copy, which stays valid when the fake's lots are edited or removed later. An
    // unknown id records a failure and gives an empty lot without ending the test.
    fake::TFakeLot Lot(int demandId)
    {
        for (const fake::TFakeLot& l : Section->Data().Lots)
            if (l.DemandId == demandId)
                return l;
        ADD_FAILURE() << "no lot " << demandId;
        return {};
    }
    // Only these lots are offered (the list reloaded).
    void Offer(QList<int> ids)
    {
        // The lots are removed from the fake's data for good, so a second call can only narrow the
        // offer further. An empty list of ids removes all of them.
        Section->Edit([&](fake::TFakeSectionData& d) {
            d.Lots.removeIf([&](const fake::TFakeLot& l) { return !ids.contains(l.DemandId); });
        });
        A().GetSaleDemands(false);
        Fake.ClearCalls();
    }
    void Select(int demandId)
    {
        // Row 0 holds the titles, and SaleDemandRows is indexed by the same row number as the
        // grid. The id is checked after the move because the selection handler, not this helper,
        // has to set it. A fatal failure here leaves only the helper; the test itself goes on.
        for (int r = 1; r < A().sgSaleDemands->RowCount(); ++r)
            if (A().SaleDemandRows[r].iDemand == demandId) {
                A().sgSaleDemands->SetRow(r);
                ASSERT_EQ(A().SelectedDemandId, demandId);
                return;
            }
        FAIL() << "demand " << demandId << " not on the page";
    }
    void OpenComparison(int demandId)
    {
        Select(demandId);
        // The click toggles the panel, so this helper may be called only while the comparison is
        // closed; called on an open one, it would hide it and the next check would fail.
        A().btnCompareDemandsClick();
        ASSERT_TRUE(A().SidePanels.IsOpen(A().Detail.sbPanCompareDemands));
        // Lets the pending layout and resize events run, since tests read positions and column
        // widths right afterwards.
        QApplication::processEvents();
    }
    // The controls of the current edition that are compared, with their colours.
    QMap<QString, quint32> Marks()
    {
        QMap<QString, quint32> marks;
        // Only direct children with a tag of 0 or more take part; other widgets on the panel are
        // passed over, whatever colour they have.
        for (QWidget* w : F().pnNewDemand->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (ControlTag(w) >= 0)
                marks.insert(w->objectName(), CompareFontColor(w));
        return marks;
    }
    QStringList Red()
    {
        // The map is walked in key order, so the result is sorted by control name. A literal list
        // compared with it has to be written in that order too.
        QStringList red;
        const auto marks = Marks();
        for (auto it = marks.begin(); it != marks.end(); ++it)
            if (it.value() == TFCompareDemands::DifferentColor)
                red.append(it.key());
        return red;
    }
    // Whether the cell is painted with red text.
    bool DrawnRed(int col, int row)
    {
        // The cell is painted into an image of its own, so the test sees the colour really drawn
        // and not a stored flag. A hidden column has width 0 and gives no image to paint on, which
        // counts as not red.
        const QSize size(G().ColWidths(col), G().RowHeights(row) + 1);
        if (size.width() <= 0)
            return false;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        G().PaintCell(p, col, row, QRect(QPoint(0, 0), size));
        p.end();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // One strongly red pixel is enough, because smoothed glyph edges blend with the
                // white ground: (255, 0, 0) passes, while a half blended (255, 128, 128), white
                // and black do not.
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    }
    QString Money(const QString& text) { return RootGoods::MoneyText("RUB", text); }
    // The fake's first edition has current prices a tenth higher than the current edition, written
    // with two decimals: "10.00" becomes "11.00".
    QString Raised(const QString& price) { return QString::number(price.toDouble() * 1.1, 'f', 2); }
};

TEST_F(CompareDemandsTest, CorrectedDemandBesideItsFirstEdition)
{
    // Lot 133: three goods, listed in reverse by the first edition, which also has a fourth.
    const int id = 7033;
    // Taken as a copy before the offer is narrowed, and used below as the source of the expected
    // texts.
    const fake::TFakeLot lot = Lot(id);
    ASSERT_TRUE(lot.Corrected);
    ASSERT_EQ(lot.Goods.size(), 3);
    Offer({id});
    OpenComparison(id);

    EXPECT_EQ(LastRequest("GetRootDemandInfo"), "ID_SECTION=2" + QString(US) + "ID_SESSION=17" + US + "ID_DEMAND=7033#");
    // Both editions are asked for with the same text; only the method called tells them apart.
    EXPECT_EQ(LastRequest("GetOriginalRootDemandInfo"), LastRequest("GetRootDemandInfo"));
    // The poll must not stay held once both replies are in, or the lists would no longer be
    // refreshed.
    EXPECT_FALSE(Main->Session.PollHeld());
    EXPECT_TRUE(Boxes.Boxes().isEmpty());

    EXPECT_EQ(F().lblEditionNew->text(), "Заявка от 21.12.2026");
    EXPECT_EQ(F().lblEditionOld->text(), "Заявка от 18.12.2026");
    EXPECT_EQ(F().lblInfoNewNumLot->text(), "133");
    EXPECT_EQ(F().lblInfoNewPriceStep->text(), Main->panForMacler->sePriceStep->text() + "%");
    EXPECT_EQ(F().meInfoOldDeliveryPeriod->toPlainText(), "с 01.02.2027 по 31.05.2027");
    // The price columns alternate: even ones belong to the current edition, odd ones to the first.
    // Each title names the date of its edition.
    const QStringList titles = {"Старт.цена на 21.12.2026", "Старт.цена на 18.12.2026", "Тек.цена на 21.12.2026",
                                "Тек.цена на 18.12.2026",   "Мин.цена на 21.12.2026",   "Мин.цена на 18.12.2026"};
    for (int c = 6; c <= 11; ++c)
        EXPECT_EQ(G().Cells(c, 0), titles.at(c - 6));

    // The current rows; the first edition's prices found by good id, its extra good not shown.
    ASSERT_EQ(G().RowCount(), 4);
    // Since the first edition lists the goods in reverse, pairing by row number would put the
    // first good's old price beside the third good. Equal start prices stay unmarked, and the
    // current ones differ by a tenth in each row.
    for (int r = 1; r <= 3; ++r) {
        const fake::TFakeGood& g = lot.Goods.at(r - 1);
        EXPECT_EQ(G().Objects(0, r), g.Id);
        EXPECT_EQ(G().Cells(1, r), g.Work);
        EXPECT_EQ(G().Cells(6, r), Money(g.StartPrice));
        EXPECT_EQ(G().Cells(7, r), Money(g.StartPrice));
        EXPECT_EQ(G().Cells(8, r), Money(g.CurPrice));
        EXPECT_EQ(G().Cells(9, r), Money(Raised(g.CurPrice)));
        EXPECT_FALSE(DrawnRed(6, r)) << r;
        EXPECT_TRUE(DrawnRed(8, r)) << r;
    }
    EXPECT_EQ(F().mInfoGoodCuttingDetail->toPlainText(), lot.Goods.at(0).Detail);
    // The detail text follows the selected goods row, not the row that was filled last.
    G().SetRow(3);
    EXPECT_EQ(F().mInfoGoodCuttingDetail->toPlainText(), lot.Goods.at(2).Detail);

    // Not the user's demand: no minimum prices, and the works column takes their room.
    EXPECT_EQ(G().ColWidths(10), 0);
    EXPECT_EQ(G().ColWidths(11), 0);
    EXPECT_TRUE(G().Cells(10, 1).isEmpty());
    EXPECT_TRUE(G().Cells(11, 1).isEmpty());
    // Each column takes its width plus one pixel of grid line. Adding up to exactly the client
    // width shows that the room of the two hidden columns was given away, with neither a gap nor
    // an overflow.
    int sum = 0;
    for (int c = 0; c < 12; ++c)
        sum += G().ColWidths(c) + 1;
    EXPECT_EQ(sum, G().ClientWidth());

    // Dearer, another delivery period and payment term; the same lot, starts and terms else.
    EXPECT_EQ(Red(), QStringList({"lblInfoNewCost", "lblInfoNewCurPrice", "lblInfoNewSumAct", "meInfoNewDeliveryPeriod",
                                  "meInfoNewPayCondition"}));
    // Equal totals on both sides are the reason why the start price is missing from the red list.
    EXPECT_EQ(F().lblInfoNewStartPrice->text(), F().lblInfoOldStartPrice->text());

    // The group fields of the lot stand in both editions and are not compared.
    ASSERT_GT(lot.StatGroup, 0);
    // Searching by object name also proves that there is just one such label; a second would mean
    // that the group fields were created twice.
    const auto group = F().pnNewDemand->findChildren<QLabel*>(QString("lblInfoNewForestry"));
    ASSERT_EQ(group.size(), 1);
    EXPECT_EQ(F().pnOldDemand->findChildren<QLabel*>(QString("lblInfoOldForestry")).size(), 1);
    // The group fields stand between the certificate and the location and push the location down.
    // Both editions have to move it alike, or the paired values would no longer be level.
    EXPECT_GT(F().meInfoNewLocation->y(), F().lblInfoNewCertificate->y() + 20);
    EXPECT_EQ(F().meInfoNewLocation->y(), F().meInfoOldLocation->y());
}

TEST_F(CompareDemandsTest, AGoodTheFirstEditionLacksKeepsItsCellsEmpty)
{
    const int id = 7033;
    const fake::TFakeLot lot = Lot(id);
    Offer({id});
    OpenComparison(id);
    // The cell has to hold a price first; otherwise its emptiness after the second load would
    // prove nothing.
    ASSERT_FALSE(G().Cells(9, 1).isEmpty());

    // The first edition knew only the third good, and one good the current edition lacks.
    const fake::TFakeGood& third = lot.Goods.at(2);
    // The number at the end of each name ties the items of one good together. Number 2 carries the
    // id of the current third good, so its prices belong in row 3; id 1 matches no current good
    // and is dropped. No quantity is given for either good.
    const QString text = QStringList{"D_ON=17.12.2026", "VALUTA=RUB", "NAME_WORK1=Прочие работы", "ID_GOOD1=1",
                                     "CUR_PRICE1=99.00", "NAME_WORK2=" + third.Work,
                                     "ID_GOOD2=" + QString::number(third.Id), "START_PRICE2=" + third.StartPrice,
                                     "CUR_PRICE2=" + third.CurPrice}
                             .join(US) + "#";
    // Replaces the reply to the next such call only, so it has to be queued before the demand is
    // loaded again.
    Fake.ScriptNext(fake::TService::Trading, "GetOriginalRootDemandInfo", fake::TScriptedReply::Result(true, {}, 0, text));
    // The row is already current, and moving to it would change nothing. The flag together with a
    // direct call of the handler makes it load the same demand again, as a reload of the list
    // does.
    A().FDemandDrawing = true;
    A().sgSaleDemandsSelectCell(TSaleDemandsArea::TSender::Form, 1, A().sgSaleDemands->Row());

    ASSERT_EQ(G().RowCount(), 4);
    // A good without a partner has nothing to differ from, so its current price stays unmarked
    // although the cell beside it is empty.
    for (int r = 1; r <= 2; ++r) {
        EXPECT_TRUE(G().Cells(7, r).isEmpty()) << r;
        EXPECT_TRUE(G().Cells(9, r).isEmpty()) << r;
        EXPECT_FALSE(DrawnRed(8, r)) << r;
    }
    EXPECT_EQ(G().Cells(9, 3), Money(third.CurPrice));
    EXPECT_FALSE(DrawnRed(8, 3));
    // Its total counts the good it has.
    const double q = third.Value.toDouble();
    EXPECT_EQ(F().lblInfoOldCurPrice->text(), FormatMoney(u"RUB", RoundToCurrency("RUB", q * third.CurPrice.toDouble())));
}

TEST_F(CompareDemandsTest, EqualEditionsMarkNothing)
{
    // Never corrected: the first edition is the current one.
    OpenComparison(7002);
    EXPECT_EQ(F().lblEditionOld->text(), "Заявка от 18.12.2026");
    EXPECT_TRUE(Red().isEmpty()) << Red().join(",").toStdString();
    // Without this count the test would also pass if no control were compared at all, since Red()
    // would then be empty too.
    EXPECT_EQ(Marks().size(), 14);
    for (int r = 1; r < G().RowCount(); ++r)
        for (int c : {6, 8})
            EXPECT_FALSE(DrawnRed(c, r)) << c << "," << r;
}

TEST_F(CompareDemandsTest, MinimumPricesForTheOwnDemandAndForStaff)
{
    // Lot 126 is trader6's corrected demand.
    const int id = 7026;
    ASSERT_EQ(Lot(id).Owner, "trader6");
    // Role 5 sees minimum prices only for its own demand, while role 3 sees them though the demand
    // belongs to someone else.
    struct TCase {
        QString Login;
        int Role;
        bool Shown;
    } cases[] = {{"trader6", 5, true}, {"trader5", 5, false}, {"broker", 3, true}};
    Offer({id});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Login.toStdString());
        Login(c.Login);
        Main->Session.UserRole = c.Role;
        // Ownership comes with the list, so a new login shows its effect only after the list is
        // loaded again.
        A().GetSaleDemands(false);
        // Opened in the first case only; a second click would close the panel.
        if (!A().SidePanels.IsOpen(A().Detail.sbPanCompareDemands))
            OpenComparison(id);
        A().FDemandDrawing = true;
        A().sgSaleDemandsSelectCell(TSaleDemandsArea::TSender::Form, 1, A().sgSaleDemands->Row());
        EXPECT_EQ(F().FShowMinPrice, c.Shown);
        // Each of the two columns takes 7% of the client width, rounded to the nearest pixel, so a
        // width of 1000 gives 70. Otherwise both shrink to 0.
        const int want = c.Shown ? int(std::nearbyint(G().ClientWidth() * 0.07)) : 0;
        EXPECT_EQ(G().ColWidths(10), want);
        EXPECT_EQ(G().ColWidths(11), want);
        const fake::TFakeGood g = Lot(id).Goods.at(0);
        EXPECT_EQ(G().Cells(10, 1), c.Shown ? Money(g.LimitPrice) : QString());
        // The first edition's minimum is 85% of the start price: 10.00 gives 8.50.
        EXPECT_EQ(G().Cells(11, 1), c.Shown ? Money(QString::number(g.StartPrice.toDouble() * 0.85, 'f', 2)) : QString());
        // Where the prices are not shown the column has no width, and DrawnRed gives false without
        // painting.
        EXPECT_EQ(DrawnRed(10, 1), c.Shown);
    }
}

TEST_F(CompareDemandsTest, RefusedFirstEditionLeavesNothingOfTheLastDemand)
{
    Offer({7005, fake::RefusedOriginalDemandId, 7019});
    OpenComparison(7005);
    // Marks and old prices must be there before the refusal, so that the checks below can tell
    // cleared values from ones never filled.
    ASSERT_FALSE(Red().isEmpty());
    ASSERT_FALSE(G().Cells(9, 1).isEmpty());

    Select(fake::RefusedOriginalDemandId);
    EXPECT_EQ(Status(), "Первая редакция заявки не сохранилась");
    ASSERT_EQ(Boxes.Boxes().size(), 1);
    EXPECT_EQ(Boxes.Boxes()[0].Caption, "Varnelgrove");
    EXPECT_EQ(Boxes.Boxes()[0].Text, "Первая редакция заявки не сохранилась");
    // The current edition is shown, unmarked, beside an empty first edition.
    EXPECT_EQ(F().lblInfoNewNumLot->text(), "112");
    EXPECT_TRUE(Red().isEmpty());
    for (QLabel* l : {F().lblEditionOld, F().lblInfoOldNumLot, F().lblInfoOldCurPrice, F().lblInfoOldPriceStep})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
    EXPECT_TRUE(F().meInfoOldPayCondition->toPlainText().isEmpty());
    // With no date of a first edition to show, the title goes back to its plain form.
    EXPECT_EQ(G().Cells(9, 0), "Тек. цена");
    for (int r = 1; r < G().RowCount(); ++r) {
        EXPECT_TRUE(G().Cells(7, r).isEmpty());
        EXPECT_TRUE(G().Cells(9, r).isEmpty());
        EXPECT_FALSE(DrawnRed(8, r));
    }

    // The list's reload compares again: the status line again, no second box.
    A().FDemandDrawing = true;
    A().sgSaleDemandsSelectCell(TSaleDemandsArea::TSender::Form, 1, A().sgSaleDemands->Row());
    // One request for demand 7005, one for the refused demand and one for its reload.
    EXPECT_EQ(Calls("GetOriginalRootDemandInfo"), 3);
    EXPECT_EQ(Boxes.Boxes().size(), 1);

    // Another demand compares as usual, and coming back to the refused one tells it again.
    Select(7019);
    EXPECT_FALSE(Red().isEmpty());
    EXPECT_FALSE(G().Cells(9, 1).isEmpty());
    Select(fake::RefusedOriginalDemandId);
    // The box is held back only while the same demand stays selected. The visit to 7019 ended
    // that, so the second arrival counts as new.
    EXPECT_EQ(Boxes.Boxes().size(), 2);
}

TEST_F(CompareDemandsTest, FailedOrEmptyFirstEdition)
{
    Offer({7005, 7019});
    OpenComparison(7005);
    ASSERT_FALSE(Red().isEmpty());

    // An exception: its own message, and nothing stale beside the next demand.
    Fake.ScriptNext(fake::TService::Trading, "GetOriginalRootDemandInfo", fake::TScriptedReply::Drop());
    Select(7019);
    EXPECT_FALSE(Boxes.Boxes().isEmpty());
    EXPECT_EQ(F().lblInfoNewNumLot->text(), "119");
    EXPECT_TRUE(Red().isEmpty());
    EXPECT_TRUE(F().lblInfoOldNumLot->text().isEmpty());
    EXPECT_TRUE(G().Cells(9, 1).isEmpty());
    // The hold on the poll has to be released when the request fails with an exception as well.
    EXPECT_FALSE(Main->Session.PollHeld());

    // A True with an empty text: an empty first edition, compared as usual.
    Boxes.Clear();
    Fake.ScriptNext(fake::TService::Trading, "GetOriginalRootDemandInfo", fake::TScriptedReply::Result(true));
    Select(7005);
    EXPECT_TRUE(Boxes.Boxes().isEmpty());
    // The text had no date, so the caption ends after its fixed words. This differs from a refused
    // edition, where the caption is empty.
    EXPECT_EQ(F().lblEditionOld->text(), "Заявка от ");
    // The price step is a setting of the window and not part of the demand's text, so both sides
    // show it and it cannot differ.
    EXPECT_EQ(F().lblInfoOldPriceStep->text(), F().lblInfoNewPriceStep->text());
    // No goods add up to a formatted zero, while the act total without a value is shown as a dash.
    // Both count as differences from the filled current edition.
    EXPECT_EQ(F().lblInfoOldCurPrice->text(), "0.00");
    EXPECT_EQ(F().lblInfoOldSumAct->text(), "-");
    const QStringList red = Red();
    EXPECT_FALSE(red.contains("lblInfoNewPriceStep"));
    for (const char* name : {"lblInfoNewNumLot", "lblInfoNewCurPrice", "lblInfoNewSumAct", "meInfoNewLocation"})
        EXPECT_TRUE(red.contains(name)) << name;
}

TEST_F(CompareDemandsTest, ButtonAndCloseOpenAndHideThePanel)
{
    Select(7003);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 0);   // nothing is loaded while the panel is closed
    Main->Session.EditDemandChanged = true;
    Main->Session.BuyDemandChanged = true;
    A().btnInfoDemand->SetCaption("О заявке / Скрыть");

    A().btnCompareDemands->clicked();
    EXPECT_EQ(A().btnCompareDemands->Caption(), "Сравнить / Скрыть");
    EXPECT_EQ(A().btnInfoDemand->Caption(), "О заявке");
    EXPECT_FALSE(Main->Session.EditDemandChanged);
    EXPECT_FALSE(Main->Session.BuyDemandChanged);
    EXPECT_EQ(A().SidePanels.Width(A().Detail.sbPanCompareDemands), A().pnDemandNavigation->width() * 75 / 100);
    EXPECT_EQ(Calls("GetRootDemandInfo"), 1);
    EXPECT_EQ(F().lblInfoNewNumLot->text(), "103");

    // The frame's layout follows its width.
    QApplication::processEvents();
    // The caption column is 150 pixels or as wide as its longest caption.
    EXPECT_GE(F().pnFieldsCompare->width(), 150);
    EXPECT_EQ(F().pnNewDemand->width(), (F().width() - F().pnFieldsCompare->width()) / 2);
    EXPECT_EQ(F().meInfoNewAddInfo->width(), F().pnNewDemand->width() - 20);
    EXPECT_EQ(F().lblEditionOld->x(), F().pnOldDemand->x());
    EXPECT_EQ(G().ColWidths(2), int(std::nearbyint(G().ClientWidth() * 0.14)));

    // The selection follows into the open frame.
    Select(7004);
    EXPECT_EQ(F().lblInfoNewNumLot->text(), "104");

    F().pnClose->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().Detail.sbPanCompareDemands));
    EXPECT_EQ(A().btnCompareDemands->Caption(), "Сравнить");
    A().btnCompareDemands->clicked();
    A().btnCompareDemands->clicked();
    EXPECT_FALSE(A().SidePanels.IsOpen(A().Detail.sbPanCompareDemands));
    EXPECT_EQ(A().btnCompareDemands->Caption(), "Сравнить");

    // An emptied list closes the open comparison through its button.
    A().btnCompareDemands->clicked();
    ASSERT_EQ(A().btnCompareDemands->Caption(), "Сравнить / Скрыть");
    Offer({});
    EXPECT_FALSE(A().SidePanels.IsOpen(A().Detail.sbPanCompareDemands));
    EXPECT_EQ(A().btnCompareDemands->Caption(), "Сравнить");
}

// On a window of its default size the open frame scrolls rather than making the window
// taller than the screen.
TEST_F(CompareDemandsTest, OpenFrameScrollsInAWindowOfTheDefaultSize)
{
    Main->resize(1280, 800);
    QApplication::processEvents();
    // Measured before the panel opens; the open frame must not raise it, since a window cannot be
    // made smaller than its minimum.
    const int before = Main->minimumSizeHint().height();
    ASSERT_LE(before, 800);
    OpenComparison(7003);
    EXPECT_EQ(Main->minimumSizeHint().height(), before);
    EXPECT_EQ(Main->height(), 800);
    auto* scroll = A().Detail.sbPanCompareDemands->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The goods detail has to be reachable by scrolling. Its rectangle is then converted to the
    // viewport's coordinates, the only ones in which being fully visible can be checked.
    scroll->ensureWidgetVisible(F().mInfoGoodCuttingDetail);
    QApplication::processEvents();
    const QRect memo(F().mInfoGoodCuttingDetail->mapTo(scroll->viewport(), QPoint(0, 0)), F().mInfoGoodCuttingDetail->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(memo));
    EXPECT_GE(G().height(), G().RowHeights(0) + 2 * G().RowHeights(1));   // the titles and a few goods
    // The group fields' values take the width of their edition, also after a resize.
    for (int width : {1280, 1500}) {
        Main->resize(width, 800);
        QApplication::processEvents();
        int values = 0;
        for (QWidget* panel : {F().pnNewDemand, F().pnOldDemand})
            for (QLabel* l : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (ControlTag(l) == FieldLabelTag) {
                    ++values;
                    EXPECT_EQ(l->width(), F().lblInfoNewNumLot->width()) << l->objectName().toStdString() << " " << width;
                }
        // Shows that the loops really met some labels; with none, the width checks would pass
        // without testing anything.
        EXPECT_GT(values, 0);
    }
}

TEST_F(CompareDemandsTest, RefusedRecordShowsItsTextAndComparesNothing)
{
    OpenComparison(7003);
    Boxes.Clear();
    // Queued after the panel has opened, so it answers the request of the next selection and not
    // the one for 7003.
    Fake.ScriptNext(fake::TService::Trading, "GetRootDemandInfo",
                    fake::TScriptedReply::Result(false, "Заявка снята", 3));
    Fake.ClearCalls();
    Select(7004);
    EXPECT_EQ(Status(), "Заявка снята");
    ASSERT_EQ(Boxes.Boxes().size(), 1);
    EXPECT_EQ(Boxes.Boxes()[0].Text, "Заявка снята");
    // The current edition is asked for first, and its refusal ends the load: the first edition is
    // not requested at all.
    EXPECT_EQ(Calls("GetOriginalRootDemandInfo"), 0);
    EXPECT_FALSE(Main->Session.PollHeld());
}

} // namespace

namespace {
// The DISABLED_ prefix makes googletest pass over it unless disabled tests are asked for. It
// checks nothing and only saves pictures of the frame and the window.
TEST_F(CompareDemandsTest, DISABLED_Screenshot)
{
    Offer({7033});
    OpenComparison(7033);
    G().SetRow(2);
    QApplication::processEvents();
    F().grab().save("/tmp/compare-frame.png");
    Main->grab().save("/tmp/compare-main.png");
}
} // namespace
