// The reference lists of the session as the main window loads them, and the lookups and
// run-time labels built on them.
#include "client/UMain.h"

#include "client/ENGL_SERVIntf.h"
#include "client/UMainGoods.h"
#include "client/UMisc.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>

namespace {

// Loads the lists behind the main window's combo boxes and name lookups, and answers those
// lookups. A loader sends its request through CallService and, on success, passes the response to
// an Append helper or adds the records to the boxes itself. FClients and FCuttingFields are shared
// state: GetBuyerClients and GetCuttingFields have to run before the client and cutting-field
// lookups can find anything. Requests that depend on the session start from this helper's
// ID_SESSION; the finance request goes by demand id instead, and some calls send no request at
// all.
TRequestText SessionRequest(int sessionId)
{
    return TRequestText().AddInt(QStringLiteral("ID_SESSION"), sessionId);
}

} // namespace

bool TFMain::GetCurrencyList(bool* exceptionShown)
{
    const QString request = SessionRequest(Session.SessionId).Text(RequestEndOf(u"GetSessionCurrency"));
    QString response;
    TCallOutcome outcome;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetSessionCurrency(request, response, errMsg, errCode);
    };
    const bool ok = CallService(call, TOnException::Show, &outcome);
    // Written before the failure return, so the caller learns on success and on failure alike
    // whether an exception was raised.
    if (exceptionShown)
        *exceptionShown = outcome.Raised;
    if (!ok)
        return false;
    AppendCurrencies(response);
    FillCurrencyCombo();
    return true;
}

bool TFMain::GetDeliveryTerms()
{
    const QString request = SessionRequest(Session.SessionId).Text(RequestEndOf(u"GetAllDeliveryPeriod"));
    QString response;
    TCallOutcome outcome;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetAllDeliveryPeriod(request, response, errMsg, errCode);
    };
    // An exception gives false at once. A refusal without an exception falls through to the last
    // line, so terms kept from an earlier load still count as success.
    if (CallService(call, TOnException::Swallow, &outcome))
        AppendDeliveryTerms(response);
    else if (outcome.Raised)
        return false;
    // A successful call that brought no terms gives false too: the result tells whether there is a
    // list to work with, not whether the service answered.
    return !MiscLists.DeliveryTerms.isEmpty();
}

void TFMain::GetClientBranches()
{
    // A negative id means no session is chosen; the call is not made and the status line says why.
    if (Session.SessionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = SessionRequest(Session.SessionId)
                                .AddInt(QStringLiteral("ID_NAPRAV"), Session.TraderSide)
                                .Text(RequestEndOf(u"GetBranchesList"));
    QString response;
    if (CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetBranchesList(request, response, errMsg, errCode);
        }))
        AppendBranches(response);
}

void TFMain::GetBuyerClients()
{
    if (Session.SessionId < 0) {
        ShowStatus(QStringLiteral("Не выбрана сессия"));
        return;
    }
    const QString request = SessionRequest(Session.SessionId)
                                .AddInt(QStringLiteral("ID_NAPRAV"), Session.TraderSide)
                                .Text(RequestEndOf(u"GetBuyerClients"));
    QString response;
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
            return s.GetBuyerClients(request, response, errMsg, errCode);
        }))
        return;
    // The boxes are emptied after the call has succeeded, so a failed call leaves the former
    // clients in place.
    FBoxes.cbBuyClientCode->clear();
    FBoxes.cbEditClientCode->clear();
    FBoxes.cbPer3ClientCode->clear();
    FBoxes.lbClientsList->clear();
    const TResponseText records(response);
    for (int i = 0; i < records.Count(); ++i) {
        const QString name = records[i].Field(u"NAME_CLIENT");
        // The id goes in before the name. ClientIdByName and ClientNameById work on this flat list
        // of pairs, so the order must not change.
        FClients << records[i].Field(u"ID_CLIENT") << name;
        // TraderSide decides which boxes get the names: side 1 fills the edit and period-3 boxes,
        // another side fills the buy box. The clients list gets the name in both cases.
        if (Session.TraderSide != 1) {
            FBoxes.cbBuyClientCode->addItem(name);
        } else {
            FBoxes.cbEditClientCode->addItem(name);
            FBoxes.cbPer3ClientCode->addItem(name);
        }
        FBoxes.lbClientsList->addItem(name);
    }
    // An empty box is passed over, so the boxes of the other side keep no selection.
    for (QComboBox* c : {FBoxes.cbEditClientCode, FBoxes.cbPer3ClientCode, FBoxes.cbBuyClientCode})
        if (c->count() > 0)
            c->setCurrentIndex(0);
    // With one client there is nothing to choose, and for side 1 this box is empty; both cases
    // disable it.
    FBoxes.cbBuyClientCode->setEnabled(FBoxes.cbBuyClientCode->count() > 1);
}

bool TFMain::GetCuttingFields()
{
    QString response;
    TCallOutcome outcome;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetAllInterTrMod(response, errMsg, errCode);
    };
    // Follows the same rule as GetDeliveryTerms: false after an exception, otherwise true when
    // FCuttingFields holds something, even from an earlier load.
    if (CallService(call, TOnException::Swallow, &outcome))
        AppendCuttingFields(FCuttingFields, response);
    else if (outcome.Raised)
        return false;
    return !FCuttingFields.isEmpty();
}

