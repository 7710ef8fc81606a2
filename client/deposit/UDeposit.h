#pragma once
// The deposit tab: deposit control of the session's firms and clients, page by page, with
// the deposit amounts the exchange keeps; switches control on or off for the whole session
// and excludes one firm and client from it or takes it back.
#include "client/common/ListControls.h"
#include "client/common/PagingControls.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class IENGL_SERV;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class TGridCanvas;
class TPanelButton;
class TStringGrid;
struct TGridDrawState;
struct TViewState;

// One firm and client of the page, texts as sent.
struct TFirmDeposit {
    QString FirmID;
    QString FirmName;
    QString ClientID;
    QString ClientName;
    QString Currency;
    QString FullDeposit;
    QString FreeDeposit;
    QString LockDeposit;
    quint8 State = 0;   // 1: excluded from deposit control
};
using TFirmDepositInfo = QList<TFirmDeposit>;

using TCBSendCurrentStateProcedure = std::function<void(const QString& AStateMsg)>;

class TFDeposit : public QWidget {
    Q_OBJECT

public:
    // The trading service with the session key in the header of the next call.
    using TServiceGetter = std::function<IENGL_SERV&()>;

    TFDeposit(QWidget* owner, int sessionID, TServiceGetter tradeIntf,
              TCBSendCurrentStateProcedure cbSendCurrentStateProcedure);
    ~TFDeposit() override;

    // The main window's ShowException (a box captioned "Varnelgrove" when not wired).
    std::function<void(const QString&)> OnShowException;

    // The poll's entry: whether the session is under deposit control, then the page.
    void GetFirmsDeposit(int AIsNeedControlDeposit);
    // The role-and-period view's share: the actions panel.
    void ApplyView(const TViewState& view);

    int IsNeedControlDeposit() const { return FIsNeedControlDeposit; }
    int RecordNumber() const { return FRecordNumber; }
    int PageCount() const { return FPageCount; }
    const TFirmDepositInfo& FirmsDepositInfo() const { return FFirmsDepositInfo; }
    const QString& FormCaption() const { return FFormCaption; }

    // ---- handlers
    void btnAllFirmClick();
    void btnCurFirmClick();
    void btnFirmsSetFilterClick();
    void btnFirmsClearFilterClick();
    void btnNextPageClick();
    void btnPreviousPageClick();
    void cbFirmsCountChange();
    void sgFirmsSelectCell(int ACol, int ARow, bool& CanSelect);
    void sgFirmsResize();

    // ---- controls
    TStringGrid* sgFirms;
    QFrame* pnFilter;
    QLabel* lblSearch;
    QLineEdit* edFirmName;
    QLineEdit* edClientName;
    TPanelButton* btnFirmsSetFilter;
    TPanelButton* btnFirmsClearFilter;
    QLabel* lblClients;
    TPanelButton* btnPreviousPage;
    QLabel* rpPanCurFirm;
    TPanelButton* btnNextPage;
    QLabel* lblAllClients;
    QLabel* rpPanNumFirm;
    QLabel* lblShowBy;
    QComboBox* cbFirmsCount;
    QFrame* pnDepositActions;
    TPanelButton* btnCurFirm;
    TPanelButton* btnAllFirm;

private:
    void LoadList();
    void ClearList();
    void UpdateButtons(int row);
    // The page position into the indicator and the two buttons.
    void ApplyPaging();
    void FirstPage();
    int ShownPageSize() const;
    // A switch after its question: the call, then the list; its ErrMsg goes to the status
    // line, and into a box when refused. onDone runs when it was done with ErrCode 0.
    using TSwitchCall = std::function<bool(IENGL_SERV& service, QString& errMsg, int& errCode)>;
    void RunSwitch(const QString& question, const TSwitchCall& call, const std::function<void()>& onDone = {});
    void ShowExceptionText(const QString& text);
    void sgFirmsDrawCell(TGridCanvas& canvas, int ACol, int ARow, const QRect& rect, TGridDrawState state);

    int FSessionID;
    TServiceGetter FTradeIntf;
    QString FFormCaption;
    QString FFirmID;
    QString FClientID;
    int FRecordNumber = 1;
    int FPageCount = 30;
    TPaging FPaging{FRecordNumber, FPageCount};
    const TPageTurns FPageTurns{FPaging, [this] { ApplyPaging(); }, [this] { LoadList(); }};
    int FIsNeedControlDeposit = 0;
    TFirmDepositInfo FFirmsDepositInfo;
    TCBSendCurrentStateProcedure FCBSendCurrentStateProcedure;

    bool FFilling = false;   // the program writes the page
    ListControls::TFilterRow FFilterRow{};
};
