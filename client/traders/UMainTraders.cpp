/*
 * Shows the session's traders page by page in a grid and lets the staff switch editing rights for
 * one trader or for all. Filter, paging and rights changes lead to GetTradersList, whose answer
 * ApplyPage writes into the grid before the buttons are set for the selected row. The grid's
 * hidden objects carry the trader ids, SelectedTraderId keeps the selection across reloads, and
 * TradersFilling holds back the selection handler while rows are being written. Texts, captions
 * and codes come from TradersList; the calls to the service go through the host.
 */
#include "client/traders/UMainTraders.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/service/ENGL_SERVRecords.h"
#include "client/common/ListControls.h"
#include "client/common/ListLoad.h"
#include "client/common/UMisc.h"
#include "client/common/PagingControls.h"
#include "client/common/SessionContext.h"
#include "client/traders/TradersList.h"
#include "client/common/AreaHost.h"
#include "client/common/ExceptionText.h"
#include "client/common/GridTitles.h"
#include "client/common/UMainWidgets.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString KQuestionCaption = QStringLiteral("Трейдеры");
const QString KRefusalCaption = QStringLiteral("Varnelgrove");

using MainWidgets::NewGreyButton;

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter; both confirm the
// filter.
bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TTradersArea::TTradersArea(TAreaHost& host, TSessionContext& session, QWidget* sheet)
    : QWidget(sheet), FHost(host), FSession(session), FPaging(session.TraderFirstRow, session.PageSize)
{
    setObjectName(QStringLiteral("TradersArea"));

    sgTraders = new TStringGrid(this);
    sgTraders->setObjectName(QStringLiteral("sgTraders"));
    sgTraders->SetColCount(TradersList::ColCount);
    sgTraders->SetFixedRows(1);
    // One title row and one data row is the smallest size used here; an empty list keeps the data
    // row and blanks it.
    sgTraders->SetRowCount(2);
    sgTraders->SetRowSelect(true);
    sgTraders->SetColor(0xD4D4D4);
    sgTraders->SetFixedColor(0x696969);
    sgTraders->SetFontColor(0x363636);
    sgTraders->SetTitleFontColor(0x73D8F9);
    const int oneLine = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    const int wrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    for (int c = 0; c < TradersList::ColCount; ++c) {
        // Titles may wrap in columns 1 and 5. In the data rows the three text columns, 1 to 3,
        // wrap from the left, while the number, role and access stay centred on one line.
        const int title = Qt::AlignCenter | (c == 1 || c == 5 ? Qt::TextWordWrap : Qt::TextSingleLine);
        sgTraders->SetColTextFlags(c, title, c >= 1 && c <= 3 ? wrapped : oneLine);
    }
    // The titles are looked up by the grid's name, so the text compared here has to match the
    // entry in MainGridTitles.
    for (const auto& [grid, titles] : MainGridTitles())
        if (grid == u"sgTraders")
            for (int c = 0; c < titles.size(); ++c)
                sgTraders->SetCells(c, 0, titles.at(c));
    // Runs before the grid callbacks are assigned and puts -1 as the trader id into the blank row,
    // so a click on btnCurTrader before the first load sends nothing.
    ClearRows();

    // The search edits stand over the firm and name columns (sgTradersResize places them).
    pnTradersFilter = new QWidget(this);
    pnTradersFilter->setObjectName(QStringLiteral("pnTradersFilter"));
    pnTradersFilter->setFixedHeight(30);
    FFilterRow = ListControls::NewFilterRow(
        {"lblTradersSearch", "edNameSH", "edFIO", "btnTradersSetFilter", "btnTradersClearFilter"}, pnTradersFilter);
    lblTradersSearch = FFilterRow.Search;
    edNameSH = FFilterRow.First;
    edFIO = FFilterRow.Second;
    btnTradersSetFilter = FFilterRow.Set;
    btnTradersClearFilter = FFilterRow.Clear;
    // The filter lets eventFilter see the keys of both edits, which is how Enter starts a search.
    edNameSH->installEventFilter(this);
    edFIO->installEventFilter(this);

    // Totals, paging, page size and the staff's two buttons under the grid.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnTradersBottom"));
    const ListControls::TPagingStrip strip = ListControls::NewPagingStrip(
        {"lblCurTrader", "btnPreviousTrader", "rpPanCurTrader", "btnNextTrader", "lblNumTrader", "rpPanNumTrader",
         "lblTradersCount", "cbTradersCount"},
        QStringLiteral("Трейдеры"), QStringLiteral("Всего трейдеров"), bottom);
    lblNumTrader = strip.TotalCaption;
    rpPanNumTrader = strip.Total;
    rpPanNumTrader->setMinimumWidth(80);
    lblCurTrader = strip.Caption;
    btnPreviousTrader = strip.Previous;
    rpPanCurTrader = strip.Current;
    btnNextTrader = strip.Next;
    lblTradersCount = strip.ShowBy;
    cbTradersCount = strip.Count;
    cbTradersCount->addItems(TradersList::PageSizeItems());
    cbTradersCount->setCurrentText(TradersList::InitialPageSizeText);
    gbTraderButtons = new QGroupBox(bottom);
    gbTraderButtons->setObjectName(QStringLiteral("gbTraderButtons"));
    btnCurTrader = NewGreyButton("btnCurTrader", TradersList::AllowCaption, gbTraderButtons);
    btnCurTrader->setFixedWidth(250);
    btnAllTrader = NewGreyButton("btnAllTrader", TradersList::AllowAllCaption, gbTraderButtons);
    btnAllTrader->setFixedWidth(280);
    auto* buttons = new QHBoxLayout(gbTraderButtons);
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->addWidget(btnCurTrader);
    buttons->addWidget(btnAllTrader);

    ListControls::PlacePagingStrip(strip, true, gbTraderButtons, bottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(pnTradersFilter);
    layout->addWidget(sgTraders, 1);
    layout->addWidget(bottom);
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(this);

    // Needs the paging controls assigned from the strip above.
    ApplyPaging();

    connect(btnAllTrader, &TPanelButton::clicked, this, &TTradersArea::btnAllTraderClick);
    connect(btnCurTrader, &TPanelButton::clicked, this, &TTradersArea::btnCurTraderClick);
    connect(btnTradersSetFilter, &TPanelButton::clicked, this, &TTradersArea::btnTradersSetFilterClick);
    connect(btnTradersClearFilter, &TPanelButton::clicked, this, &TTradersArea::btnTradersClearFilterClick);
    connect(btnNextTrader, &TPanelButton::clicked, this, &TTradersArea::btnNextTraderClick);
    connect(btnPreviousTrader, &TPanelButton::clicked, this, &TTradersArea::btnPreviousTraderClick);
    // Qt emits activated for a choice made by the user and not for setCurrentText, so setting the
    // initial size above starts no load.
    connect(cbTradersCount, &QComboBox::activated, this, &TTradersArea::cbTradersCountChange);
    sgTraders->OnSelectCell = [this](int c, int r, bool&, TGridSelectOrigin) { sgTradersSelectCell(c, r); };
    sgTraders->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { sgTradersKeyDown(key, shift); };
    sgTraders->OnDrawCell = [this](TGridCanvas& cv, int c, int r, const QRect& rect, TGridDrawState st) {
        sgTradersDrawCell(cv, c, r, rect, st);
    };
    sgTraders->OnResize = [this] { sgTradersResize(); };
    // Called once by hand so that the column widths and the search edits are in place before the
    // first resize arrives.
    sgTradersResize();
}

// The grid is a child widget, so it is deleted by the QWidget base after this class's own members
// are gone, while its callbacks capture this.
TTradersArea::~TTradersArea()
{
    // The grid's callbacks must not reach a half-destroyed area.
    sgTraders->OnSelectCell = nullptr;
    sgTraders->OnKeyDown = nullptr;
    sgTraders->OnDrawCell = nullptr;
    sgTraders->OnResize = nullptr;
}

// ---------------------------------------------------------------- the list

void TTradersArea::ClearRows()
{
    // The old flag is put back instead of being set to false: ApplyPage calls this in the middle
    // of its own fill, and clearing the flag there would let the selection handler run too early.
    const bool filling = TradersFilling;
    TradersFilling = true;
    sgTraders->SetRowCount(2);
    sgTraders->ClearRow(1);
    // The object of column 0 is the trader id. With -1 here btnCurTraderClick finds an id below 1
    // and returns.
    sgTraders->SetObjects(0, 1, -1);
    sgTraders->SetObjects(1, 1, 0);
    TradersFilling = filling;
}

// Handed to LoadPage as the way to empty the list, so the total is reset together with the rows
// and the two can't disagree.
void TTradersArea::ClearTradersGrid()
{
    ClearRows();
    FPaging.SetTotal(0);
    rpPanNumTrader->setText(FPaging.Total());
}

void TTradersArea::GetTradersList()
{
    // The filter is filled by position, FIO first and the firm second, although the firm's edit
    // stands first on screen; swapped, it would still compile. The edits are read as they are now,
    // so text typed but not confirmed also goes into the reload after a rights change.
    const QString request = TradersList::InfoTradersRequest(
        FSession.SectionId, FSession.SessionId, {edFIO->text(), edNameSH->text()}, FPaging.RequestFirst(),
        FPaging.RequestCount());
    ListLoad::LoadPage(
        FHost, &IENGL_SERV::GetInfoTraders, request, [this](const ListLoad::TListPage&) { ClearTradersGrid(); },
        [this](const ListLoad::TListPage& page) { ApplyPage(page); }, ListLoad::TOnReadFailure::Status,
        ListLoad::TOnUnchanged::Status);
}

void TTradersArea::ApplyPage(const ListLoad::TListPage& page)
{
    // AllCount is the total over all pages and feeds the paging; FindCount below concerns this
    // page alone.
    FPaging.SetTotal(page.AllCount);
    rpPanNumTrader->setText(FPaging.Total());
    // A count from the service never reaches past the records it sent.
    const TResponseText records(page.Response);
    // With FindCount 30 and 12 records the loop runs 12 times, so records[i] stays in range.
    const int count = Paging::BoundedFindCount(page.FindCount, records.Count());
    {
        // While the rows are written the selection handler has to stay quiet: changing the row
        // count or the row may move the selection, and the handler would overwrite
        // SelectedTraderId before the loop has compared it.
        const TFillScope fill(TradersFilling, *sgTraders);
        int selected = -1;
        if (count == 0)
            ClearRows();
        else
            sgTraders->SetRowCount(Paging::PageRowCount(count));
        for (int i = 0; i < count; ++i) {
            const TradersList::TTraderRow row = TradersList::ReadTraderRow(records[i], i + 1);
            for (int c = 0; c < TradersList::ColCount; ++c)
                sgTraders->SetCells(c, i + 1, row.Cells.at(c));
            sgTraders->SetObjects(0, i + 1, row.TraderId);
            sgTraders->SetObjects(1, i + 1, 0);
            // The selection follows the trader, not the row number: if the selected trader was in
            // row 3 and now comes as the first record, row 1 is selected. If he isn't on this
            // page, selected stays -1 and the grid keeps the row it has.
            if (selected < 0 && row.TraderId == SelectedTraderId)
                selected = i + 1;
        }
        if (selected > 0)
            sgTraders->SetRow(selected);
    }
    // Stands after the fill block on purpose: inside it the handler would return at once. This
    // call stores the id of the row now selected and sets both buttons, also when the row number
    // didn't change.
    if (sgTraders->Row() > 0)
        sgTradersSelectCell(1, sgTraders->Row());
}

void TTradersArea::sgTradersSelectCell(int ACol, int ARow)
{
    Q_UNUSED(ACol);
    if (TradersFilling)
        return;
    // Kept so that the next ApplyPage can find the trader again. On an empty list this stores -1.
    SelectedTraderId = sgTraders->Objects(0, ARow);
    // Despite its name bCanEditFirstPeriod is not a yes-or-no flag here: it holds the EDIT_SIGN
    // number that ButtonsFor compares with 2.
    const TradersList::TTraderButtons b =
        TradersList::ButtonsFor(FSession.bCanEditFirstPeriod, sgTraders->Cells(5, ARow));
    btnCurTrader->setEnabled(b.CurEnabled);
    // For a disabled button the last caption stays, since ButtonsFor then gives no text for it.
    if (b.CurCaptionSet)
        btnCurTrader->SetCaption(b.CurCaption);
    btnAllTrader->SetCaption(b.AllCaption);
}

void TTradersArea::ShowEditSign(int editSign, int periodType)
{
    // Only the caption for all traders is changed here; btnCurTrader follows at the next selection
    // or load, when sgTradersSelectCell runs.
    btnAllTrader->SetCaption(TradersList::AllCaptionFor(editSign));
    // The buttons are offered in a period of type 1 and hidden in the others.
    gbTraderButtons->setVisible(periodType == 1);
}

// ---------------------------------------------------------------- the editing rights

void TTradersArea::RunSetter(const QString& question, const TSetterCall& call)
{
    // The callbacks tie the shared switch routine to this area: the service is fetched through the
    // host when the call is made, and messages go to the host's status line or exception box.
    const ListControls::TSwitchHost host{
        this,
        KQuestionCaption,
        KRefusalCaption,
        [this]() -> IENGL_SERV& { return FHost.Service(); },
        [this](const QString& text) { FHost.ShowStatus(text); },
        [this](const QString& text) { FHost.ShowException(text); },
    };
    // Both arguments are ignored. The list is reloaded whether or not the period state changed,
    // because the access text in column 5 comes with the list; the view is refreshed first, so the
    // buttons are then set from the newest state.
    ListControls::RunSwitch(host, question, call, [this](bool, int) {
        // A change the read brings is applied as the poll applies it.
        if (FHost.GetCurPeriodState())
            FHost.SetViewByRolePeriod(FSession.UserRole, FSession.CurPeriodType, true);
        GetTradersList();
    });
}

void TTradersArea::btnAllTraderClick()
{
    // What the caption asks is fixed now: a poll while the box is open may change EDIT_SIGN.
    const QString caption = btnAllTrader->Caption();
    // The caption is both the question and the source of the code: "Запретить редактирование всем"
    // sends EDIT_SIGN 1, the allowing caption sends 2.
    const QString request = TradersList::EditSignRequest(FSession.SectionId, FSession.SessionId,
                                                         TradersList::EditSignForCaption(caption));
    // The lambda holds request by reference, so RunSetter must be done with the call before this
    // method returns.
    RunSetter(caption, [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.SetEditSign(request, errMsg, errCode);
    });
}

void TTradersArea::btnCurTraderClick()
{
    // The trader and his right are taken now: a reload while the box is open may move the rows.
    const int row = sgTraders->Row();
    const int traderId = sgTraders->Objects(0, row);
    // Covers the blank row of an empty list (-1) and a record that came without an id (0).
    if (traderId < 1)
        return;
    // The code is taken from the row's column 5 and not from the button: "Нет" sends 2, any other
    // text sends 1.
    const QString request = TradersList::AccessCorrectionRequest(
        FSession.SectionId, FSession.SessionId, TradersList::AccessCorrectFor(sgTraders->Cells(5, row)), traderId);
    RunSetter(btnCurTrader->Caption(), [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.SetAccessCorrection(request, errMsg, errCode);
    });
}

// ---------------------------------------------------------------- filter and paging

void TTradersArea::ApplyPaging()
{
    ::ShowPaging(FPaging, {rpPanCurTrader, nullptr, btnPreviousTrader, btnNextTrader});
}

void TTradersArea::FirstPageAndLoad()
{
    // A new filter may match fewer traders than the current offset, so the search starts at the
    // first page. The reset has to come before the load, which reads its first row from FPaging.
    FPaging.FirstPage();
    ApplyPaging();
    GetTradersList();
}

void TTradersArea::btnTradersSetFilterClick()
{
    FirstPageAndLoad();
}

void TTradersArea::btnTradersClearFilterClick()
{
    // Clearing the edits triggers nothing by itself, as no text-change signal is connected; the
    // single reload comes from FirstPageAndLoad.
    edNameSH->clear();
    edFIO->clear();
    FirstPageAndLoad();
}

void TTradersArea::edFIOKeyDown(int& Key)
{
    if (IsEnter(Key))
        FirstPageAndLoad();
}

void TTradersArea::edNameSHKeyDown(int& Key)
{
    if (IsEnter(Key))
        FirstPageAndLoad();
}

void TTradersArea::cbTradersCountChange()
{
    // The page size of every paged list.
    FPageTurns.SetPageSize(Paging::PageSizeFromText(cbTradersCount->currentText()));
}

void TTradersArea::btnNextTraderClick()
{
    FPageTurns.Next();
}

void TTradersArea::btnPreviousTraderClick()
{
    FPageTurns.Previous();
}

void TTradersArea::sgTradersKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    // A key that turns the page runs the same handler as the button, so both go through
    // FPageTurns.
    switch (Paging::KeyTurn(Key, sgTraders->Row(), sgTraders->RowCount())) {
    case Paging::TKeyTurn::Next: btnNextTraderClick(); break;
    case Paging::TKeyTurn::Previous: btnPreviousTraderClick(); break;
    case Paging::TKeyTurn::None: break;
    }
}