bool TFMain::GetPaymentMomentsList()
{
    QString response;
    TCallOutcome outcome;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetPaymentMoments(response, errMsg, errCode);
    };
    if (CallService(call, TOnException::Swallow, &outcome))
        AppendPaymentMoments(response);
    else if (outcome.Raised)
        return false;
    return !MiscLists.PaymentMoments.isEmpty();
}

bool TFMain::GetPaymentConditionsList()
{
    QString response;
    TCallOutcome outcome;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetPaymentConditions(response, errMsg, errCode);
    };
    if (CallService(call, TOnException::Swallow, &outcome))
        AppendPaymentConditions(response);
    else if (outcome.Raised)
        return false;
    return !MiscLists.PaymentConditions.isEmpty();
}

void TFMain::GetVatRates()
{
    QString response;
    if (!CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) { return s.GetAllAct(response, errMsg, errCode); }))
        return;
    const TResponseText records(response);
    for (int i = 0; i < records.Count(); ++i)
        FBoxes.cbBuyAct->addItem(records[i].Field(u"NDS_NAME"), records[i].IntField(u"NDS_VAL", -1));
}

bool TFMain::GetDealUnits()
{
    // An open drop-down is left alone, because rebuilding the items would pull the list away from
    // under the user. It counts as success.
    if (FBoxes.cbDealsUnit->view()->isVisible())
        return true;
    const QString remembered = FBoxes.cbDealsUnit->currentText();
    const QString request = SessionRequest(Session.SessionId)
                                .AddInt(QStringLiteral("SELF_DEAL"), SelectedComboId(FBoxes.cbDealFilter))
                                .Text(RequestEndOf(u"GetDealsEdIzm"));
    QString response;
    const auto call = [&](IENGL_SERV& s, QString& errMsg, int& errCode) {
        return s.GetDealsEdIzm(request, response, errMsg, errCode);
    };
    if (!CallService(call, TOnException::Swallow))
        return false;
    FBoxes.cbDealsUnit->clear();
    LoadDealUnits(response);
    // DealUnits is a flat list of records, MiscRecord::DealUnit strings long, and the first string
    // of a record is the text shown. The i + 1 bound leaves out a last record that has just one
    // string.
    for (int i = 0; i + 1 < MiscLists.DealUnits.size(); i += MiscRecord::DealUnit)
        FBoxes.cbDealsUnit->addItem(MiscLists.DealUnits.at(i));
    const int again = FBoxes.cbDealsUnit->findText(remembered);
    // The earlier unit is found again by its text. If it stood at 2 and is now at 1, 1 is chosen;
    // if it is gone, the first item; with no items the index is -1 and the method returns false.
    FBoxes.cbDealsUnit->setCurrentIndex(again >= 0 ? again : (FBoxes.cbDealsUnit->count() > 0 ? 0 : -1));
    return FBoxes.cbDealsUnit->currentIndex() >= 0;
}

void TFMain::GetFinanceSources(int demandId)
{
    // The choices are remembered by position, not by ID_FINANCE, and must be read before clear()
    // drops them.
    const int editIndex = FBoxes.cbEditFinance->currentIndex();
    const int per3Index = FBoxes.cbPer3Finance->currentIndex();
    FBoxes.cbEditFinance->clear();
    FBoxes.cbPer3Finance->clear();
    const QString request = TRequestText().AddInt(QStringLiteral("ID_DEMAND"), demandId).Text(RequestEndOf(u"GetAllFinance"));
    QString response;
    if (CallService([&](IENGL_SERV& s, QString& errMsg, int& errCode) {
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
    // An old position is restored while it still fits: index 2 of 3 items stays 2, but with 2
    // items 2 < 2 fails and nothing is selected. After a failed call both boxes are empty and end
    // at -1.
    FBoxes.cbEditFinance->setCurrentIndex(editIndex < FBoxes.cbEditFinance->count() ? editIndex : -1);
    FBoxes.cbPer3Finance->setCurrentIndex(per3Index < FBoxes.cbPer3Finance->count() ? per3Index : -1);
}

void TFMain::FillCurrencyCombo()
{
    ::FillCurrencyCombo(FBoxes.cbDealsCurrency);
}

// The leading :: is essential: without it the call would find this method, whose parameters match,
// and recurse without end.
void TFMain::FillDeliveryCombos(const QString& termIds, QComboBox* combo)
{
    ::FillDeliveryCombos(termIds, combo);
}

QString TFMain::ClientIdByName(const QString& name) const
{
    // The member name hides the free function inside the class, so the :: is needed to reach the
    // one that takes the list.
    return ::ClientIdByName(FClients, name);
}

QString TFMain::ClientNameById(const QString& id) const
{
    return ::ClientNameById(FClients, id);
}

int TFMain::CountCuttingFields(int group) const
{
    return ::CountCuttingFields(FCuttingFields, group);
}

QString TFMain::FindCuttingField(const QString& group, const QString& controlName) const
{
    return ::FindCuttingField(FCuttingFields, group, controlName);
}

void TFMain::FillCuttingDetailLabels(QWidget* panel, const TRecordFields& record)
{
    ::FillCuttingDetailLabels(panel, FCuttingFields, record);
}
