// The comparison panel of the sale-demand tab: its button and the hand-over of the selected
// demand's record to the compare frame.
#include "client/UMainSaleDemands.h"

#include "client/ENGL_SERVIntf.h"
#include "client/SessionContext.h"
#include "client/UCompareDemands.h"
#include "client/UMain.h"
#include "client/UMainGoods.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"

#include <QHBoxLayout>

// Needs pnSidePanels, SidePanelsLayout and btnCompareDemands to exist already. The button and the
// callback registered with SidePanels run the same toggle.
void TSaleDemandsArea::BuildComparePanel()
{
    sbPanCompareDemands = new QWidget(pnSidePanels);
    sbPanCompareDemands->setObjectName(QStringLiteral("sbPanCompareDemands"));
    SidePanelsLayout->addWidget(sbPanCompareDemands);
    SidePanels.Register(sbPanCompareDemands, [this] { btnCompareDemandsClick(); });
    connect(btnCompareDemands, &TPanelButton::clicked, this, &TSaleDemandsArea::btnCompareDemandsClick);
}

void TSaleDemandsArea::btnCompareDemandsClick()
{
    FSession.EditDemandChanged = false;
    FSession.BuyDemandChanged = false;
    btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
    if (!SidePanels.IsOpen(sbPanCompareDemands)) {
        // A navigation width of 1000 gives 750. The multiplication comes first because 75 / 100 in
        // integers would be 0.
        SidePanels.Open(sbPanCompareDemands, pnDemandNavigation->width() * 75 / 100);
        btnCompareDemands->SetCaption(QStringLiteral("Сравнить / Скрыть"));
        FDemandDrawing = true;
        // Selects the current row again, so the demand already chosen goes through the normal
        // selection path now that the panel is open.
        sgSaleDemandsSelectCell(TSender::Form, 1, sgSaleDemands->Row());
    } else {
        btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
        SidePanels.CloseAll();
    }
}

void TSaleDemandsArea::CompareDemandsClosed()
{
    // The click handler is a toggle, so this closes the panel only if it is open; called while
    // closed, it would open it.
    btnCompareDemandsClick();
}

void TSaleDemandsArea::LoadCompareDemands(const TSaleDemandRow& row)
{
    if (!FCompareDemands)
        return;
    // Row and id are copied before the service call, so the lines after it describe one demand
    // even if the list or selection moves meanwhile.
    const TSaleDemandRow mark = row;
    const int demandId = SelectedDemandId;
    const TPollHold hold(FSession);
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), FSession.SectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), FSession.SessionId)
                                .AddInt(QStringLiteral("ID_DEMAND"), demandId)
                                .Text(RequestEndOf(u"GetRootDemandInfo"));
    QString response;
    TFMain::TCallOutcome outcome;
    if (!FMain.CallService(
            [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
                return s.GetRootDemandInfo(request, response, errMsg, errCode);
            },
            TFMain::TOnException::Show, &outcome)) {
        // Only a refusal is reported here, as the call was told to show exceptions itself. Either
        // way the frame keeps its former contents.
        if (outcome.Refused)
            ShowMessage(outcome.ErrMsg, QStringLiteral("Varnelgrove"));
        return;
    }
    const TRecordFields record = TResponseText::ReadSingle(response);
    FMain.FGoodCuttingDetail = RootGoods::GoodCuttingDetail(record);

    TFCompareDemands& frame = *FCompareDemands;
    ShowGroupFields(FMain.FCuttingFields, record, 7, frame.pnOldDemand, frame.pnFieldsCompare);
    ShowGroupFields(FMain.FCuttingFields, record, 8, frame.pnNewDemand, nullptr);
    frame.FIsCorrected = mark.bPrCorrect;
    // True for an own demand or for roles 3 and 4; role 2 viewing someone else's demand gets
    // false. These fields are set before CompareDemands runs.
    frame.FShowMinPrice = mark.bSelfDemand || FSession.UserRole == 3 || FSession.UserRole == 4;
    frame.FDemandID = demandId;
    frame.FSessionID = FSession.SessionId;
    frame.CompareDemands(response);
}
