#include "client/demands/EntryEditors.h"

#include "client/demands/PriceStep.h"
#include "platform/StringGrid.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

TGridPriceEditor::TGridPriceEditor(const QString& name, TStringGrid* grid, QWidget* parent)
    : QObject(parent), FGrid(grid), FEdit(new QLineEdit(parent))
{
    setObjectName(name + QStringLiteral("Editor"));
    FEdit->setObjectName(name);
    FEdit->hide();
    FEdit->installEventFilter(this);
}

bool TGridPriceEditor::IsOpen() const
{
    return !FEdit->isHidden();
}

QString TGridPriceEditor::Text() const
{
    return FEdit->text();
}

bool TGridPriceEditor::Open(int col, int row, int key)
{
    if (row < 1 || row >= FGrid->RowCount() || col < 0 || col >= FGrid->ColCount())
        return false;
    FRow = row;
    FCol = col;
    // Laid exactly over the cell: the grid's place in the parent plus the cell's in the grid.
    const QRect cell = FGrid->CellRect(col, row);
    FEdit->setGeometry(FGrid->x() + cell.x(), FGrid->y() + cell.y(), FGrid->ColWidths(col), FGrid->RowHeights(row));
    QString text;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = FGrid->Cells(col, row).remove(u' ');
    else
        text = QString(QChar(u'0' + (key - Qt::Key_0)));
    FEdit->setText(text);
    FEdit->deselect();
    FEdit->setCursorPosition(int(text.size()));
    FEdit->show();
    FEdit->raise();
    FEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

void TGridPriceEditor::Hide()
{
    FEdit->hide();
}

bool TGridPriceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FEdit)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FGrid->setFocus();   // commits
            Hide();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Hidden before the focus moves, so nothing is committed.
            Hide();
            FGrid->setFocus();
            return true;
        }
        const QString text = key->text();
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && !text.isEmpty() &&
            !PriceStep::PriceEditorAccepts(text.at(0)))
            return true;
    } else if (event->type() == QEvent::FocusOut && IsOpen()) {
        // Hidden first: a box the commit shows takes the focus once more.
        Hide();
        if (OnExit)
            OnExit();
    }
    return false;
}

namespace {

class TCalendarOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int k = static_cast<QKeyEvent*>(event)->key();
            return k != Qt::Key_Tab && k != Qt::Key_Backtab;
        }
        case QEvent::Wheel:
            // Not taken here: the wheel goes on to the widgets around the picker.
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void TakeDateFromCalendarOnly(QDateEdit* picker)
{
    auto* guard = new TCalendarOnly(picker);
    picker->installEventFilter(guard);
    // The line edit inside takes the keys while it has the focus.
    for (QObject* child : picker->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->installEventFilter(guard);
}
