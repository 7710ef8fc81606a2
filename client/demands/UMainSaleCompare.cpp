// The comparison panel of the sale-demand tab: its button and the hand-over of the selected
// demand's record to the compare frame.
#include "client/demands/UMainSaleDemands.h"

#include "client/common/SessionContext.h"
#include "client/demands/UCompareDemands.h"
#include "client/common/AreaHost.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMainReferences.h"
#include "platform/PanelButton.h"

#include <QHBoxLayout>

// Runs from the constructor after BuildControls, which makes pnSidePanels, its layout and the
// button connected here. The holder starts without a frame; the fill link can be set at once
// because FillComparePanel does nothing until FCompareDemands exists.
void TSaleDemandsArea::BuildComparePanel()
{
    QWidget* panel = new QWidget(pnSidePanels);
    panel->setObjectName(QStringLiteral("sbPanCompareDemands"));
    SidePanelsLayout->addWidget(panel);
    SidePanels.Register(panel, [this] { btnCompareDemandsClick(); });
    Detail.sbPanCompareDemands = panel;
    Detail.FillComparePanel = [this](const TRecordFields& record, const QString& response, int ARow) {
        FillComparePanel(record, response, ARow);
    };
    connect(btnCompareDemands, &TPanelButton::clicked, this, &TSaleDemandsArea::btnCompareDemandsClick);
}

void TSaleDemandsArea::btnCompareDemandsClick()
{
    FSession.EditDemandChanged = false;
    FSession.BuyDemandChanged = false;
    btnInfoDemand->SetCaption(QStringLiteral("О заявке"));
    if (!SidePanels.IsOpen(Detail.sbPanCompareDemands)) {
        SidePanels.Open(Detail.sbPanCompareDemands, ListWidthPercent(75));
        btnCompareDemands->SetCaption(QStringLiteral("Сравнить / Скрыть"));
        // The panel must be open before the selection runs, since LoadSelectedDemand looks for the
        // open one; the flag makes a demand that is already selected, say 17, load again instead
        // of being passed over.
        FDemandDrawing = true;
        sgSaleDemandsSelectCell(TSender::Form, sgSaleDemands->Col(), sgSaleDemands->Row());
    } else {
        btnCompareDemands->SetCaption(QStringLiteral("Сравнить"));
        SidePanels.CloseAll();
    }
}

// Goes through the button's toggle, so it closes the panel when the panel is still open at this
// point.
void TSaleDemandsArea::CompareDemandsClosed()
{
    btnCompareDemandsClick();
}

void TSaleDemandsArea::FillComparePanel(const TRecordFields& record, const QString& response, int ARow)
{
    if (!FCompareDemands)
        return;
    const TSaleDemandRow& mark = SaleDemandRows[ARow];
    TFCompareDemands& frame = *FCompareDemands;
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, record, 7, frame.pnOldDemand, frame.pnFieldsCompare);
    ShowGroupFields(FHost.ReferenceLists().FCuttingFields, record, 8, frame.pnNewDemand, nullptr);
    frame.FrameResize();
    // The row's flags and the ids are set before CompareDemands, whose argument carries the
    // service's answer and nothing about the row or the session.
    frame.FIsCorrected = mark.bPrCorrect;
    frame.FShowMinPrice = ::ShowsMinPrice(mark, FSession.UserRole);
    frame.FDemandID = SelectedDemandId;
    frame.FSessionID = FSession.SessionId;
    frame.CompareDemands(response);
}
