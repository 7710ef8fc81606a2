// The window on the screens traders use: at 1280×800 the whole window, staff panel included,
// fits for every role, on every tab and with every side panel of the sale tab open; no caption
// of a detail panel is cut.
#include "MainWindowFixture.h"

#include "client/common/UMainReferences.h"
#include "client/demands/UMainCorrection.h"
#include "client/demands/UMainOwnDemands.h"
#include "client/demands/UMainSaleDemands.h"
#include "client/common/UMisc.h"
#include "platform/ButtonEdit.h"
#include "platform/PanelButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <functional>

namespace {

// Brings the main window to its state after the start-up for one role and period type, sizes it to
// 1280 by 800 and measures what comes out. Prepare builds the window, Fits returns an empty string
// or the offending sizes, and CutCaptions lists the labels too narrow for their text, so a failed
// check prints its own reason. Layout work is done by posted events, so the tests run the event
// loop before they measure. KRoles drives the two sweeping tests, while the period-3 tests pass a
// row of their own.
struct TRole {
    int Role;
    const char* Login;
    int PeriodType;
};

class LayoutTest : public MainWindowFixture {
protected:
    void Prepare(const TRole& r)
    {
        Section->SetLoginOf([login = QString::fromLatin1(r.Login)](const QString&) { return login; });
        NewMain(r.Role);
        ResetMiscListsForTest();
        ASSERT_TRUE(Main->References->GetCurrencyList());
        ASSERT_TRUE(Main->InitializeComponents());
        Main->References->GetBuyerClients();
        Main->CreateFrames();
        Main->Session.CurPeriodType = r.PeriodType;
        Main->Session.CurPeriodState = 3;
        Main->Session.StartupStep = 4;
        Main->SetViewByRolePeriod(r.Role, r.PeriodType, true);
        Main->resize(1280, 800);
        Main->show();
        QApplication::processEvents();
    }
    // Prepare fills the reference lists without SignInAs, so SignedIn stays false and the base
    // TearDown leaves them filled. They are emptied here, after the window is gone, or the next
    // test would start with this one's data.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ResetMiscListsForTest();
    }
    QString Fits() const
    {
        // Takes the larger value for each dimension: a hint of 1200x820 with a set minimum of
        // 1250x700 gives 1250x820, which is too tall. The real size is checked as well, since a
        // window can be larger than it was asked to be.
        const QSize min = Main->minimumSizeHint().expandedTo(Main->minimumSize());
        if (min.width() <= 1280 && min.height() <= 800 && Main->width() <= 1280 && Main->height() <= 800)
            return {};
        return QStringLiteral("min %1x%2, size %3x%4")
            .arg(min.width())
            .arg(min.height())
            .arg(Main->width())
            .arg(Main->height());
    }

    // The captions of the detail panels that the window shows now and that are narrower than
    // their text.
    QStringList CutCaptions() const
    {
        QStringList cut;
        for (QLabel* l : Main->findChildren<QLabel*>()) {
            // isVisible is true only when every parent is shown too, so labels on closed panels
            // and on other tabs drop out here.
            if (!l->objectName().startsWith("lblField") || !l->isVisible() || l->text().isEmpty())
                continue;
            int need = l->sizeHint().width();
            // A wrapping label can break between words, so it needs only the width of its widest
            // word: words of 40 and 70 pixels need 70. One word wider than the label would still
            // be cut.
            if (l->wordWrap()) {
                need = 0;
                for (const QString& word : l->text().split(' '))
                    need = std::max(need, l->fontMetrics().horizontalAdvance(word));
            }
            if (need > l->width())
                cut << QStringLiteral("%1 \"%2\" %3<%4").arg(l->objectName(), l->text()).arg(l->width()).arg(need);
        }
        return cut;
    }
};

} // namespace

const TRole KRoles[] = {{3, "broker", 2}, {4, "operator", 4}, {5, "trader5", 2}, {6, "trader6", 1}, {5, "trader5", 3},
                        {10, "trader10", 2}};

TEST_F(LayoutTest, TheWindowFitsOnEveryTabForEveryRole)
{
    for (const TRole& r : KRoles) {
        SCOPED_TRACE(testing::Message() << "role " << r.Role << " period type " << r.PeriodType);
        Prepare(r);
        for (int tab = 0; tab < Main->pageControl->count(); ++tab) {
            // Tab indexes count the hidden tabs too, so those the role does not get are passed
            // over.
            if (!Main->pageControl->isTabVisible(tab))
                continue;
            Main->pageControl->setCurrentIndex(tab);
            QApplication::processEvents();
            EXPECT_TRUE(Fits().isEmpty()) << "tab " << tab << ": " << Fits().toStdString();
        }
    }
}

