// The payment-condition data as the dialog loads it: the moments and conditions of the
// session's reference lists and a demand's terms, all read from the same text; then the
// share changed and the terms saved as the user would.
#include "fuzz/FuzzApp.h"
#include "fuzz/PlainSplit.h"

#include "client/common/UMisc.h"
#include "client/demands/SaleDemandsList.h"
#include "client/demands/UPaymentConditions.h"
#include "platform/Formats.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstddef>
#include <cstdint>

using plain::Check;

namespace {

// The name the dialog should give a moment id: that of the first moment record of the id.
QString MomentName(const QStringList& moments, int id)
{
    for (qsizetype i = 0; i + 2 < moments.size(); i += MiscRecord::PaymentMoment)
        if (id >= 0 && StrToIntDef(moments.at(i), -1) == id)
            return moments.at(i + 1);
    return QString();
}

void CheckMoments(const QComboBox* box, const QStringList& moments)
{
    for (int i = 0; i < box->count(); ++i)
        Check(box->itemText(i) == MomentName(moments, box->itemData(i).toInt()));
    Check(box->count() == 0 || box->currentIndex() >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzapp::EnsureApplication();
    TMessageBoxAnswerer boxes(mrOk);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ResetMiscListsForTest();
    AppendPaymentMoments(text);
    AppendPaymentConditions(text);
    const TPayConditionData terms = SaleDemands::PayConditionOf(TResponseText::ReadSingle(text));
    const QStringList moments = MiscLists.PaymentMoments;
    {
        TFPaymentConditions dialog(nullptr, {}, QStringLiteral("KEY"), MiscLists.Volumes, moments,
                                   MiscLists.PaymentConditions, terms);
        CheckMoments(dialog.cbPrepaymentMoment, moments);
        CheckMoments(dialog.cbDelayMoment, moments);
        // The deferral is what the prepayment leaves.
        Check(StrToIntDef(dialog.neDelay->text(), -1) == 100 - StrToIntDef(dialog.nePrepayment->text(), -1));
        for (const char* share : {"0", "50", "100"}) {
            dialog.nePrepayment->setText(QLatin1String(share));
            CheckMoments(dialog.cbPrepaymentMoment, moments);
            CheckMoments(dialog.cbDelayMoment, moments);
            if (dialog.cbPrepaymentMoment->count() > 1) {
                dialog.cbPrepaymentMoment->setCurrentIndex(1);
                dialog.cbPrepaymentMomentChange();
                CheckMoments(dialog.cbDelayMoment, moments);
            }
            dialog.btnSaveClick();
        }
    }
    ResetMiscListsForTest();
    return 0;
}
