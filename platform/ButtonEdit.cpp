/*
 * Puts a read-only line edit and a "..." button in one row and passes the button's click on as the
 * widget's own signal; the owner reacts to it and stores the new value with SetText.
 */
#include "platform/ButtonEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TButtonEdit::TButtonEdit(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setReadOnly(true);
    FButton = new QToolButton(this);
    FButton->setText(QStringLiteral("..."));
    FButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(FEdit, 1);
    row->addWidget(FButton);
    connect(FButton, &QToolButton::clicked, this, &TButtonEdit::ButtonClick);
}

QString TButtonEdit::Text() const
{
    return FEdit->text();
}

void TButtonEdit::SetText(const QString& text)
{
    FEdit->setText(text);
    // Shows the beginning of a text that is too long for the field.
    FEdit->setCursorPosition(0);
}