// Every side panel of the sale tab opened in turn for the lot of the first row, the period-3
// tab with its counter pane, the deal's detail: the window keeps fitting and no caption is cut.
TEST_F(LayoutTest, EverySidePanelKeepsTheWindowOnTheScreenWithItsCaptionsWhole)
{
    // With the variable unset or empty no picture is written, and the checks run the same either
    // way.
    const QString shots = qEnvironmentVariable("VG_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    auto shot = [&](const QString& name) {
        if (!shots.isEmpty())
            Main->grab().save(QDir(shots).filePath(name + ".png"));
    };
    for (const TRole& r : KRoles) {
        SCOPED_TRACE(testing::Message() << "role " << r.Role << " period type " << r.PeriodType);
        Prepare(r);
        // Taken anew in each round, because Prepare destroys the previous window and a reference
        // kept from it would dangle.
        TSaleDemandsArea& sale = *Main->SaleDemands;
        Main->pageControl->setCurrentIndex(0);
        sale.GetSaleDemands(true);
        sale.sgSaleDemands->SetRow(2);   // lot 106: group fields
        QApplication::processEvents();
        for (TPanelButton* b : {sale.btnInfoDemand, sale.btnCrossDemand, sale.btnCompareDemands, sale.btnEditDemand,
                                sale.btnAddDemand, sale.btnAddAlterDemand, sale.btnClientsList}) {
            // Which buttons are shown and enabled varies with the role and the period type; one
            // the user could not press is not tried.
            if (b->isHidden() || !b->isEnabled())
                continue;
            emit b->clicked();
            // One round may not be enough, since a layout pass can post further layout requests.
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            const QString name = QStringLiteral("role%1-type%2-%3").arg(r.Role).arg(r.PeriodType).arg(b->objectName());
            shot(name);
            EXPECT_TRUE(Fits().isEmpty()) << name.toStdString() << ": " << Fits().toStdString();
            EXPECT_TRUE(CutCaptions().isEmpty()) << name.toStdString() << ": " << CutCaptions().join(", ").toStdString();
            // Closed before the next button, so that each panel is measured on its own. A button
            // that opens no panel leaves nothing to close.
            if (sale.SidePanels.OpenPanel())
                sale.SidePanels.CloseAll();
        }
    }
}

TEST_F(LayoutTest, ThePeriod3InformationScrollsWhenTallerThanItsPane)
{
    Prepare({5, "trader6", 3});
    Main->pageControl->setCurrentIndex(1);
    Main->OwnDemands->GetSelfDemandsList(true);
    Main->OwnDemands->sgSelfDemands->SetRow(2);   // lot 106 has group fields
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    auto* scroll = Main->findChild<QScrollArea*>("sbSelf3Info");
    ASSERT_NE(scroll, nullptr);
    const int content = Main->OwnDemands->panSelf3Demand->height();
    // If the content fitted its pane, the checks below would prove nothing about scrolling, so the
    // test stops here.
    ASSERT_GT(content, scroll->viewport()->height());   // the group fields made it taller
    EXPECT_GE(scroll->widget()->height(), content);
    // The range must cover just the hidden part: a widget of 700 pixels in a viewport of 500 gives
    // a maximum of 200, and the last field can be reached.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), scroll->widget()->height() - scroll->viewport()->height());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
}

// The period-3 correction beside the counter pane: its fields and the delivery term's boxes
// end inside the panel.
TEST_F(LayoutTest, Period3CorrectionFieldsStayInsideThePanel)
{
    Prepare({5, "trader6", 3});
    Main->pageControl->setCurrentIndex(1);
    Main->OwnDemands->GetSelfDemandsList(true);
    Main->OwnDemands->sgSelfDemands->SetRow(2);
    Main->OwnDemands->btnCross3InfoDemandClick();
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    TCorrectionPanel& c = *Main->Correction;
    QWidget* panel = c.panPer3Demand;
    ASSERT_GT(panel->width(), 300);
    for (QWidget* w : std::initializer_list<QWidget*>{c.cbPer3ClientCode, c.cbPer3Branch, c.cbPer3Finance,
                                                      c.cbPer3DelivPeriod, c.cbPer3DelivPeriodMethod,
                                                      c.dtpPer3DelivPeriodDateFrom, c.dtpPer3DelivPeriodDateTo,
                                                      c.bePer3PayCondition, c.mePer3AddInfo}) {
        if (w->isHidden())
            continue;
        // x plus width is the first pixel past the field. In a panel 500 wide it may be at most
        // 481: the margin of 20 with one pixel of tolerance.
        EXPECT_LE(w->x() + w->width(), panel->width() - 20 + 1) << w->objectName().toStdString();
    }
    // The wide fields reach to 20 pixels from the edge.
    EXPECT_EQ(c.bePer3PayCondition->x() + c.bePer3PayCondition->width(), panel->width() - 20);
    EXPECT_TRUE(CutCaptions().isEmpty()) << CutCaptions().join(", ").toStdString();
}
