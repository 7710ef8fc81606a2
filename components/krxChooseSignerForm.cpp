/*
 * Builds a small fixed-size dialog with a combo box of certificate names and lets the user accept
 * one or cancel. SetItems fills the box and clears the selection; each change of selection then
 * passes through edtCertNameChange, which decides whether the choose button is enabled. The choice
 * itself stays in edtCertName.
 */
#include "components/krxChooseSignerForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TChooseSignerForm::TChooseSignerForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ChooseSignerForm"));
    setWindowTitle(QStringLiteral("Выберите сертификат для подписи:"));
    setFixedSize(428, 119);

    lblOwner = new QLabel(QStringLiteral("Владелец:"), this);
    lblOwner->setObjectName(QStringLiteral("lblOwner"));
    lblOwner->setGeometry(8, 12, 412, 16);

    edtCertName = new QComboBox(this);
    edtCertName->setObjectName(QStringLiteral("edtCertName"));
    edtCertName->setEditable(false);
    edtCertName->setGeometry(8, 32, 412, 24);
    lblOwner->setBuddy(edtCertName);

    btnChoose = new QPushButton(QStringLiteral("Выбрать"), this);
    btnChoose->setObjectName(QStringLiteral("btnChoose"));
    btnChoose->setGeometry(264, 82, 75, 25);
    btnChoose->setDefault(true);
    btnChoose->setEnabled(false);

    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(345, 82, 75, 25);
    // Otherwise Cancel would become the default button whenever it had the focus, and Enter would
    // reject.
    btnCancel->setAutoDefault(false);

    connect(edtCertName, &QComboBox::currentIndexChanged, this, [this] { edtCertNameChange(); });
    connect(btnChoose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TChooseSignerForm::SetItems(const QStringList& names)
{
    edtCertName->clear();
    edtCertName->addItems(names);
    // The box chooses its first item by itself; the user is to choose.
    edtCertName->setCurrentIndex(-1);
    // Called directly because an empty list leaves the index at -1 throughout, so no change signal
    // need arrive to refresh the button and tooltip.
    edtCertNameChange();

    // Certificate names are long: the list drops down wide enough to read them whole.
    QAbstractItemView* view = edtCertName->view();
    // A 500-pixel name with a 1-pixel frame needs 500 + 2 + 24 = 526; a 1920-pixel screen caps
    // that at 1904. Short names still get at least the box's own width.
    int width = view->sizeHintForColumn(0) + 2 * view->frameWidth() + 24;
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        width = qMin(width, s->availableGeometry().width() - 16);
    view->setMinimumWidth(qMax(width, edtCertName->width()));
}

void TChooseSignerForm::edtCertNameChange()
{
    // The closed box may cut a long name short; the tooltip shows it whole.
    edtCertName->setToolTip(edtCertName->currentText());
    btnChoose->setEnabled(edtCertName->currentIndex() >= 0);
}

void TChooseSignerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtCertName->setFocus(Qt::OtherFocusReason);
}
