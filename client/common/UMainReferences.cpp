// The reference lists of the session as the main window loads them, and the lookups and
// run-time labels built on them.
#include "client/common/UMainReferences.h"

#include "client/service/ENGL_SERVIntf.h"
#include "client/common/AreaHost.h"
#include "client/common/SessionContext.h"
#include "client/common/UMainGoods.h"
#include "client/common/UMisc.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>

namespace {

// Begins a request with ID_SESSION, so that it stays the first field. Callers may chain more
// fields and must close with Text(RequestEndOf(...)) to get the string to send.
TRequestText SessionRequest(int sessionId)
{
    return TRequestText().AddInt(QStringLiteral("ID_SESSION"), sessionId);
}

// One reference list's call, a failure kept quiet: the reply appended when the call succeeds;
// false only when the call raised.
template <class TCall, class TAppend>
bool LoadList(TAreaHost& host, const TCall& call, const TAppend& append)
{
    // Declared outside the wrapper because CallService hands over only the service and the two
    // error outputs; the wrapper captures this string by reference to bring the reply out.
    QString response;
    TAreaHost::TCallOutcome outcome;
    const auto withReply = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return call(s, response, errMsg, errCode);
    };
    // Three outcomes: success appends the reply and gives true; an exception gives false; a call
    // that fails without raising appends nothing and still gives true. That is why the callers
    // also test their list for emptiness: a first load that fails quietly ends as true && false,
    // while a list that already has entries passes.
    if (host.CallService(withReply, TAreaHost::TOnException::Swallow, &outcome))
        append(response);
    else if (outcome.Raised)
        return false;
    return true;
}

} // namespace

const QString TReferenceLists::CuttingFieldsFailure = QStringLiteral(
    "Возникла ошибка при получении списка полей для построения интерфейса. Пожалуйста, перезапустите программу.");
const QString TReferenceLists::DeliveryTermsFailure =
    QStringLiteral("Возникла ошибка при получении сроков поставки. Пожалуйста, перезапустите программу.");
const QString TReferenceLists::PaymentMomentsFailure =
    QStringLiteral("Возникла ошибка при получении моментов оплаты. Пожалуйста, перезапустите программу.");
const QString TReferenceLists::PaymentConditionsFailure =
    QStringLiteral("Возникла ошибка при получении условий оплаты. Пожалуйста, перезапустите программу.");

// Both references are kept, so the host and the session must outlive this object. Requests read
// the session at the time of each call, so a later change of SessionId takes effect by itself. The
// boxes are null until SetBoxes runs, which must precede the loaders that use them.
TReferenceLists::TReferenceLists(TAreaHost& host, const TSessionContext& session) : FHost(host), FSession(session) {}

// Succeeds whenever the call does, even with an empty reply. Both kinds of failure return false;
// exceptionShown tells them apart, so the caller can avoid a second message for an exception
// already shown.
bool TReferenceLists::GetCurrencyList(bool* exceptionShown)
{
    const QString request = SessionRequest(FSession.SessionId).Text(RequestEndOf(u"GetSessionCurrency"));
    QString response;
    TAreaHost::TCallOutcome outcome;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetSessionCurrency(request, response, errMsg, errCode);
    };
    const bool ok = FHost.CallService(call, TAreaHost::TOnException::Show, &outcome);
    // Written before the early return, so the caller's flag is set on success and on failure
    // alike.
    if (exceptionShown)
        *exceptionShown = outcome.Raised;
    if (!ok)
        return false;
    // The append comes first because FillCurrencyCombo is given just the combo and no reply.
    AppendCurrencies(response);
    FillCurrencyCombo();
    return true;
}

// The terms go into the shared MiscLists, not into a member. True needs both a call that did not
// raise and at least one term in the list.
bool TReferenceLists::GetDeliveryTerms()
{
    const QString request = SessionRequest(FSession.SessionId).Text(RequestEndOf(u"GetAllDeliveryPeriod"));
    const auto call = [&](IENGL_SERV& s, QString& response, QString& errMsg, int& errCode) {
        return s.GetAllDeliveryPeriod(request, response, errMsg, errCode);
    };
    return LoadList(FHost, call, [](const QString& response) { AppendDeliveryTerms(response); }) &&
           !MiscLists.DeliveryTerms.isEmpty();
}

