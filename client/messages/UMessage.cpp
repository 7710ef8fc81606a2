/*
 * Exchanges short text messages between traders and the operator, whose role is 4, and lists them
 * in a grid. ReloadMessages runs one round: the trader list, the new messages, then the operator's
 * templates. FTraders is a flat list of name, id and firm; FMessages is one of id, sender,
 * recipient, time and text. The grids are filled from them but sorted on their own. FCurTrader
 * carries the recipient chosen in the traders grid, or by a double click on a message, to
 * btnSendClick. FLastMessageID tells the service which message was taken last.
 */
#include "client/messages/UMessage.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/common/ExceptionText.h"
#include "platform/Colors.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// NameOfID writes these two names into the message grid and sgMessagesDblClick compares cells with
// them, so both places must go on using the same constants.
const QString KAll = QStringLiteral("Всем");
const QString KOperator = QStringLiteral("Маклер");
const QString KAllFirms = QStringLiteral("ВСЕ");
const QString KCaption = QStringLiteral("Varnelgrove");
const QString KTemplatesRequest = QStringLiteral("ID_SOFT=24#");
constexpr int KTradersPanelWidth = 330;
constexpr int KOperatorRole = 4;

// The trader's state picture: a figure in the grid's dark grey.
QPixmap StatePicture()
{
    // A QPixmap needs a running QGuiApplication, so the picture is made from the frame's
    // constructor and must not become a namespace constant.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(BGRToColor(0x696969));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 9, 11, 6), 3, 3);
    return pixmap;
}

// The text of a message as it is sent: line breaks become blanks, at most the limit.
QString SendableText(QString text, int limit)
{
    // The pair goes first: replaced one by one, its two characters would leave two blanks for one
    // line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    if (text.size() > limit) {
        text.truncate(limit);
        // Never half a character.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- the editor

TMessageEdit::TMessageEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), FMaxLength(maxLength)
{
    setTabChangesFocus(true);
}

int TMessageEdit::CountedLength() const
{
    // A line break counts as two characters: two lines of two letters give 5 + 1 = 6. SendableText
    // makes one blank of the same break, so the text sent can be shorter than the number shown.
    const QString text = toPlainText();
    return int(text.size() + text.count(u'\n'));
}

