#include "components/krxEnterPasswordForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TEnterPasswordForm::TEnterPasswordForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EnterPasswordForm"));
    setWindowTitle(QStringLiteral("Введите пароль для доступа к личному ключу"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(418, 102);

    lblPassword = new QLabel(QStringLiteral("Пароль:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    lblPassword->setGeometry(8, 10, 402, 16);

    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setGeometry(8, 30, 402, 22);
    lblPassword->setBuddy(edtPassword);

    btnOk = new QPushButton(QStringLiteral("Ввод"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(254, 66, 75, 25);
    btnOk->setDefault(true);

    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(335, 66, 75, 25);
    btnCancel->setAutoDefault(false);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TEnterPasswordForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtPassword->setFocus(Qt::OtherFocusReason);
}
