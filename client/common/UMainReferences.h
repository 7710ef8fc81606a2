#pragma once
// The reference lists of the session as the main window loads them (clients, cutting fields,
// currencies, deal units, delivery terms, payment moments and conditions, VAT rates, finance
// sources, branches), the boxes of the areas they fill, and the lookups and run-time labels
// built on them. The service is called through the window, as every area calls it.
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QWidget;
class TAreaHost;
class TRecordFields;
class TSessionContext;

class TReferenceLists {
public:
    TReferenceLists(TAreaHost& host, const TSessionContext& session);

    // Pairs ID_CLIENT, NAME_CLIENT; quadruples STAT_GROUP, FIELD_NAME, FIELD_CAPTION,
    // FIELD_RESPONSE; the goods of the last loaded record.
    QStringList FClients;
    QStringList FCuttingFields;
    QStringList FGoodCuttingDetail;

    // exceptionShown (when given): set when the failure was an exception that ShowException
    // has already reported.
    bool GetCurrencyList(bool* exceptionShown = nullptr);
    bool GetDealUnits();
    bool GetDeliveryTerms();
    bool GetCuttingFields();
    bool GetPaymentMomentsList();
    bool GetPaymentConditionsList();
    void GetBuyerClients();
    void GetClientBranches();
    void GetVatRates();
    void GetFinanceSources(int demandId);
    void FillCurrencyCombo();
    void FillDeliveryCombos(const QString& termIds, QComboBox* combo);
    QString ClientIdByName(const QString& name) const;
    QString ClientNameById(const QString& id) const;
    int CountCuttingFields(int group) const;
    QString FindCuttingField(const QString& group, const QString& controlName) const;
    void FillCuttingDetailLabels(QWidget* panel, const TRecordFields& record);

    // The four reference lists' failure messages, in their loading order.
    static const QString CuttingFieldsFailure;
    static const QString DeliveryTermsFailure;
    static const QString PaymentMomentsFailure;
    static const QString PaymentConditionsFailure;

    // The areas' boxes that the reference lists fill; the window's wiring points them at the
    // controls of the areas that show them.
    struct TReferenceBoxes {
        QComboBox* cbDealsCurrency = nullptr;
        QComboBox* cbDealsUnit = nullptr;
        QComboBox* cbDealFilter = nullptr;   // its item's id is the deal units' SELF_DEAL
        QComboBox* cbBuyAct = nullptr;
        QComboBox* cbBuyClientCode = nullptr;
        QComboBox* cbEditClientCode = nullptr;
        QComboBox* cbPer3ClientCode = nullptr;
        QListWidget* lbClientsList = nullptr;
        QComboBox* cbEditFinance = nullptr;
        QComboBox* cbPer3Finance = nullptr;
    };
    void SetBoxes(const TReferenceBoxes& boxes) { FBoxes = boxes; }

private:
    TReferenceBoxes FBoxes;

    TAreaHost& FHost;
    const TSessionContext& FSession;
};