// At the limit, keys that would add text are swallowed and the rest go on to the editor, so the
// user can still delete and move about. Only typing is held back here; pasted text and templates
// are cut by SendableText on sending.
void TMessageEdit::keyPressEvent(QKeyEvent* event)
{
    if (CountedLength() >= FMaxLength) {
        const QString typed = event->text();
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Backspace yields a control character and the arrows an empty text, so neither counts as
        // a character. A key pressed with Ctrl or Meta is a shortcut and passes too.
        const bool character = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (lineBreak || character) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- the frame

TFMessage::TFMessage(QWidget* owner, int role, TServiceGetter tradeIntf, const QString& softwareID)
    : QWidget(owner), FRole(role), FTradeIntf(std::move(tradeIntf)), FSoftwareID(softwareID)
{
    setObjectName(QStringLiteral("FMessage"));
    ImgLstState = StatePicture();

    // Messages, the editor and its buttons.
    pnMessages = new QFrame(this);
    pnMessages->setObjectName(QStringLiteral("pnMessages"));
    sgMessages = new TStringGrid(pnMessages);
    sgMessages->setObjectName(QStringLiteral("sgMessages"));
    sgMessages->SetColCount(4);
    sgMessages->SetRowCount(2);
    sgMessages->SetFixedRows(1);
    sgMessages->SetRowSelect(true);
    // With the bar shown from the start, the client width that SizeColumns works from does not
    // change when the rows outgrow the grid.
    sgMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QStringList messageTitles = {QStringLiteral("От кого"), QStringLiteral("Кому"), QStringLiteral("Время"),
                                       QStringLiteral("Сообщение")};
    for (int c = 0; c < messageTitles.size(); ++c) {
        sgMessages->SetCells(c, 0, messageTitles.at(c));
        const int data = (c == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap;
        sgMessages->SetColTextFlags(c, Qt::AlignCenter | Qt::TextSingleLine, data);
    }
    pmMessages = new QMenu(sgMessages);
    pmMessages->setObjectName(QStringLiteral("pmMessages"));
    miCopyText = pmMessages->addAction(QStringLiteral("Скопировать текст сообщения"));
    miCopyText->setObjectName(QStringLiteral("miCopyText"));
    sgMessages->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so the viewport, not the
    // grid, has to map it to the screen.
    connect(sgMessages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmMessages->popup(sgMessages->viewport()->mapToGlobal(pos)); });

    mMessage = new TMessageEdit(MaxMessageLength, pnMessages);
    mMessage->setObjectName(QStringLiteral("mMessage"));
    mMessage->setFixedHeight(72);
    pnMessageSize = new QLabel(QStringLiteral("0/400"), pnMessages);
    pnMessageSize->setObjectName(QStringLiteral("pnMessageSize"));
    chbSendAll = new QCheckBox(QStringLiteral("Отправить всем"), pnMessages);
    chbSendAll->setObjectName(QStringLiteral("chbSendAll"));
    btnSend = new TPanelButton(QStringLiteral("Отправить"), TPanelButton::THighlight::Amber, pnMessages);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setFixedSize(120, 28);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pnMessageSize);
    bottom->addStretch(1);
    bottom->addWidget(chbSendAll);
    bottom->addWidget(btnSend);
    auto* messagesLayout = new QVBoxLayout(pnMessages);
    messagesLayout->setContentsMargins(0, 0, 0, 0);
    messagesLayout->addWidget(sgMessages, 1);
    messagesLayout->addWidget(mMessage);
    messagesLayout->addLayout(bottom);

    // The operator's choice of the recipient.
    pnTraders = new QFrame(this);
    pnTraders->setObjectName(QStringLiteral("pnTraders"));
    pnTraders->setFixedWidth(KTradersPanelWidth);
    lblTradersCaption = new QLabel(QStringLiteral("Выбор Трейдера"), pnTraders);
    lblTradersCaption->setAlignment(Qt::AlignCenter);
    lblTradersCaption->setAutoFillBackground(true);
    QPalette captionPalette = lblTradersCaption->palette();
    captionPalette.setColor(QPalette::Window, BGRToColor(0x696969));
    captionPalette.setColor(QPalette::WindowText, BGRToColor(0x73D8F9));
    lblTradersCaption->setPalette(captionPalette);
    lblFirm = new QLabel(QStringLiteral("Фирма:"), pnTraders);
    lblFirm->setObjectName(QStringLiteral("lblFirm"));
    cbFirms = new QComboBox(pnTraders);
    cbFirms->setObjectName(QStringLiteral("cbFirms"));
    // The box does not grow with its longest entry, so a long firm name cannot push against the
    // fixed width of the panel.
    cbFirms->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnRefresh = new TPanelButton(QStringLiteral("Обновить"), TPanelButton::THighlight::Amber, pnTraders);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setFixedHeight(26);
    sgTraders = new TStringGrid(pnTraders);
    sgTraders->setObjectName(QStringLiteral("sgTraders"));
    sgTraders->SetColCount(3);
    sgTraders->SetRowCount(2);
    sgTraders->SetFixedRows(1);
    sgTraders->SetRowSelect(true);
    sgTraders->SetCells(1, 0, QStringLiteral("ID"));
    sgTraders->SetCells(2, 0, QStringLiteral("ФИО Трейдера"));

    auto* firmRow = new QHBoxLayout;
    firmRow->addWidget(lblFirm);
    firmRow->addWidget(cbFirms, 1);
    auto* tradersLayout = new QVBoxLayout(pnTraders);
    tradersLayout->setContentsMargins(4, 0, 0, 0);
    tradersLayout->addWidget(lblTradersCaption);
    tradersLayout->addLayout(firmRow);
    tradersLayout->addWidget(btnRefresh);
    tradersLayout->addWidget(sgTraders, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pnMessages, 1);
    layout->addWidget(pnTraders);

    pmTemplates = new QMenu(mMessage);
    pmTemplates->setObjectName(QStringLiteral("pmTemplates"));

    connect(btnSend, &TPanelButton::clicked, this, &TFMessage::btnSendClick);
    connect(btnRefresh, &TPanelButton::clicked, this, &TFMessage::btnRefreshClick);
    // activated comes from the user's choice alone. Code that calls setCurrentIndex, as SetTraders
    // and sgMessagesDblClick do, has to call FillTradersGrid itself.
    connect(cbFirms, &QComboBox::activated, this, &TFMessage::cbFirmsChange);
    connect(mMessage, &QPlainTextEdit::textChanged, this, &TFMessage::mMessageChange);
    connect(miCopyText, &QAction::triggered, this, &TFMessage::miCopyTextClick);
    connect(pmTemplates, &QMenu::triggered, this, &TFMessage::TemplateClick);
    sgMessages->OnDblClick = [this] { sgMessagesDblClick(); };
    sgMessages->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int c, int r) { sgMessagesMouseDown(b, c, r); };
    sgMessages->OnDrawCell = [this](TGridCanvas& cv, int c, int r, const QRect& rect, TGridDrawState st) {
        sgMessagesDrawCell(cv, c, r, rect, st);
    };
    sgMessages->OnResize = [this] { SizeColumns(); };
    sgTraders->OnSelectCell = [this](int c, int r, bool& can, TGridSelectOrigin) { sgTradersSelectCell(c, r, can); };
    sgTraders->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int c, int r) { sgTradersMouseDown(b, c, r); };
    sgTraders->OnDrawCell = [this](TGridCanvas& cv, int c, int r, const QRect& rect, TGridDrawState st) {
        sgTradersDrawCell(cv, c, r, rect, st);
    };
    sgTraders->OnResize = [this] { SizeColumns(); };

    // This first call also shows, hides and enables controls by role, so it has to come after all
    // of them exist.
    FrameResize();
}

