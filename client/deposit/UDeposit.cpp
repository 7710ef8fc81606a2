/*
 * Shows firms and clients with their deposit amounts page by page, and switches deposit control on
 * or off for the whole session or for one row. The poll enters through GetFirmsDeposit, which
 * stores the control flag and calls LoadList; the filter buttons and the page size lead there too.
 * LoadList asks the service for one page, refills FFirmsDepositInfo and copies it into the grid,
 * so that grid row r belongs to record r - 1. FFilling mutes the select event during a refill, and
 * UpdateButtons sets the two switch buttons from the flag and the selected record. Both switches
 * go through RunSwitch, which reloads the page.
 */
#include "client/deposit/UDeposit.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/PagingControls.h"
#include "client/common/ExceptionText.h"
#include "client/common/UMainWidgets.h"
#include "client/common/ListControls.h"
#include "client/common/UMisc.h"
#include "client/common/ViewByRolePeriod.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"
#include "platform/VersionInfo.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString KQuestionCaption = QStringLiteral("Задаток");

using MainWidgets::NewGreyButton;

} // namespace

// ---------------------------------------------------------------- the frame

TFDeposit::TFDeposit(QWidget* owner, int sessionID, TServiceGetter tradeIntf,
                     TCBSendCurrentStateProcedure cbSendCurrentStateProcedure)
    : QWidget(owner),
      FSessionID(sessionID),
      FTradeIntf(std::move(tradeIntf)),
      FFormCaption(TVersionInfo::ProgramName()),
      FCBSendCurrentStateProcedure(std::move(cbSendCurrentStateProcedure))
{
    setObjectName(QStringLiteral("FDeposit"));

    sgFirms = new TStringGrid(this);
    sgFirms->setObjectName(QStringLiteral("sgFirms"));
    sgFirms->SetColCount(8);
    sgFirms->SetRowCount(2);
    sgFirms->SetFixedRows(1);
    sgFirms->SetRowSelect(true);
    sgFirms->SetColor(0xD4D4D4);
    sgFirms->SetFixedColor(0x696969);
    sgFirms->SetFontColor(0x363636);
    const QStringList titles = {
        QStringLiteral(R"(№ п\п)"),           QStringLiteral("Участник"),
        QStringLiteral("Клиент"),            QStringLiteral("Свободный задаток"),
        QStringLiteral("Текущий свободный задаток"), QStringLiteral("Текущий заблокированный задаток"),
        QStringLiteral("Валюта"),            QStringLiteral("Контроль задатка"),
    };
    for (int c = 0; c < titles.size(); ++c) {
        sgFirms->SetCells(c, 0, titles.at(c));
        const bool wrappedTitle = c == 3 || c == 4 || c == 5 || c == 7;
        const int title = Qt::AlignCenter | (wrappedTitle ? Qt::TextWordWrap : Qt::TextSingleLine);
        const int data = (c == 1 || c == 2 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop | Qt::TextWordWrap;
        sgFirms->SetColTextFlags(c, title, data);
    }

    // The filter row follows the columns (sgFirmsResize places it).
    pnFilter = new QFrame(this);
    pnFilter->setObjectName(QStringLiteral("pnFilter"));
    pnFilter->setFixedHeight(30);
    FFilterRow = ListControls::NewFilterRow(
        {"lblSearch", "edFirmName", "edClientName", "btnFirmsSetFilter", "btnFirmsClearFilter"}, pnFilter);
    lblSearch = FFilterRow.Search;
    edFirmName = FFilterRow.First;
    edClientName = FFilterRow.Second;
    btnFirmsSetFilter = FFilterRow.Set;
    btnFirmsClearFilter = FFilterRow.Clear;

    // Paging and the actions.
    auto* bottom = new QFrame(this);
    const ListControls::TPagingStrip strip = ListControls::NewPagingStrip(
        {nullptr, "btnPreviousPage", "rpPanCurFirm", "btnNextPage", nullptr, "rpPanNumFirm", nullptr, "cbFirmsCount"},
        QStringLiteral("Клиенты"), QStringLiteral("Всего клиентов"), bottom);
    lblClients = strip.Caption;
    btnPreviousPage = strip.Previous;
    // The frame opens on the first page, with nothing to go back to. The 1-30 below matches the
    // initial FRecordNumber of 1 and FPageCount of 30.
    btnPreviousPage->hide();
    rpPanCurFirm = strip.Current;
    rpPanCurFirm->setText(QStringLiteral("1-30"));
    btnNextPage = strip.Next;
    lblAllClients = strip.TotalCaption;
    rpPanNumFirm = strip.Total;
    lblShowBy = strip.ShowBy;
    cbFirmsCount = strip.Count;
    cbFirmsCount->addItems({QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60")});
    cbFirmsCount->setCurrentIndex(0);
    pnDepositActions = new QFrame(bottom);
    pnDepositActions->setObjectName(QStringLiteral("pnDepositActions"));
    btnCurFirm = NewGreyButton("btnCurFirm", QStringLiteral("Включить контроль"), pnDepositActions);
    btnCurFirm->setFixedWidth(220);
    btnCurFirm->setEnabled(false);
    btnAllFirm = NewGreyButton("btnAllFirm", QStringLiteral("Включить контроль всем"), pnDepositActions);
    btnAllFirm->setFixedWidth(220);
    btnAllFirm->setEnabled(false);
    auto* actions = new QHBoxLayout(pnDepositActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addWidget(btnCurFirm);
    actions->addWidget(btnAllFirm);

    ListControls::PlacePagingStrip(strip, false, pnDepositActions, bottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(pnFilter);
    layout->addWidget(sgFirms, 1);
    layout->addWidget(bottom);

    connect(btnAllFirm, &TPanelButton::clicked, this, &TFDeposit::btnAllFirmClick);
    connect(btnCurFirm, &TPanelButton::clicked, this, &TFDeposit::btnCurFirmClick);
    connect(btnFirmsSetFilter, &TPanelButton::clicked, this, &TFDeposit::btnFirmsSetFilterClick);
    connect(btnFirmsClearFilter, &TPanelButton::clicked, this, &TFDeposit::btnFirmsClearFilterClick);
    connect(btnNextPage, &TPanelButton::clicked, this, &TFDeposit::btnNextPageClick);
    connect(btnPreviousPage, &TPanelButton::clicked, this, &TFDeposit::btnPreviousPageClick);
    // activated comes from the user's choice alone, so a setCurrentIndex call in code loads
    // nothing.
    connect(cbFirmsCount, &QComboBox::activated, this, &TFDeposit::cbFirmsCountChange);
    // The callbacks are set after all controls exist, because sgFirmsResize moves the filter
    // controls as well as the columns. The direct call below gives the first layout.
    sgFirms->OnSelectCell = [this](int c, int r, bool& can, TGridSelectOrigin) { sgFirmsSelectCell(c, r, can); };
    sgFirms->OnDrawCell = [this](TGridCanvas& cv, int c, int r, const QRect& rect, TGridDrawState st) {
        sgFirmsDrawCell(cv, c, r, rect, st);
    };
    sgFirms->OnResize = [this] { sgFirmsResize(); };
    sgFirmsResize();
}

TFDeposit::~TFDeposit()
{
    // The grid's callbacks must not reach a half-destroyed frame.
    sgFirms->OnSelectCell = nullptr;
    sgFirms->OnResize = nullptr;
    sgFirms->OnDrawCell = nullptr;
}

void TFDeposit::ShowExceptionText(const QString& text)
{
    ::ShowExceptionText(OnShowException, text, this);
}

int TFDeposit::ShownPageSize() const
{
    // The combo's text is the page size to ask for; FPageCount steps in when that text is not a
    // number.
    return StrToIntDef(cbFirmsCount->currentText(), FPageCount);
}

// ---------------------------------------------------------------- the list

void TFDeposit::GetFirmsDeposit(int AIsNeedControlDeposit)
{
    // The flag goes in first because LoadList uses it for the control column. UpdateButtons
    // follows the load because LoadList leaves the buttons alone when the call throws or is
    // refused.
    FIsNeedControlDeposit = AIsNeedControlDeposit;
    LoadList();
    UpdateButtons(sgFirms->Row());
}

void TFDeposit::ApplyView(const TViewState& view)
{
    pnDepositActions->setVisible(view.pnDepositActionsVisible);
    // UpdateButtons does nothing while the panel is hidden, so the buttons may be out of date when
    // it appears; it has to run after setVisible.
    UpdateButtons(sgFirms->Row());
}

// Empties the page after a refused request: total 0, no records and one blank data row under the
// titles. UpdateButtons then finds no record for row 1 and disables the single switch.
void TFDeposit::ClearList()
{
    FPaging.SetTotal(0);
    rpPanNumFirm->setText(FPaging.Total());
    FFirmsDepositInfo.clear();
    FFilling = true;
    sgFirms->SetRowCount(2);
    sgFirms->ClearRow(1);
    FFilling = false;
}

// Loads the page that starts at FRecordNumber. An exception is shown and the old page stays; a
// refusal goes to the status line and clears the page; success replaces it. The filter texts are
// read from the edits on each load, so a poll uses what stands there at that moment.
void TFDeposit::LoadList()
{
    QString response, errMsg;
    int allCount = 0, findCount = 0, errCode = 0;
    bool ok = false;
    try {
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SESSION"), FSessionID)
                                    .Add(QStringLiteral("FIRM_NAME_SH"), edFirmName->text())
                                    .Add(QStringLiteral("CLIENT_NAME_SH"), edClientName->text())
                                    .AddInt(QStringLiteral("CUR_RECORD"), FRecordNumber)
                                    .AddInt(QStringLiteral("COUNT_RECORDS"), ShownPageSize())
                                    .Text();
        ok = FTradeIntf().GetFirmDepositInfo(request, response, allCount, findCount, errMsg, errCode);
    } catch (const std::exception& e) {
        ShowExceptionText(ExceptionText(e));
        return;
    }
    if (!ok) {
        if (FCBSendCurrentStateProcedure)
            FCBSendCurrentStateProcedure(errMsg);
        ClearList();
        return;
    }

    // The row selected now is selected again after the reload.
    const int current = sgFirms->Row() - 1;
    // This has to come before the list is cleared. When the current row has no record, as after
    // ClearList, the ids kept from an earlier load still apply.
    if (current >= 0 && current < FFirmsDepositInfo.size()) {
        FFirmID = FFirmsDepositInfo.at(current).FirmID;
        FClientID = FFirmsDepositInfo.at(current).ClientID;
    }

    // A count from the service never reaches past the records it sent.
    const TResponseText records(response);
    const int count = Paging::BoundedFindCount(findCount, records.Count());
    FFirmsDepositInfo.clear();
    for (int i = 0; i < count; ++i) {
        const TRecordFields& r = records[i];
        TFirmDeposit d;
        d.FirmID = r.Field(u"ID_FIRM");
        d.FirmName = r.Field(u"FIRM_NAME_SH");
        d.ClientID = r.Field(u"ID_CLIENT");
        d.ClientName = r.Field(u"CLIENT_NAME_SH");
        d.Currency = r.Field(u"NAME_CODE_VAL");
        d.FullDeposit = r.Field(u"FULL_DEPOSIT");
        d.FreeDeposit = r.Field(u"FREE_DEPOSIT");
        d.LockDeposit = r.Field(u"LOCK_DEPOSIT");
        d.State = r.IntField(u"IS_EXCLUDED_FROM_DEPOSIT_CTRL", 0) == 1 ? 1 : 0;
        FFirmsDepositInfo.append(d);
    }
    // allCount is the total for the pager and the label; findCount only bounds the records of this
    // page.
    FPaging.SetTotal(allCount);
    rpPanNumFirm->setText(FPaging.Total());

    int selected = -1;
    // The refill may raise select events while the grid is half written. FFilling makes
    // sgFirmsSelectCell ignore them, and the call at the end catches up once.
    FFilling = true;
    sgFirms->BeginUpdate();
    sgFirms->SetRowCount(Paging::PageRowCount(count));
    if (count == 0)
        sgFirms->ClearRow(1);
    for (int i = 0; i < count; ++i) {
        const TFirmDeposit& d = FFirmsDepositInfo.at(i);
        const int row = i + 1;
        // Numbers run on across pages: with FRecordNumber 31 the first row shows 31 and the second
        // 32.
        sgFirms->SetCells(0, row, QString::number(FRecordNumber + i));
        sgFirms->SetCells(1, row, d.FirmName);
        sgFirms->SetCells(2, row, d.ClientName);
        sgFirms->SetCells(3, row, d.FullDeposit);
        sgFirms->SetCells(4, row, d.FreeDeposit);
        sgFirms->SetCells(5, row, d.LockDeposit);
        sgFirms->SetCells(6, row, d.Currency);
        // A plus means the session is under control and this pair is not excluded: flag 1 with
        // State 0 gives a plus, flag 1 with State 1 or flag 0 gives a minus.
        sgFirms->SetCells(7, row, FIsNeedControlDeposit != 0 && d.State != 1 ? QStringLiteral("+")
                                                                             : QStringLiteral("-"));
        if (selected < 0 && d.FirmID == FFirmID && d.ClientID == FClientID)
            selected = row;
    }
    sgFirms->EndUpdate();
    if (selected > 0)
        sgFirms->SetRow(selected);
    FFilling = false;
    if (sgFirms->Row() > 0) {
        bool can = true;
        sgFirmsSelectCell(0, sgFirms->Row(), can);
    }
}

void TFDeposit::sgFirmsSelectCell(int ACol, int ARow, bool& CanSelect)
{
    Q_UNUSED(ACol);
    Q_UNUSED(CanSelect);
    if (FFilling)
        return;
    UpdateButtons(ARow);
}

// The captions name what a click will do, not the present state, and the click handlers pass them
// to RunSwitch as the question. The single switch is offered only while the session is under
// control.
void TFDeposit::UpdateButtons(int row)
{
    // isHidden speaks of the panel itself. isVisible would also be false while the whole tab is
    // off screen, and the buttons would miss the poll's updates.
    if (pnDepositActions->isHidden())
        return;
    const int index = row - 1;
    const bool hasRecord = index >= 0 && index < FFirmsDepositInfo.size();
    if (FIsNeedControlDeposit != 0) {
        btnAllFirm->setEnabled(true);
        btnAllFirm->SetCaption(QStringLiteral("Отключить контроль всем"));
        if (!hasRecord) {
            btnCurFirm->setEnabled(false);
        } else {
            btnCurFirm->setEnabled(true);
            btnCurFirm->SetCaption(FFirmsDepositInfo.at(index).State == 1 ? QStringLiteral("Включить контроль")
                                                                          : QStringLiteral("Отключить контроль"));
        }
    } else {
        btnCurFirm->setEnabled(false);
        btnAllFirm->setEnabled(true);
        btnAllFirm->SetCaption(QStringLiteral("Включить контроль всем"));
    }
}

// ---------------------------------------------------------------- the switches

void TFDeposit::RunSwitch(const QString& question, const TSwitchCall& call, const std::function<void()>& onDone)
{
    const ListControls::TSwitchHost host{
        this,
        KQuestionCaption,
        FFormCaption,
        FTradeIntf,
        [this](const QString& text) {
            if (FCBSendCurrentStateProcedure)
                FCBSendCurrentStateProcedure(text);
        },
        [this](const QString& text) { ShowExceptionText(text); },
    };
    // onDone runs before LoadList, so the new flag from btnAllFirmClick is in place when the
    // control column is written. The reload follows a failed call too.
    const bool asked = ListControls::RunSwitch(host, question, call, [&](bool ok, int errCode) {
        if (ok && errCode == 0 && onDone)
            onDone();
        LoadList();
    });
    // A reload that failed has not touched the buttons, so they are set again here.
    if (asked)
        UpdateButtons(sgFirms->Row());
}

void TFDeposit::btnAllFirmClick()
{
    // What the caption asks is decided now: the poll may change the flag while the box is open.
    const int sign = FIsNeedControlDeposit != 0 ? 0 : 1;
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SESSION"), FSessionID)
                                .AddInt(QStringLiteral("NCD_SIGN"), sign)
                                .Text();
    // The lambdas refer to request and sign on this stack frame, so they must not be kept after
    // RunSwitch returns. The flag changes only on success: from 0, sign is 1 and
    // FIsNeedControlDeposit becomes 1.
    RunSwitch(
        btnAllFirm->Caption(),
        [&](IENGL_SERV& s, QString& errMsg, int& errCode) { return s.SetNeedControlDeposit(request, errMsg, errCode); },
        [&] { FIsNeedControlDeposit = sign; });
}

void TFDeposit::btnCurFirmClick()
{
    // The row is taken now, before the box: a reload while it is open may move the rows.
    const int index = sgFirms->Row() - 1;
    if (index < 0 || index >= FFirmsDepositInfo.size())
        return;
    // subject refers into the list, which a reload clears. Its ids go into request before the box
    // opens, and it is not read afterwards.
    const TFirmDeposit& subject = FFirmsDepositInfo.at(index);
    // The sign is the opposite of the present state: State 1 sends 0 and ends the exclusion, State
    // 0 sends 1 and excludes the pair.
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SESSION"), FSessionID)
                                .Add(QStringLiteral("ID_FIRM"), subject.FirmID)
                                .Add(QStringLiteral("ID_CLIENT"), subject.ClientID)
                                .AddInt(QStringLiteral("EXCLUDED_FDC_SIGN"), subject.State != 0 ? 0 : 1)
                                .Text();
    // No onDone is needed: the row's new state comes with the reload, whereas the session flag is
    // not among the fields LoadList reads.
    RunSwitch(btnCurFirm->Caption(), [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.SetExcludedFDC(request, errMsg, errCode);
    });
}

// ---------------------------------------------------------------- paging and filter

void TFDeposit::ApplyPaging()
{
    ShowPaging(FPaging, {rpPanCurFirm, nullptr, btnPreviousPage, btnNextPage});
}

void TFDeposit::FirstPage()
{
    FPaging.FirstPage();
    ApplyPaging();
}

void TFDeposit::btnNextPageClick()
{
    FPageTurns.Next();
}

void TFDeposit::btnPreviousPageClick()
{
    FPageTurns.Previous();
}

void TFDeposit::cbFirmsCountChange()
{
    // The pager learns the new size before the load. GetFirmsDeposit is given the flag already
    // held, so this is a plain reload with the buttons updated.
    FPaging.SetPageSize(ShownPageSize());
    ApplyPaging();
    GetFirmsDeposit(FIsNeedControlDeposit);
}

void TFDeposit::btnFirmsSetFilterClick()
{
    // The search starts again at the first page, because the old position could lie past the end
    // of a shorter filtered list.
    FirstPage();
    LoadList();
}

void TFDeposit::btnFirmsClearFilterClick()
{
    edFirmName->clear();
    edClientName->clear();
    btnFirmsSetFilterClick();
}

// ---------------------------------------------------------------- drawing and sizing

void TFDeposit::sgFirmsDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state)
{
    sgFirms->DefaultDrawCell(canvas, ACol, ARow, rect, state);
}

void TFDeposit::sgFirmsResize()
{
    // Columns 1 to 6 share 88 percent of the width, column 0 has 40 pixels, and column 7 takes
    // what is left of the client width less 8, but at least 20.
    const int w = sgFirms->width();
    const int percents[] = {25, 25, 10, 10, 12, 6};
    sgFirms->SetColWidths(0, 40);
    const int sum = 40 + ListControls::SetPercentWidths(*sgFirms, 1, percents, w);
    sgFirms->SetColWidths(7, std::max(20, sgFirms->ClientWidth() - sum - 8));

    // The filter edits stand over the firm and client columns.
    const int labelWidth = lblSearch->sizeHint().width();
    lblSearch->setGeometry(4, 4, labelWidth, 22);
    const int firmLeft = lblSearch->x() + labelWidth + 5;
    // With a label 40 wide and a firm column of 200, firmLeft is 4 + 40 + 5 = 49 and firmWidth is
    // 200 - 40 + 30 = 190.
    const int firmWidth = std::max(40, sgFirms->ColWidths(1) - labelWidth + 30);
    edFirmName->setGeometry(firmLeft, 3, firmWidth, 24);
    // QRect's right is left + width - 1, so the client edit begins on the firm edit's last pixel
    // and the two borders overlap: 49 + 190 - 1 = 238 with the numbers above.
    const int clientLeft = edFirmName->geometry().right() + 1 - 1;
    edClientName->setGeometry(clientLeft, 3, std::max(40, sgFirms->ColWidths(2)), 24);
    ListControls::PlaceFilterButtons(FFilterRow);
}
