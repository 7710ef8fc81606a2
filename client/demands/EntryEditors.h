#pragma once
// The inputs the three entry panels share: the in-grid price editor laid over a goods cell, and
// the delivery-date pickers that take a date from their calendar only.
#include <QObject>
#include <QString>

#include <functional>

class QDateEdit;
class QLineEdit;
class QWidget;
class TStringGrid;

// An edit box over one cell of a goods grid, hidden until used. Opened with Enter (the cell's
// text without blanks) or a digit (that digit), the caret at the end; it lets through only
// Backspace, the digits and "."; Enter gives the focus back to the grid, which commits; Esc
// hides it first, so nothing is committed. Losing the focus while visible (Enter, a click
// elsewhere, the panel's OK button taking the focus as the mouse enters it) hides it and runs
// OnExit with the row and column it was opened over.
class TGridPriceEditor : public QObject {
    Q_OBJECT

public:
    // The edit box is made on `parent` (the grid's parent) with `name` as its object name.
    TGridPriceEditor(const QString& name, TStringGrid* grid, QWidget* parent);

    QLineEdit* Edit() const { return FEdit; }
    bool IsOpen() const;
    int Row() const { return FRow; }
    int Col() const { return FCol; }
    QString Text() const;

    // Opens over (col, row) for the key (Enter or a digit key); false for a cell outside the
    // goods rows.
    bool Open(int col, int row, int key);
    // Hidden without a commit.
    void Hide();

    // The commit of the text typed for (Row(), Col()); the box is hidden by then.
    std::function<void()> OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStringGrid* FGrid;
    QLineEdit* FEdit;
    int FRow = -1;
    int FCol = -1;
};

// A delivery-date picker that takes its date from the drop-down calendar only: typed keys are
// dropped (Tab still moves on) and a wheel over it goes on to the panel around it, so a
// panel scrolled by the wheel never changes a date.
void TakeDateFromCalendarOnly(QDateEdit* picker);