TFMessage::~TFMessage()
{
    // The grids' callbacks must not reach a half-destroyed frame.
    for (TStringGrid* grid : {sgMessages, sgTraders}) {
        grid->OnSelectCell = nullptr;
        grid->OnResize = nullptr;
        grid->OnDrawCell = nullptr;
    }
}

void TFMessage::SetSession(int sectionId, int sessionId)
{
    // The ids are only stored here; nothing is loaded until the next request carries them.
    FSectionId = sectionId;
    FSessionId = sessionId;
}

IENGL_SERV& TFMessage::Service()
{
    return FTradeIntf();
}

void TFMessage::ShowExceptionText(const QString& text)
{
    ::ShowExceptionText(OnShowException, text, this);
}

void TFMessage::ShowStatusText(const QString& text)
{
    if (OnShowStatus)
        OnShowStatus(text);
}

// Gives the display name of a party, or an empty string when the id is not in the lists, which
// TakeMessages reads as unknown. Name A with firm B becomes "A ( B)"; sgMessagesDblClick takes
// that form apart again, so the two must change together.
QString TFMessage::NameOfID(int id) const
{
    if (id == AllId)
        return KAll;
    if (id == OperatorId)
        return KOperator;
    const QString key = QString::number(id);
    // One trader takes three entries: name at i, id at i + 1, firm at i + 2.
    for (qsizetype i = 0; i + 2 < FTraders.size(); i += 3)
        if (FTraders.at(i + 1) == key)
            return FTraders.at(i) + QStringLiteral(" ( ") + FTraders.at(i + 2) + u')';
    return {};
}

// ---------------------------------------------------------------- layout and drawing