bool TTradersArea::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edFIO || watched == edNameSH)) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == edFIO)
            edFIOKeyDown(key);
        else
            edNameSHKeyDown(key);
        // Enter is consumed here and goes no further; other keys fall through to the edit and are
        // typed. The key is read from the event again because the handlers take their argument by
        // reference and could change it.
        if (IsEnter(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- drawing and sizing

void TTradersArea::sgTradersDrawCell(TGridCanvas& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State)
{
    // The grid's own colours for every row; the column flags place the texts.
    sgTraders->DefaultDrawCell(Canvas, ACol, ARow, Rect, State);
}

void TTradersArea::sgTradersResize()
{
    const int w = sgTraders->width();
    // Columns 0 to 4 take 90 percent of the grid's width, and column 5 gets what is left of the
    // client area less 8 pixels. With a width of 1000 the five add up to 900, and a client width
    // of 980 leaves 980 - 900 - 8 = 72.
    const int percents[] = {3, 12, 30, 30, 15};
    const int sum = ListControls::SetPercentWidths(*sgTraders, 0, percents, w);
    sgTraders->SetColWidths(5, sgTraders->ClientWidth() - sum - 8);

    // The filter panel shares the grid's left edge.
    const int left = sgTraders->x() - pnTradersFilter->x();
    // The left edge of column 2 in the filter panel's coordinates. With left 0 and columns of 30
    // and 120 the firm's edit starts at 150, over the firm column, so the column widths must be
    // set before this point.
    const int nameLeft = left + sgTraders->ColWidths(0) + sgTraders->ColWidths(1);
    edNameSH->setGeometry(nameLeft, 3, sgTraders->ColWidths(2), 24);
    const int labelWidth = lblTradersSearch->sizeHint().width();
    // The label ends 6 pixels before the edit: at nameLeft 150 and a label 60 wide it starts at
    // 84. When the first columns are too narrow for it, it is held at 0 and not moved out of the
    // panel.
    lblTradersSearch->setGeometry(std::max(0, nameLeft - labelWidth - 6), 4, labelWidth, 22);
    // QRect::right() is left + width - 1, so +1 gives the first pixel after the edit and -1 moves
    // back to share one border pixel. An edit at 150 with width 300 has right() = 449, and the
    // second edit starts at 449.
    edFIO->setGeometry(edNameSH->geometry().right() + 1 - 1, 3, sgTraders->ColWidths(3), 24);
    ListControls::PlaceFilterButtons(FFilterRow);
}