void TReferenceLists::GetClientBranches()
{
    // A negative id means no session: the user sees a status text and no request is sent. Zero
    // passes as a session.
    if (FSession.SessionId < 0) {
        FHost.ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = SessionRequest(FSession.SessionId)
                                .AddInt(QStringLiteral("ID_NAPRAV"), FSession.TraderSide)
                                .Text(RequestEndOf(u"GetBranchesList"));
    QString response;
    if (FHost.CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetBranchesList(request, response, errMsg, errCode);
        }))
        AppendBranches(response);
}

void TReferenceLists::GetBuyerClients()
{
    if (FSession.SessionId < 0) {
        FHost.ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = SessionRequest(FSession.SessionId)
                                .AddInt(QStringLiteral("ID_NAPRAV"), FSession.TraderSide)
                                .Text(RequestEndOf(u"GetBuyerClients"));
    QString response;
    // Leaving here, before the clears, keeps the previous clients in the boxes when the call
    // fails.
    if (!FHost.CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetBuyerClients(request, response, errMsg, errCode);
        }))
        return;
    FBoxes.cbBuyClientCode->clear();
    FBoxes.cbEditClientCode->clear();
    FBoxes.cbPer3ClientCode->clear();
    FBoxes.lbClientsList->clear();
    const TResponseText records(response);
    for (int i = 0; i < records.Count(); ++i) {
        const QString name = records[i].Field(u"NAME_CLIENT");
        // Id first, then name: ClientIdByName and ClientNameById search this list by that pairing,
        // so the two must be added together and in this order.
        FClients << records[i].Field(u"ID_CLIENT") << name;
        // The trader's side decides which combos get the clients. With side 1 and three clients,
        // the edit and period-3 combos hold three names each and the buy combo none; with another
        // side it is the reverse. The list box takes the names in both cases.
        if (FSession.TraderSide != 1) {
            FBoxes.cbBuyClientCode->addItem(name);
        } else {
            FBoxes.cbEditClientCode->addItem(name);
            FBoxes.cbPer3ClientCode->addItem(name);
        }
        FBoxes.lbClientsList->addItem(name);
    }
    for (QComboBox* c : {FBoxes.cbEditClientCode, FBoxes.cbPer3ClientCode, FBoxes.cbBuyClientCode})
        if (c->count() > 0)
            c->setCurrentIndex(0);
    // Enabled only when there is a choice: two clients enable it, while a single client stays
    // selected in a disabled box. On side 1 it is empty and therefore disabled.
    FBoxes.cbBuyClientCode->setEnabled(FBoxes.cbBuyClientCode->count() > 1);
}

// Sends no request text, so it does not depend on the session. It must succeed before
// CountCuttingFields, FindCuttingField and FillCuttingDetailLabels are of use, since they all work
// on FCuttingFields.
bool TReferenceLists::GetCuttingFields()
{
    const auto call = [](IENGL_SERV& s, QString& response, QString& errMsg, int& errCode) {
        return s.GetAllInterTrMod(response, errMsg, errCode);
    };
    return LoadList(FHost, call, [this](const QString& response) { AppendCuttingFields(FCuttingFields, response); }) &&
           !FCuttingFields.isEmpty();
}

bool TReferenceLists::GetPaymentMomentsList()
{
    const auto call = [](IENGL_SERV& s, QString& response, QString& errMsg, int& errCode) {
        return s.GetPaymentMoments(response, errMsg, errCode);
    };
    return LoadList(FHost, call, [](const QString& response) { AppendPaymentMoments(response); }) &&
           !MiscLists.PaymentMoments.isEmpty();
}

bool TReferenceLists::GetPaymentConditionsList()
{
    const auto call = [](IENGL_SERV& s, QString& response, QString& errMsg, int& errCode) {
        return s.GetPaymentConditions(response, errMsg, errCode);
    };
    return LoadList(FHost, call, [](const QString& response) { AppendPaymentConditions(response); }) &&
           !MiscLists.PaymentConditions.isEmpty();
}

void TReferenceLists::GetVatRates()
{
    QString response;
    if (!FHost.CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) { return s.GetAllAct(response, errMsg, errCode); }))
        return;
    const TResponseText records(response);
    // The name is the visible text and the rate is the item's data, with -1 as the fallback.
    for (int i = 0; i < records.Count(); ++i)
        FBoxes.cbBuyAct->addItem(records[i].Field(u"NDS_NAME"), records[i].IntField(u"NDS_VAL", -1));
}