void TFMessage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TFMessage::FrameResize()
{
    // Whoever is not the operator gets no recipient panel and no broadcast box, and can write only
    // with role 3, 5 or 6.
    if (FRole != KOperatorRole) {
        pnTraders->hide();
        chbSendAll->hide();
        const bool writes = FRole == 3 || FRole == 5 || FRole == 6;
        btnSend->setEnabled(writes);
        mMessage->setEnabled(writes);
    } else {
        pnTraders->show();
        chbSendAll->show();
        // FrameResize runs on every resize. Without this test each run would connect the handler
        // again, and one right click would call popup many times.
        if (mMessage->contextMenuPolicy() != Qt::CustomContextMenu) {
            mMessage->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(mMessage, &QWidget::customContextMenuRequested, this,
                    [this](const QPoint& pos) { pmTemplates->popup(mMessage->viewport()->mapToGlobal(pos)); });
        }
    }
    SizeColumns();
}

void TFMessage::SizeColumns()
{
    // Each column takes its width and one pixel of grid line; the last column fills the rest.
    sgMessages->SetColWidths(0, 200);
    sgMessages->SetColWidths(1, 200);
    sgMessages->SetColWidths(2, 60);
    // 460 is 200 + 200 + 60 and 4 stands for the grid lines of four columns: a client width of 900
    // leaves 436 for the text. Below 564 the column stays at 100.
    sgMessages->SetColWidths(3, std::max(100, sgMessages->ClientWidth() - 460 - 4));
    if (FRole == KOperatorRole) {
        sgTraders->SetColWidths(0, 20);
        sgTraders->SetColWidths(1, 40);
        // The same sum with 20 + 40 and three lines: a client width of 320 leaves 257 for the
        // name.
        sgTraders->SetColWidths(2, std::max(80, sgTraders->ClientWidth() - 60 - 3));
    }
}

void TFMessage::sgMessagesDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state)
{
    sgMessages->DefaultDrawCell(canvas, ACol, ARow, rect, state);
}

void TFMessage::sgTradersDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state)
{
    if (ARow < sgTraders->FixedRows()) {
        sgTraders->DefaultDrawCell(canvas, ACol, ARow, rect, state);
        return;
    }
    // The fill reaches one pixel past the cell on each side, over the grid lines around it.
    canvas.FillRect(rect.adjusted(-1, -1, 1, 1));
    if (ACol == 0) {
        // The picture is centred: 16 pixels in a cell of 20 leave 2 on the left.
        canvas.Draw(rect.left() + (rect.width() - ImgLstState.width()) / 2,
                    rect.top() + (rect.height() - ImgLstState.height()) / 2, ImgLstState);
        return;
    }
    canvas.TextRect(rect.adjusted(2, 0, 0, 0), sgTraders->Cells(ACol, ARow).trimmed(),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
}

// ---------------------------------------------------------------- writing and sending

void TFMessage::mMessageChange()
{
    // The 400 is plain text here and in the constructor, apart from MaxMessageLength, which does
    // the limiting; a new limit has to be written in all three places.
    pnMessageSize->setText(QString::number(mMessage->CountedLength()) + QStringLiteral("/400"));
}

void TFMessage::btnSendClick()
{
    const QString text = SendableText(mMessage->toPlainText(), MaxMessageLength);
    // The broadcast box is hidden for roles other than the operator, and they write to the
    // operator. isHidden tells of the box itself, even while the frame is off screen. The operator
    // writes to everyone when it is ticked, otherwise to FCurTrader.
    int recipient = OperatorId;
    if (!chbSendAll->isHidden())
        recipient = chbSendAll->isChecked() ? AllId : FCurTrader;

    QString response, errMsg;
    int errCode = 0;
    try {
        const QString request = TRequestText()
                                    .AddInt(QStringLiteral("ID_SECTION"), FSectionId)
                                    .AddInt(QStringLiteral("ID_SESSION"), FSessionId)
                                    .AddInt(QStringLiteral("ID_TO"), recipient)
                                    .Add(QStringLiteral("MSG_TEXT"), text)
                                    .Text();
        if (Service().SendMessage(request, response, errMsg, errCode)) {
            // Only a message that went out leaves the editor.
            mMessage->clear();
            // The tick is taken off after each sent message, so the next broadcast has to be
            // chosen anew.
            chbSendAll->setChecked(false);
        } else {
            // A refusal keeps the text and the tick for another try. The status line gets the
            // message even when it is empty; the box opens only when there is something to read.
            ShowStatusText(errMsg);
            if (!errMsg.isEmpty())
                MessageBox(errMsg, KCaption, mtInformation, mbOK, mbNone, this);
        }
    } catch (const std::exception& e) {
        ShowExceptionText(ExceptionText(e));
    }
    // New messages are fetched at once, without waiting for the poll, after a failed send as well.
    GetMessages();
}

// ---------------------------------------------------------------- traders

bool TFMessage::ReadResponse(const TReadCall& call, QString& response)
{
    QString errMsg;
    int errCode = 0;
    try {
        // Service() is called inside the try, so an exception from the getter is shown like one
        // from the call. A refusal just returns false: errMsg stays local, and the callers stop
        // without a word.
        return call(Service(), response, errMsg, errCode);
    } catch (const std::exception& e) {
        ShowExceptionText(ExceptionText(e));
        return false;
    }
}

void TFMessage::ReloadMessages()
{
    // The traders come first, because SetMessages needs their names to show who wrote to whom.
    GetAllTradersMsg(false);
    GetMessages();
    if (FRole == KOperatorRole)
        GetTemplates();
}

void TFMessage::GetAllTradersMsg(bool ARefreshLists)
{
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), FSectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), FSessionId)
                                .Text();
    QString response;
    if (!ReadResponse([&](IENGL_SERV& s, QString& r, QString& m, int& c) { return s.GetAllTraders(request, r, m, c); },
                      response))
        return;
    SetTraders(TResponseText(response), ARefreshLists);
}

