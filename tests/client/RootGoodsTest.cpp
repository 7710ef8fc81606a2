// The goods grids and the group field labels of the detail panels.
#include "client/common/UMainGoods.h"
#include "client/common/UMisc.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <map>

namespace {

// Tests the goods grids filled from a lot's record, and the labels placed on detail panels at run
// time for the fields of the record's group. Records are written as response text and parsed by
// ReadSingle, so missing items and bad numbers reach the code as they would from a response. The
// grid tests go from FillGoods to cells, totals, column widths and painted colours. The panel
// tests compare positions, where each field takes a row of 20 pixels. Currencies are a shared
// list, so the grid fixture loads RUB afresh for each test.
const QChar US(0x7F);

// Joins the items with U+007F and closes the record with "#". If a name occurs twice, the first
// item wins, as in any single-record reading.
TRecordFields Record(const QStringList& items)
{
    return TResponseText::ReadSingle(items.join(US) + u'#');
}

// Builds the items of the good numbered n; the number is appended to each name, as in NAME_WORK2
// or CUR_PRICE2. The start and current price are the same, so these records cannot show which of
// the two a column uses.
QStringList Good(int n, const QString& work, const QString& id, const QString& value, const QString& price)
{
    const QString k = QString::number(n);
    return {"NAME_WORK" + k + "=" + work, "ID_GOOD" + k + "=" + id, "WOOD" + k + "=Хвойные",
            "DISTANCE_HAUL" + k + "=300", "LOT_VALUE" + k + "=" + value, "NAME_ED_IZM" + k + "=м3",
            "START_PRICE" + k + "=" + price, "CUR_PRICE" + k + "=" + price, "LIMIT_PRICE" + k + "=10",
            "ADD_STR_CUTTING" + k + "=Делянка " + k};
}

class RootGoodsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMiscListsForTest();
        // The records name this currency in VALUTA. Its two decimal places match the prices
        // expected below, such as 12.5 shown as "12.50".
        AppendCurrencies(QStringLiteral("CODE_VAL=643") + US + "VAL_NAME_ENG=RUB" + US + "PRECISION=2" + US +
                         "IS_NATIONAL_CURRENCY=1" + US + "IS_PREFFERED=1#");
    }
    void TearDown() override { ResetMiscListsForTest(); }

    // Two goods, then a gap: the third is never read.
    TRecordFields ThreeGoodsWithAGap(const QString& act = "20")
    {
        // There is no NAME_WORK3, so reading stops after the second good and good 4 is ignored
        // although its items are present. The second good's "abc" stands for an ID that cannot be
        // parsed.
        return Record(QStringList{"VALUTA=RUB", "ACT=" + act} + Good(1, "Валка деревьев", "501", "300", "12.5") +
                      Good(2, "Трелёвка сортиментов", "abc", "1250.5", "8") + Good(4, "Погрузка", "504", "1", "1"));
    }
};

