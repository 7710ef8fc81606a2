#pragma once
// The messages tab: short messages between the traders and the session operator ("Маклер")
// within the session. Traders write to the operator; the operator writes to one trader or to
// all, picks the trader from a list that can be narrowed to one firm, and may start from a
// template. The list holds the messages received since the program started, newest last.
#include "client/service/ENGL_SERVRecords.h"

#include <QPixmap>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class IENGL_SERV;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class TPanelButton;
class TStringGrid;

struct TGridDrawState;
class TGridCanvas;

// The plain-text editor of a message: typing stops at the length limit, pasting does not
// (the text is cut when it is sent). Line breaks count as two characters, as the exchange's
// own editor counted them.
class TMessageEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMessageEdit(int maxLength, QWidget* parent = nullptr);
    // The length as counted against the limit: a line break counts twice.
    int CountedLength() const;

protected:
    // mMessageKeyPress: drops every typed character while the limit is reached; Backspace,
    // Delete, moves and shortcuts still work.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int FMaxLength;
};

class TFMessage : public QWidget {
    Q_OBJECT

public:
    // The trading service with the session key in the header of the next call.
    using TServiceGetter = std::function<IENGL_SERV&()>;
    using TTextEvent = std::function<void(const QString&)>;

    static constexpr int MaxMessageLength = 400;
    static constexpr int AllId = -1;        // "Всем"
    static constexpr int OperatorId = -2;   // "Маклер"

    TFMessage(QWidget* owner, int role, TServiceGetter tradeIntf, const QString& softwareID);
    ~TFMessage() override;

    // Wiring by the main window: the section and session every request names, its
    // ShowException and its status line.
    void SetSession(int sectionId, int sessionId);
    TTextEvent OnShowException;
    TTextEvent OnShowStatus;

    // ---- the poll's refresh, in this order (templates for the operator only)
    void GetAllTradersMsg(bool ARefreshLists);
    void GetMessages();
    void GetTemplates();
    // The three above as the poll runs them.
    void ReloadMessages();

    // A split response: records of FIO_TRADER, ID_TRADER, NAME_FIRM / of ID_FROM, ID_TO,
    // ID_MSG, MSG_TIME, MSG_TEXT.
    void SetTraders(const TResponseText& ATraders, bool ARefreshLists);
    void SetMessages(const TResponseText& AMessages);

    // "Всем", "Маклер", "name ( firm)" of a known trader, else empty.
    QString NameOfID(int id) const;

    // The id of the last message taken: the period-state request sends it as ID_MSG.
    quint32 LastMessageID() const { return FLastMessageID; }
    int CurTrader() const { return FCurTrader; }
    int Role() const { return FRole; }
    const QStringList& Firms() const { return FFirms; }
    // Three texts per trader: name, id, firm.
    const QStringList& Traders() const { return FTraders; }
    // Five texts per message: id, sender, recipient, time, text.
    const QStringList& Messages() const { return FMessages; }

    // ---- handlers
    void btnSendClick();
    void btnRefreshClick();
    void cbFirmsChange();
    void mMessageChange();
    void miCopyTextClick();
    void sgMessagesDblClick();
    void sgMessagesMouseDown(Qt::MouseButton button, int ACol, int ARow);
    void sgTradersMouseDown(Qt::MouseButton button, int ACol, int ARow);
    void sgTradersSelectCell(int ACol, int ARow, bool& CanSelect);
    void FrameResize();
    void TemplateClick(QAction* item);

    // ---- controls
    QFrame* pnMessages;
    TStringGrid* sgMessages;
    QMenu* pmMessages;
    QAction* miCopyText;
    QFrame* pnTraders;
    QLabel* lblTradersCaption;
    QLabel* lblFirm;
    QComboBox* cbFirms;
    TPanelButton* btnRefresh;
    TStringGrid* sgTraders;
    TMessageEdit* mMessage;
    QLabel* pnMessageSize;
    TPanelButton* btnSend;
    QCheckBox* chbSendAll;
    QMenu* pmTemplates;
    QPixmap ImgLstState;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes the batch from message index `from` on, until a party is unknown (unless
    // `nameUnknown`, which names such a party by its id); returns where it stopped.
    int TakeMessages(const TResponseText& batch, int from, bool nameUnknown);
    void AppendNewRows();
    void FillTradersGrid();
    void SortGrid(TStringGrid* grid, int col, int& orderCol, int& orderDivision);
    void sgMessagesDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state);
    void sgTradersDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state);
    void SizeColumns();
    // The operator's recipient row becomes current again, or no recipient is left.
    void ReselectCurTrader();
    // A reading call: an exception goes to ShowException; false also when refused.
    using TReadCall = std::function<bool(IENGL_SERV& service, QString& response, QString& errMsg, int& errCode)>;
    bool ReadResponse(const TReadCall& call, QString& response);
    void ShowExceptionText(const QString& text);
    void ShowStatusText(const QString& text);
    IENGL_SERV& Service();

    int FRole;
    int FCurTrader = 0;
    int FOrderColMsg = -1;
    int FOrderColTr = -1;
    int FOrderDivisionMsg = 1;
    int FOrderDivisionTr = 1;
    quint32 FLastMessageID = 0;
    TServiceGetter FTradeIntf;
    QString FSoftwareID;
    QStringList FFirms;
    QStringList FTraders;
    QStringList FMessages;

    int FSectionId = -1;
    int FSessionId = -1;
    int FShownMessages = 0;       // messages of FMessages already in the grid
    bool FFillingTraders = false; // the program refills the trader grid
    bool FReceiving = false;      // a batch is being taken (a box it opens lets the poll run)
};