void TFMessage::SetTraders(const TResponseText& ATraders, bool ARefreshLists)
{
    // Once the list is filled, a routine answer is dropped, so the poll does not disturb the
    // operator's firm and recipient. btnRefreshClick and SetMessages pass true to replace it.
    if (!FTraders.isEmpty() && !ARefreshLists)
        return;
    FFirms.clear();
    cbFirms->clear();
    cbFirms->addItem(KAllFirms);
    FTraders.clear();
    for (int i = 0; i < ATraders.Count(); ++i) {
        const TRecordFields& r = ATraders[i];
        const QString firm = r.Field(u"NAME_FIRM");
        // A firm is added when it first appears, so the box lists each one once, in the order of
        // the answer.
        if (!FFirms.contains(firm)) {
            FFirms.append(firm);
            cbFirms->addItem(firm);
        }
        FTraders << r.Field(u"FIO_TRADER") << r.Field(u"ID_TRADER") << firm;
    }
    // Index 0 is the entry for all firms. Setting it from code does not raise activated, hence the
    // direct refill.
    cbFirms->setCurrentIndex(0);
    FillTradersGrid();
}

void TFMessage::FillTradersGrid()
{
    // The test goes by position, not by text, so a firm with the same name as the first entry
    // cannot be taken for it. An index of -1 shows all too.
    const bool allFirms = cbFirms->currentIndex() <= 0;
    const QString firm = cbFirms->currentText();
    QList<int> shown;
    // shown keeps the offset of each trader's name in FTraders. With offsets 0 and 6, grid row 1
    // takes its id from entry 1 and row 2 from entry 7.
    for (qsizetype i = 0; i + 2 < FTraders.size(); i += 3)
        if (allFirms || FTraders.at(i + 2) == firm)
            shown.append(int(i));

    // The refill moves no recipient: the rows' select events are the program's own.
    FFillingTraders = true;
    sgTraders->BeginUpdate();
    // There are at least two rows, the titles and one data row, which is blanked when no trader
    // fits.
    sgTraders->SetRowCount(std::max(2, int(shown.size()) + 1));
    if (shown.isEmpty())
        sgTraders->ClearRow(1);
    for (int k = 0; k < shown.size(); ++k) {
        sgTraders->SetCells(0, k + 1, QString());
        sgTraders->SetCells(1, k + 1, FTraders.at(shown[k] + 1));
        sgTraders->SetCells(2, k + 1, FTraders.at(shown[k]));
    }
    sgTraders->EndUpdate();
    FFillingTraders = false;
    // The flag is down again before this call, so the select event of a found row is handled like
    // a user's.
    ReselectCurTrader();
}

