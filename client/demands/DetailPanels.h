#pragma once
// The layout the demand detail panels share (the own and counter demands' information, the
// correction panels): a grey panel with a darker caption column whose captions stand
// ValueOffset higher than their values, the values at x FieldLeft, rows of RowStep pixels, as
// the group field labels expect; and the dark title bar above such a panel.
#include <QString>

#include <span>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace DetailPanels {

constexpr int FieldLeft = 155;
constexpr int ValueOffset = 22;
constexpr int RowStep = 20;

// A caption in the caption column at y.
QLabel* AddCaption(QWidget* column, const QString& name, const QString& caption, int y);

// The panel and its caption column (fields).
QWidget* NewDetailPanel(const QString& name, const QString& fieldsName, QWidget*& fields, QWidget* parent);

// One caption-and-value row: the value label goes to *Value, named "lbl" + Name; its caption
// "lblField" + Name.
struct TFieldRow {
    QLabel** Value;
    const char* Name;
    const char* Caption;
};
// The rows from y down, one RowStep each, the values made by addValue(panel, name, y); the y
// after the last row.
int AddFieldRows(QWidget* column, QWidget* panel, std::span<const TFieldRow> rows, int y,
                 QLabel* (*addValue)(QWidget* panel, const QString& name, int y));

// A title bar in dark grey with its caption in light blue; the caller adds the caption and
// the bar's other controls to Layout (its margins 6, verticalMargin, rightMargin, verticalMargin).
struct TTitleBar {
    QWidget* Bar;
    QHBoxLayout* Layout;
    QLabel* Caption;
};
TTitleBar NewTitleBar(const QString& name, const QString& captionName, const QString& caption, int rightMargin,
                      QWidget* parent, int verticalMargin = 2);

} // namespace DetailPanels