bool TReferenceLists::GetDealUnits()
{
    // An open drop-down is left alone, since clearing it would remove the rows the user is
    // choosing from. The skipped reload counts as success.
    if (FBoxes.cbDealsUnit->view()->isVisible())
        return true;
    // Taken before the clear below, which would lose it. The text is kept rather than the row,
    // because the new list may order the units differently.
    const QString remembered = FBoxes.cbDealsUnit->currentText();
    const QString request = SessionRequest(FSession.SessionId)
                                .AddInt(QStringLiteral("SELF_DEAL"), SelectedComboId(FBoxes.cbDealFilter))
                                .Text(RequestEndOf(u"GetDealsEdIzm"));
    QString response;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetDealsEdIzm(request, response, errMsg, errCode);
    };
    if (!FHost.CallService(call, TAreaHost::TOnException::Swallow))
        return false;
    FBoxes.cbDealsUnit->clear();
    LoadDealUnits(response);
    // Steps one unit record at a time and shows its first string. The test on i + 1 skips a
    // trailing record that lacks its second string.
    for (int i = 0; i + 1 < MiscLists.DealUnits.size(); i += MiscRecord::DealUnit)
        FBoxes.cbDealsUnit->addItem(MiscLists.DealUnits.at(i));
    const int again = FBoxes.cbDealsUnit->findText(remembered);
    // The former unit if it is still listed, else the first row, else -1 for an empty list. In
    // that last case the method returns false although the call succeeded.
    FBoxes.cbDealsUnit->setCurrentIndex(again >= 0 ? again : (FBoxes.cbDealsUnit->count() > 0 ? 0 : -1));
    return FBoxes.cbDealsUnit->currentIndex() >= 0;
}

void TReferenceLists::GetFinanceSources(int demandId)
{
    // Both rows are read before the clears, which reset the current index to -1. The clears
    // precede the call, so a failed call leaves both combos empty.
    const int editIndex = FBoxes.cbEditFinance->currentIndex();
    const int per3Index = FBoxes.cbPer3Finance->currentIndex();
    FBoxes.cbEditFinance->clear();
    FBoxes.cbPer3Finance->clear();
    const QString request = TRequestText().AddInt(QStringLiteral("ID_DEMAND"), demandId).Text(RequestEndOf(u"GetAllFinance"));
    QString response;
    if (FHost.CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetAllFinance(request, response, errMsg, errCode);
        })) {
        const TResponseText records(response);
        for (int i = 0; i < records.Count(); ++i) {
            const QString name = records[i].Field(u"NAME_FINANCE");
            const int id = records[i].IntField(u"ID_FINANCE", -1);
            FBoxes.cbEditFinance->addItem(name, id);
            FBoxes.cbPer3Finance->addItem(name, id);
        }
    }
    // The row number is restored, not the source's id. Row 2 stays selected with three sources (2
    // < 3) but becomes -1 with two; -1 stays -1.
    FBoxes.cbEditFinance->setCurrentIndex(editIndex < FBoxes.cbEditFinance->count() ? editIndex : -1);
    FBoxes.cbPer3Finance->setCurrentIndex(per3Index < FBoxes.cbPer3Finance->count() ? per3Index : -1);
}

void TReferenceLists::FillCurrencyCombo()
{
    ::FillCurrencyCombo(FBoxes.cbDealsCurrency);
}

// The leading :: in the body is essential: the member has the same name and parameters as the free
// function, so without it the method would call itself without end.
void TReferenceLists::FillDeliveryCombos(const QString& termIds, QComboBox* combo)
{
    ::FillDeliveryCombos(termIds, combo);
}

QString TReferenceLists::ClientIdByName(const QString& name) const
{
    return ::ClientIdByName(FClients, name);
}

QString TReferenceLists::ClientNameById(const QString& id) const
{
    return ::ClientNameById(FClients, id);
}

int TReferenceLists::CountCuttingFields(int group) const
{
    return ::CountCuttingFields(FCuttingFields, group);
}

QString TReferenceLists::FindCuttingField(const QString& group, const QString& controlName) const
{
    return ::FindCuttingField(FCuttingFields, group, controlName);
}

// Fills labels that are already on the panel; ShowGroupFields has to create them first.
void TReferenceLists::FillCuttingDetailLabels(QWidget* panel, const TRecordFields& record)
{
    ::FillCuttingDetailLabels(panel, FCuttingFields, record);
}