void TFMessage::ReselectCurTrader()
{
    if (FCurTrader == 0)
        return;
    // The trader is looked up by id because sorting and the firm filter change his row.
    const QString key = QString::number(FCurTrader);
    for (int r = 1; r < sgTraders->RowCount(); ++r)
        if (sgTraders->Cells(1, r) == key) {
            sgTraders->SetRow(r);
            return;
        }
    // The chosen trader is no longer in the grid, so the choice is dropped; otherwise a message
    // could go to somebody the operator does not see.
    FCurTrader = 0;
}

void TFMessage::cbFirmsChange()
{
    FillTradersGrid();
}

void TFMessage::btnRefreshClick()
{
    GetAllTradersMsg(true);
}

void TFMessage::sgTradersSelectCell(int ACol, int ARow, bool& CanSelect)
{
    Q_UNUSED(ACol);
    Q_UNUSED(CanSelect);
    if (FFillingTraders)
        return;
    // The blank row of an empty grid has no id and leaves the recipient as it was.
    const QString id = sgTraders->Cells(1, ARow);
    if (!id.isEmpty())
        FCurTrader = StrToIntDef(id, 0);
}

void TFMessage::sgTradersMouseDown(Qt::MouseButton button, int ACol, int ARow)
{
    if (ARow == 0 && ACol >= 0) {
        if (button == Qt::LeftButton) {
            SortGrid(sgTraders, ACol, FOrderColTr, FOrderDivisionTr);
            // Sorting moves the texts, while the current row keeps its number; this brings the
            // selection back to the chosen trader.
            ReselectCurTrader();
        }
        return;
    }
    // A press on the current row picks its trader too (a refill may have left the row
    // current without a recipient).
    if (ARow >= sgTraders->FixedRows() && ARow == sgTraders->Row()) {
        bool can = true;
        sgTradersSelectCell(ACol, ARow, can);
    }
}

// ---------------------------------------------------------------- messages

void TFMessage::GetMessages()
{
    // A poll that runs while a box of the batch being taken is open waits for the next tick;
    // it would take the same messages a second time.
    if (FReceiving)
        return;
    const QString request = TRequestText()
                                .AddInt(QStringLiteral("ID_SECTION"), FSectionId)
                                .AddInt(QStringLiteral("ID_SESSION"), FSessionId)
                                .AddInt(QStringLiteral("ID_MSG"), FLastMessageID)
                                .Text();
    QString response;
    if (!ReadResponse([&](IENGL_SERV& s, QString& r, QString& m, int& c) { return s.ReceiveMessage(request, r, m, c); },
                      response))
        return;
    FReceiving = true;
    // The guard lowers the flag on every way out, an exception included; a flag left up would stop
    // all later polls.
    const auto received = qScopeGuard([this] { FReceiving = false; });
    SetMessages(TResponseText(response));
}

int TFMessage::TakeMessages(const TResponseText& batch, int from, bool nameUnknown)
{
    // Stores messages from index from on and returns the index of the first one not taken, or the
    // batch size when none is left. With nameUnknown false it stops at an unknown party: in a
    // batch of five with a stranger at index 2, messages 0 and 1 are stored and 2 is returned.
    for (int i = from; i < batch.Count(); ++i) {
        const TRecordFields& r = batch[i];
        const int fromId = r.IntField(u"ID_FROM", 0);
        const int toId = r.IntField(u"ID_TO", 0);
        QString sender = NameOfID(fromId);
        QString recipient = NameOfID(toId);
        if (sender.isEmpty() || recipient.isEmpty()) {
            if (!nameUnknown)
                return i;
            if (sender.isEmpty())
                sender = QString::number(fromId);
            if (recipient.isEmpty())
                recipient = QString::number(toId);
        }
        const QString id = r.Field(u"ID_MSG");
        FMessages << id << sender << recipient << r.Field(u"MSG_TIME") << r.Field(u"MSG_TEXT");
        bool ok = false;
        // An id that is not a number leaves FLastMessageID unchanged. Otherwise the last message
        // taken sets it, so the order of the batch counts.
        const quint32 msgId = id.trimmed().toUInt(&ok);
        if (ok)
            FLastMessageID = msgId;
    }
    return batch.Count();
}