TEST_F(RootGoodsTest, FillStopsAtTheFirstEmptyWorkAndWritesEachGridsColumns)
{
    TRootGoodsGrid info(TGoodsGridKind::RootGoods);
    info.FillGoods(ThreeGoodsWithAGap(), true);
    // Row 0 holds the headings, so two goods make three rows, and the good numbered n sits in row
    // n.
    ASSERT_EQ(info.RowCount(), 3);
    EXPECT_EQ(info.GoodsCount(), 2);
    // The last two cells are worked out from the others: 300 × 12.5 = 3750, 20 % VAT on it is 750,
    // and together they make 4500. Money gets a space between thousands.
    const QStringList row1 = {"1", "Валка деревьев", "Хвойные", "300", "300", "м3", "12.50", "12.50", "10.00",
                              "750.00", "4 500.00"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(info.Cells(c, 1), row1[c]) << c;
    // The good's ID is kept as the object of column 0, beside the row number shown there.
    EXPECT_EQ(info.Objects(0, 1), 501);
    EXPECT_EQ(info.Objects(0, 2), -1);   // ID_GOOD that is no number
    EXPECT_EQ(info.Cells(4, 2), "1250.5");
    EXPECT_EQ(info.Cells(0, 0), "№");
    EXPECT_EQ(info.Cells(8, 0), "Минимальная цена");
    // The total of a price column is price times volume, not a sum of prices: 12.5 × 300 = 3750
    // and 8 × 1250.5 = 10004. Column 9 adds up the VAT, 20 % of each: 750 and 2000.8.
    EXPECT_DOUBLE_EQ(info.SumGoodsColumn(7, "RUB"), 3750 + 10004);
    EXPECT_DOUBLE_EQ(info.SumGoodsColumn(9, "RUB"), 750 + 2000.8);

    TRootGoodsGrid deals(TGoodsGridKind::RootDeals);
    // An ACT that is no number means no VAT: the rate cell shows "-" and the cost stays at 300 ×
    // 12.5 = 3750 with nothing added.
    deals.FillGoods(ThreeGoodsWithAGap("нет"), true);
    EXPECT_EQ(deals.ColCount(), 10);
    EXPECT_EQ(deals.Cells(8, 1), "-");   // no VAT rate
    EXPECT_EQ(deals.Cells(9, 1), "3 750.00");
    EXPECT_EQ(deals.Cells(9, 0), "Стоимость (с учётом НДС)");

    TRootGoodsGrid self3(TGoodsGridKind::Self3RootGoods);
    self3.FillGoods(ThreeGoodsWithAGap(), true);
    EXPECT_EQ(self3.ColCount(), 8);
    EXPECT_EQ(self3.Cells(7, 2), "8.00");

    TRootGoodsGrid per3(TGoodsGridKind::Per3RootGoods);
    per3.FillGoods(ThreeGoodsWithAGap(), true);
    // The same volume reads "1250.5" in the RootGoods grid above; only the kind of grid differs.
    EXPECT_EQ(per3.Cells(4, 2), "1 250.5");   // the volume mask

    // One entry per good read, in row order; good 4 is left out here as well.
    EXPECT_EQ(RootGoods::GoodCuttingDetail(ThreeGoodsWithAGap()), (QStringList{"Делянка 1", "Делянка 2"}));
}

TEST_F(RootGoodsTest, NoGoodsAfterALotWithGoodsLeavesOneBlankRowAndZeroTotals)
{
    TRootGoodsGrid grid(TGoodsGridKind::BuyRootGoods);
    grid.FillGoods(ThreeGoodsWithAGap(), true);
    ASSERT_EQ(grid.RowCount(), 3);
    const TRecordFields none = Record({"VALUTA=RUB", "ACT=20", "NUM_LOT=113"});
    grid.FillGoods(none, true);
    // The grid keeps its heading and one empty row instead of shrinking to the heading alone.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.GoodsCount(), 0);
    for (int c = 0; c < grid.ColCount(); ++c)
        EXPECT_EQ(grid.Cells(c, 1), "") << c;
    // The first fill had put 501 here. The object must be cleared with the texts, or the blank row
    // would still stand for the previous lot's good.
    EXPECT_EQ(grid.Objects(0, 1), -1);
    for (int c : {6, 7, 8, 9})
        EXPECT_EQ(grid.SumGoodsColumn(c, "RUB"), 0) << c;
    EXPECT_TRUE(RootGoods::GoodCuttingDetail(none).isEmpty());
    // The next lot's goods come back in full.
    grid.FillGoods(ThreeGoodsWithAGap(), true);
    EXPECT_EQ(grid.Cells(1, 2), "Трелёвка сортиментов");
}

TEST_F(RootGoodsTest, AHiddenMinimumPriceColumnHoldsNoPrices)
{
    TRootGoodsGrid grid(TGoodsGridKind::RootGoods);
    grid.resize(900, 200);
    grid.show();
    // The grid is shown and its events are handled first, so that ClientWidth is that of a
    // laid-out widget when the columns are sized.
    QApplication::processEvents();
    // With false, column 8 is left empty as well as narrowed to nothing, so the minimum price
    // cannot be read from the cells either.
    grid.FillGoods(ThreeGoodsWithAGap(), false);
    grid.ResizeRootGoodsColumns(false);
    EXPECT_EQ(grid.ColWidths(8), 0);
    EXPECT_EQ(grid.Cells(8, 1), "");
    EXPECT_EQ(grid.Cells(8, 2), "");
    // Column 1 takes what the other columns leave, less 10 pixels. A hidden column 8 counts as 0,
    // so its share goes to column 1.
    auto restIsColumnOne = [&] {
        int others = 0;
        for (int c = 0; c < 11; ++c)
            if (c != 1)
                others += grid.ColWidths(c);
        return grid.ColWidths(1) == grid.ClientWidth() - others - 10;
    };
    EXPECT_TRUE(restIsColumnOne());

    grid.FillGoods(ThreeGoodsWithAGap(), true);
    grid.ResizeRootGoodsColumns(true);
    // The column gets 9 % of the client width, rounded: a width of 890 would give 80.1, so 80.
    EXPECT_EQ(grid.ColWidths(8), int(std::nearbyint(grid.ClientWidth() * 0.09)));
    EXPECT_EQ(grid.Cells(8, 1), "10.00");
    EXPECT_TRUE(restIsColumnOne());
    // A resize keeps the choice.
    grid.resize(700, 200);
    QApplication::processEvents();
    // ResizeRootGoodsColumns is not called again here: the grid lays out its columns on a resize
    // by itself and remembers that the minimum price is shown.
    EXPECT_GT(grid.ColWidths(8), 0);
    EXPECT_TRUE(restIsColumnOne());
}

TEST_F(RootGoodsTest, SelectingARowShowsItsDetailEntry)
{
    TRootGoodsGrid grid(TGoodsGridKind::CrossRootGoods);
    QPlainTextEdit memo;
    QStringList detail;
    // The grid is given the address of the list, so the entries assigned further down are seen
    // without another call.
    grid.SetDetailMemo(&memo, &detail);
    grid.FillGoods(ThreeGoodsWithAGap(), true);
    // Adds a row that has no good, so that row 3 can be selected while there are only two entries.
    grid.SetRowCount(4);
    grid.SetRow(2);   // no entries yet: the memo stays
    EXPECT_EQ(memo.toPlainText(), "");
    detail = RootGoods::GoodCuttingDetail(ThreeGoodsWithAGap());
    // Row 1 shows entry 0, since the heading takes row 0.
    grid.SetRow(1);
    EXPECT_EQ(memo.toPlainText(), "Делянка 1");
    grid.SetRow(3);   // beyond the entries
    // A row without an entry leaves the memo as it was; it does not clear it.
    EXPECT_EQ(memo.toPlainText(), "Делянка 1");

    TRootGoodsGrid per3(TGoodsGridKind::Per3RootGoods);
    bool changed = false;
    // No memo is attached to this grid; the selection is reported through the callback instead.
    per3.OnGoodsSelect = [&](int) { changed = true; };
    per3.FillGoods(ThreeGoodsWithAGap(), true);
    per3.SetRow(2);
    EXPECT_TRUE(changed);
}

TEST_F(RootGoodsTest, EditablePriceCellsArePaintedWhite)
{
    // Returns the colour of a cell in the first goods row, taken from a picture of the grid two
    // pixels inside the cell's left edge. Row 2 is selected beforehand, because the selection
    // could otherwise hide the cell's own colour.
    auto pixel = [](TRootGoodsGrid& grid, int col) {
        grid.resize(900, 160);
        grid.show();
        QApplication::processEvents();
        grid.SetRow(2);   // the first row is not the selected one
        QApplication::processEvents();
        const QImage image = grid.grab().toImage();
        const QRect r = grid.CellRect(col, 1);
        return image.pixelColor(r.left() + 2, r.center().y()).name();
    };
    TRootGoodsGrid edit(TGoodsGridKind::RootEdit);
    edit.FillGoods(ThreeGoodsWithAGap(), true);
    edit.resize(900, 160);
    edit.ResizeRootGoodsColumns(true);
    // In this kind of grid, columns 7 and 8 are white, while column 6 keeps the grey of the cells
    // that are not edited.
    EXPECT_EQ(pixel(edit, 7), "#ffffff");
    EXPECT_EQ(pixel(edit, 8), "#ffffff");
    EXPECT_EQ(pixel(edit, 6), "#b0b0b0");

    TRootGoodsGrid buy(TGoodsGridKind::BuyRootGoods);
    bool counterDemand = false;
    // The grid asks this function when it paints. Changing the captured variable is therefore
    // enough to turn column 7 white, without filling the grid again.
    buy.CounterDemandEntry = [&] { return counterDemand; };
    buy.FillGoods(ThreeGoodsWithAGap(), true);
    EXPECT_EQ(pixel(buy, 7), "#b0b0b0");
    counterDemand = true;
    buy.viewport()->update();
    EXPECT_EQ(pixel(buy, 7), "#ffffff");
}

// The panels of the counter-demand information (mode 3) and of the compare frame (mode 8).
class GroupFieldsTest : public ::testing::Test {
protected:
    QWidget Panel;       // panCrossDemand
    // This and the two widgets below belong to Panel's tree and are deleted with it, so the raw
    // pointers need no clean-up.
    QWidget* Captions;   // pnFieldsCross
    QWidget* Memo;
    QWidget* CaptionBelow;
    // A flat list with four strings per field: group, name, caption, and the name of the record
    // item holding the value.
    QStringList Fields;

    void SetUp() override
    {
        Panel.setObjectName("panCrossDemand");
        Panel.resize(500, 330);
        Captions = new QWidget(&Panel);
        Captions->setObjectName("pnFieldsCross");
        // The captions' panel starts 22 pixels down, so a caption at y lines up with a value at y
        // + 22 in Panel: the certificate row is at 78 here and at 100 there.
        Captions->setGeometry(0, 22, 150, 600);
        auto label = [](QWidget* parent, const char* name, int y) {
            auto* l = new QLabel(parent);
            l->setObjectName(name);
            l->move(l->x(), y);
            return l;
        };
        label(Captions, "lblFieldCrossCertificate", 78);
        CaptionBelow = label(Captions, "lblFieldCrossLocation", 100);
        label(&Panel, "lblCrossCertificate", 100);
        Memo = label(&Panel, "meCrossLocation", 122);
        // Above the certificate row, so it must not move when fields are inserted.
        label(&Panel, "lblCrossNumLot", 40);
        // Two groups of different size, five fields and three, so that a change of group also
        // changes the height.
        for (int i = 1; i <= 5; ++i)
            Fields << "5" << QString("F%1").arg(i) << QString("Поле %1").arg(i) << QString("R%1").arg(i);
        for (int i = 1; i <= 3; ++i)
            Fields << "6" << QString("G%1").arg(i) << QString("Признак %1").arg(i) << QString("S%1").arg(i);
    }

    // Collects the geometry of the direct children of both panels under "parent/child" names, so
    // that two whole layouts can be compared at once.
    std::map<QString, QRect> Layout() const
    {
        std::map<QString, QRect> m;
        for (QWidget* p : {static_cast<QWidget*>(const_cast<QWidget*>(&Panel)), Captions})
            for (QObject* o : p->children())
                if (auto* w = qobject_cast<QWidget*>(o))
                    m[p->objectName() + "/" + w->objectName()] = w->geometry();
        return m;
    }
    // Looks only at direct children: Captions is itself inside Panel, and a deeper search would
    // not tell which of the two holds the label.
    QLabel* Label(QWidget* parent, const char* name) { return parent->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly); }
};

