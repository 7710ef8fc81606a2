/*
 * Makes the value move in whole steps that OnChanging can refuse, and reports each accepted step's
 * direction.
 */
#include "platform/SpinEdit.h"

#include <QLineEdit>
#include <QWheelEvent>

TSpinEdit::TSpinEdit(QWidget* parent) : QDoubleSpinBox(parent)
{
    lineEdit()->setReadOnly(true);
    setSingleStep(1);
    setKeyboardTracking(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TSpinEdit::stepBy(int steps)
{
    if (steps == 0)
        return;
    // Not limited to the range yet: with a maximum of 10, page-up from 5 proposes 15 and setValue
    // stores 10.
    const double proposed = value() + steps * singleStep();
    if (OnChanging && !OnChanging(proposed))
        return;
    setValue(proposed);
    if (OnButtonClick)
        OnButtonClick(steps < 0);
}

void TSpinEdit::wheelEvent(QWheelEvent* event)
{
    // Handled: the value only moves by the buttons and keys.
    event->accept();
}