void TFMessage::SetMessages(const TResponseText& AMessages)
{
    if (AMessages.Count() == 0)
        return;
    int taken = TakeMessages(AMessages, 0, false);
    if (taken < AMessages.Count()) {
        // A party the lists do not know yet: reload them once; whoever is still unknown is
        // named by the id, so no message waits for good.
        GetAllTradersMsg(true);
        // The second pass starts where the first one stopped, so nothing is stored twice, and with
        // nameUnknown true it runs to the end.
        taken = TakeMessages(AMessages, taken, true);
    }
    AppendNewRows();
}

void TFMessage::AppendNewRows()
{
    // Each message has five entries in FMessages, so ten entries make two messages. FShownMessages
    // tells how many are already in the grid.
    const int total = int(FMessages.size() / 5);
    if (total <= FShownMessages)
        return;
    sgMessages->BeginUpdate();
    sgMessages->SetRowCount(total + 1);
    // Only the new rows are written, so an order made by SortGrid stays and the new messages go
    // below it.
    for (int m = FShownMessages; m < total; ++m) {
        const int row = m + 1;
        // The id is skipped: for the third message, m is 2 and the sender in column 0 comes from
        // entry 2 * 5 + 1 + 0 = 11.
        for (int c = 0; c < 4; ++c)
            sgMessages->SetCells(c, row, FMessages.at(qsizetype(m) * 5 + 1 + c));
    }
    sgMessages->EndUpdate();
    FShownMessages = total;
    // The newest message becomes the current row.
    sgMessages->SetRow(sgMessages->RowCount() - 1);
}

void TFMessage::GetTemplates()
{
    // The templates are loaded once. While the menu is empty, after a failure for instance, each
    // ReloadMessages by the operator tries again.
    if (!pmTemplates->actions().isEmpty())
        return;
    QString response;
    if (!ReadResponse(
            [](IENGL_SERV& s, QString& r, QString& m, int& c) { return s.GetMessageTempl(KTemplatesRequest, r, m, c); },
            response))
        return;
    pmTemplates->clear();
    QStringList lines = response.split(RecordText::RecordEnd);
    // A text that ends with the record mark splits into one part too many: two records give three
    // parts, the last of them empty.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        // "&" is part of the text, not a shortcut mark.
        QString caption = lines.at(i);
        caption.replace(u'&', QStringLiteral("&&"));
        auto* item = new QAction(caption, pmTemplates);
        item->setObjectName(QStringLiteral("miTemplate") + QString::number(i));
        // The action keeps the raw text apart from its caption, so TemplateClick does not put
        // doubled ampersands into the message.
        item->setData(lines.at(i));
        pmTemplates->addAction(item);
    }
}

void TFMessage::TemplateClick(QAction* item)
{
    if (!item)
        return;
    // The template replaces whatever stands in the editor, and the tick below makes it a message
    // to everyone unless the operator takes it off.
    mMessage->setPlainText(item->data().toString());
    chbSendAll->setChecked(true);
}

// ---------------------------------------------------------------- finding, sorting, copying