TEST_F(GroupFieldsTest, FiveFieldsThenThreeOfAnotherGroupAndARepeatChangesNothing)
{
    const TRecordFields five = Record({"STAT_GROUP=5", "R1=Северное", "R2=Заречное", "R3=12", "R4=3", "R5=4.5"});
    ASSERT_TRUE(ShowGroupFields(Fields, five, 3, &Panel, Captions));
    // Five fields of 20 pixels each are added to the height of 330.
    EXPECT_EQ(Panel.height(), 330 + 100);
    ASSERT_NE(Label(&Panel, "lblCrossF1"), nullptr);
    EXPECT_EQ(Label(&Panel, "lblCrossF1")->text(), "Северное");
    // The first field comes one row under the certificate: 78 + 20 in the captions' panel, plus
    // its offset of 22, gives 120.
    EXPECT_EQ(Label(&Panel, "lblCrossF1")->y(), 78 + 20 + 22);
    EXPECT_EQ(Label(&Panel, "lblCrossF1")->x(), 155);
    EXPECT_EQ(Label(&Panel, "lblCrossF5")->y(), 78 + 100 + 22);
    EXPECT_EQ(Label(Captions, "lblFieldCrossF1")->text(), "Поле 1");
    EXPECT_EQ(Label(Captions, "lblFieldCrossF1")->y(), 98);
    EXPECT_EQ(Label(Captions, "lblFieldCrossF1")->width(), 145);
    // What lies below the certificate row moves down by the height of all the fields, here from
    // 122 to 222, in both panels alike.
    EXPECT_EQ(Memo->y(), 122 + 100);
    EXPECT_EQ(CaptionBelow->y(), 100 + 100);
    EXPECT_EQ(Label(&Panel, "lblCrossNumLot")->y(), 40);   // above the certificate row

    const TRecordFields three = Record({"STAT_GROUP=6", "S1=да", "S3=нет"});
    ASSERT_TRUE(ShowGroupFields(Fields, three, 3, &Panel, Captions));
    // Names are built from the field's name, so the labels of the former group must be gone before
    // the new ones are placed.
    EXPECT_EQ(Label(&Panel, "lblCrossF1"), nullptr);
    EXPECT_EQ(Label(Captions, "lblFieldCrossF5"), nullptr);
    // Counted from the original 330 and not from the 430 left by the first call: the earlier shift
    // is undone before the new one is made.
    EXPECT_EQ(Panel.height(), 330 + 60);
    EXPECT_EQ(Memo->y(), 122 + 60);
    EXPECT_EQ(CaptionBelow->y(), 100 + 60);
    EXPECT_EQ(Label(&Panel, "lblCrossG1")->y(), 78 + 20 + 22);
    // A field missing from the record still gets its label and its row, which is why three rows
    // are added for two values.
    EXPECT_EQ(Label(&Panel, "lblCrossG2")->text(), "");   // the record lacks it
    EXPECT_EQ(Label(&Panel, "lblCrossG3")->text(), "нет");

    const auto once = Layout();
    ASSERT_TRUE(ShowGroupFields(Fields, three, 3, &Panel, Captions));
    // Showing the same record again must not add to the shift; otherwise the panel would grow with
    // every refresh.
    EXPECT_EQ(Layout(), once);

    // A record without a group, or of a group without fields: no labels, the base height.
    for (const TRecordFields& r : {Record({"NUM_LOT=5"}), Record({"STAT_GROUP=9"}), Record({"STAT_GROUP="})}) {
        // The extra field belongs to group "0". A missing or empty STAT_GROUP must not be taken
        // for that group, so its label may not appear.
        ASSERT_TRUE(ShowGroupFields(Fields + QStringList{"0", "Z", "Ноль", "Z0"}, r, 3, &Panel, Captions));
        EXPECT_EQ(Panel.height(), 330);
        EXPECT_EQ(Memo->y(), 122);
        EXPECT_EQ(Label(&Panel, "lblCrossZ"), nullptr);
        // Run-time labels carry a negative tag, so finding none shows that every label of the
        // former group was removed from both panels.
        for (QObject* o : Panel.children() + Captions->children())
            EXPECT_GE(ControlTag(o), 0) << o->objectName().toStdString();
    }
}

