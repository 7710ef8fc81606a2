#pragma once
// The payment terms of a demand: the prepayment share with its term and moment, the deferral
// with its term and moment. The moments offered follow the payment conditions the exchange
// allows; the wording of the condition comes from the trading service and is shown read-only.
#include "client/common/UMisc.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class IENGL_SERV;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFPaymentConditions : public QDialog {
    Q_OBJECT

public:
    // The trading service; the dialog puts its own session key into the header of each call.
    using TServiceGetter = std::function<IENGL_SERV&()>;

    // Loads the dialog from the record (the change handlers run for every value that differs
    // from what its edit holds, and may already ask the service or show a box).
    TFPaymentConditions(QWidget* owner, TServiceGetter varnelIntf, const QString& sessionKey,
                        const QStringList& volumes, const QStringList& moments, const QStringList& conditions,
                        const TPayConditionData& payConditionData);

    // The accepted terms once the dialog closed with OK; else the record as it came.
    const TPayConditionData& PayConditionData() const { return FPayConditionData; }

    // The terms of a demand edited in the dialog, with the session's volumes, moments and
    // conditions: the dialog works on a copy, run (exec, or a test's stand-in) shows it, and
    // data takes the saved terms only when it closed with OK.
    static bool Edit(QWidget* owner, TServiceGetter varnelIntf, const QString& sessionKey, TPayConditionData& data,
                     const std::function<int(QDialog& dialog)>& run);

    // 1 full prepayment, 2 prepayment and deferral, 3 no prepayment.
    static int PaymentTypeOf(int prepayment);

    QGroupBox* gbPrepayment;
    QLineEdit* nePrepayment;
    QLineEdit* nePrepaymentPeriod;
    QComboBox* cbPrepaymentPeriod;
    QComboBox* cbPrepaymentMoment;
    QGroupBox* gbDelay;
    QLineEdit* neDelay;
    QLineEdit* neDelayPeriod;
    QComboBox* cbDelayPeriod;
    QComboBox* cbDelayMoment;
    QPlainTextEdit* mPayCondition;
    QPushButton* btnSave;
    QPushButton* btnClose;

    // Handlers, public so the callers' tests can drive them as the user would.
    void nePrepaymentChange();
    void nePrepaymentPeriodChange();
    void neDelayPeriodChange();
    void cbPrepaymentMomentChange();
    void cbDelayMomentChange();
    void btnSaveClick();
    void btnCloseClick();

private:
    void LoadFromData();
    void FillPrepaymentMoments();
    void FillDelayMoments();
    void UpdateDayUnits();
    void RequestConditionText();
    QString ConditionTextRequest() const;
    QString MomentName(int momentId) const;
    // Index of the moment's record in FlstMoments, -1 when unknown.
    int FindMoment(int momentId) const;
    // Moment id -> index of its first record, built once: every condition looks its moments up.
    void IndexMoments();

    TServiceGetter FVarnelIntf;
    QString FSessionKey;
    QStringList FlstMoments;
    QHash<int, int> FMomentIndex;
    QStringList FlstVolumes;
    QStringList FlstConditions;
    TPayConditionData FPayConditionData;
};