void TFMessage::sgMessagesDblClick()
{
    const int row = sgMessages->Row();
    if (row < sgMessages->FixedRows() || row >= sgMessages->RowCount())
        return;
    // The sender is the one to answer. When the operator sent the message, the recipient is taken
    // instead, and a message from operator to operator picks nobody.
    QString party = sgMessages->Cells(0, row);
    if (party == KOperator) {
        party = sgMessages->Cells(1, row);
        if (party == KOperator)
            return;
    }
    // NameOfID's form is split at the first bracket: "A ( B)" gives name A and firm B. A party
    // shown by its bare id has no bracket and an empty firm.
    const qsizetype open = party.indexOf(u'(');
    const QString name = (open < 0 ? party : party.left(open)).trimmed();
    if (name.isEmpty() || name == KAll)
        return;
    QString firm;
    if (open >= 0) {
        // The last closing bracket ends the firm, so brackets inside its name survive: "A ( B
        // (C))" gives "B (C)".
        const qsizetype close = party.lastIndexOf(u')');
        firm = party.mid(open + 1, (close > open ? close : party.size()) - open - 1).trimmed();
    }

    // The firm filter is lifted first, since the trader may be filtered out of the grid at the
    // moment.
    cbFirms->setCurrentIndex(0);
    FillTradersGrid();
    // Of namesakes the one of the firm named in the message.
    int found = -1;
    for (int r = 1; r < sgTraders->RowCount(); ++r) {
        if (sgTraders->Cells(2, r) != name)
            continue;
        // The first namesake is the fallback; the search goes on and a later one from the right
        // firm takes its place.
        if (found < 0)
            found = r;
        const QString id = sgTraders->Cells(1, r);
        bool sameFirm = false;
        for (qsizetype i = 0; i + 2 < FTraders.size(); i += 3)
            if (FTraders.at(i + 1) == id) {
                sameFirm = FTraders.at(i + 2).trimmed() == firm;
                break;
            }
        if (sameFirm) {
            found = r;
            break;
        }
    }
    if (found < 0)
        return;
    sgTraders->SetRow(found);
    bool can = true;
    // The recipient is set by a direct call, so it does not depend on SetRow raising the select
    // event when the row is already current.
    sgTradersSelectCell(2, found, can);
}

void TFMessage::sgMessagesMouseDown(Qt::MouseButton button, int ACol, int ARow)
{
    if (ARow == 0 && ACol >= 0 && button == Qt::LeftButton)
        SortGrid(sgMessages, ACol, FOrderColMsg, FOrderDivisionMsg);
}

void TFMessage::SortGrid(TStringGrid* grid, int col, int& orderCol, int& orderDivision)
{
    // A second click on the same column turns 1 into -1 and reverses the order; another column
    // starts ascending.
    orderDivision = col == orderCol ? -orderDivision : 1;
    orderCol = col;
    const int first = grid->FixedRows();
    const int cols = grid->ColCount();
    // The rows are sorted as copies and written back whole, so the cells of a row stay together.
    // FTraders and FMessages keep their own order.
    std::vector<QStringList> rows;
    for (int r = first; r < grid->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells.append(grid->Cells(c, r));
        rows.push_back(std::move(cells));
    }
    // Each row in turn takes the first of the rows below it, code unit by code unit.
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j) {
            // The cells are compared as text, so 10 comes before 9. Rows with equal text may
            // change places: sorting b1, b2, a by the letter swaps a with b1 and gives a, b2, b1.
            const int cmp = QString::compare(rows[j].at(col), rows[i].at(col), Qt::CaseSensitive);
            if ((orderDivision > 0 && cmp < 0) || (orderDivision < 0 && cmp > 0))
                std::swap(rows[i], rows[j]);
        }
    grid->BeginUpdate();
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < cols; ++c)
            grid->SetCells(c, first + int(i), rows[i].at(c));
    grid->EndUpdate();
    grid->viewport()->update();
}

void TFMessage::miCopyTextClick()
{
    const int row = sgMessages->Row();
    if (row < sgMessages->FixedRows())
        return;
    // The text comes from the grid and not from FMessages, because after a sort the row number no
    // longer tells which message it is.
    QApplication::clipboard()->setText(sgMessages->Cells(3, row));
}