TEST_F(GroupFieldsTest, TheNewEditionOfTheCompareFrameHasNoCaptions)
{
    QWidget frame;
    auto* client = new QWidget(&frame);
    client->setObjectName("pnClient");
    auto* fieldsColumn = new QWidget(client);
    fieldsColumn->setObjectName("pnFieldsCompare");
    auto* caption = new QLabel(fieldsColumn);
    caption->setObjectName("lblFieldCertificate");
    caption->move(0, 60);
    auto* newEdition = new QWidget(client);
    newEdition->setObjectName("pnNewDemand");
    newEdition->resize(300, 375);
    auto* ref = new QLabel(newEdition);
    ref->setObjectName("lblInfoNewCertificate");
    ref->move(5, 60);

    // Mode 8 with no captions' panel: only values are created, and their place is taken from
    // lblInfoNewCertificate.
    ASSERT_TRUE(ShowGroupFields(Fields, Record({"STAT_GROUP=6", "S1=да"}), 8, newEdition, nullptr));
    // The surrounding pnClient is resized too: 375 of the edition's panel plus three rows of 20,
    // though only S1 is in the record.
    EXPECT_EQ(client->height(), 375 + 60);
    QLabel* value = newEdition->findChild<QLabel*>("lblInfoNewG1");
    ASSERT_NE(value, nullptr);
    // One row under the reference label at y = 60, and at the same x.
    EXPECT_EQ(value->y(), 80);
    EXPECT_EQ(value->x(), 5);
    EXPECT_TRUE(fieldsColumn->findChildren<QLabel*>().size() == 1);   // only the reference

    // Both calls refuse by returning false: mode 9 here, then mode 3 without a captions' panel, on
    // a panel that does not hold that mode's certificate label either.
    EXPECT_FALSE(ShowGroupFields(Fields, Record({"STAT_GROUP=6"}), 9, newEdition, nullptr));
    EXPECT_FALSE(ShowGroupFields(Fields, Record({"STAT_GROUP=6"}), 3, newEdition, nullptr));
}

TEST(FieldLabelsTest, RunTimeFieldLabels)
{
    QWidget panel;
    panel.resize(400, 300);
    panel.show();   // resize events reach the anchored label only while shown
    auto* above = new QLabel("above", &panel);
    above->move(10, 10);
    auto* below = new QLabel("below", &panel);
    below->move(10, 120);
    auto* fixedBelow = new QLabel("fixed", &panel);
    fixedBelow->move(10, 150);

    QLabel* caption = CreateFieldLabel(&panel, "lblCapArea", 120, 40, 10, "Площадь");
    // A width of 0 lets the label stretch: it takes 240 of the panel's 400 pixels and 340 once the
    // panel is 500 wide, so its distance to the right edge stays the same.
    QLabel* value = CreateFieldLabel(&panel, "lblValArea", 0, 60, 140, "");
    // The tag -1 marks a label as made at run time; RemoveFieldLabels below frees labels with this
    // mark and leaves the one tagged -2.
    EXPECT_EQ(ControlTag(caption), -1);
    EXPECT_EQ(caption->width(), 120);
    EXPECT_TRUE(caption->alignment() & Qt::AlignRight);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(value->width(), 240);
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(0x36, 0x36, 0x36));
    panel.resize(500, 300);   // anchored right
    EXPECT_EQ(value->width(), 340);

    QStringList fields;
    // The field's name "Area" leads to the label lblValArea, and FIELD_RESPONSE names the record
    // item whose text goes into it. The group, 4, is the same in the definition and the record.
    AppendCuttingFields(fields, QStringList{"STAT_GROUP=4", "FIELD_NAME=Area", "FIELD_CAPTION=Площадь", "FIELD_RESPONSE=AREA"}.join(US) + u'#');
    FillCuttingDetailLabels(&panel, fields, Record({"STAT_GROUP=4", "AREA=12.5 га"}));
    EXPECT_EQ(value->text(), "12.5 га");
    EXPECT_EQ(above->text(), "above");

    // Two run-time labels freed: what lies below the first moves up by 2 × 20; a control
    // with a negative tag stays.
    SetControlTag(fixedBelow, -2);
    RemoveFieldLabels(&panel, 20);
    // The two labels are deleted at once, not later from the event loop, so caption and value must
    // not be used from here on.
    EXPECT_EQ(panel.findChildren<QLabel*>().size(), 3);
    EXPECT_EQ(above->y(), 10);
    // Two freed rows of 20 pixels: 120 - 40 = 80.
    EXPECT_EQ(below->y(), 80);
    EXPECT_EQ(fixedBelow->y(), 150);
}

} // namespace
