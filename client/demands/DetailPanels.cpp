/*
 * Builds the widgets of the demand detail panels: the grey panel with its caption column, the rows
 * of captions and values, and the title bar. NewDetailPanel hands out the column that AddFieldRows
 * then fills, while the values are made on the panel itself by the caller's function.
 */
#include "client/demands/DetailPanels.h"

#include "client/common/UMainWidgets.h"
#include "platform/Colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace DetailPanels {

using MainWidgets::Css;
using MainWidgets::NewLabel;

QLabel* AddCaption(QWidget* column, const QString& name, const QString& caption, int y)
{
    QLabel* c = NewLabel(name, caption, column);
    c->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 10px;"));
    c->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Two pixels less than the row step leave a gap between captions.
    c->setGeometry(0, y, 145, RowStep - 2);
    return c;
}

QWidget* NewDetailPanel(const QString& name, const QString& fieldsName, QWidget*& fields, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, BGRToColor(0x909090));
    panel->setPalette(pal);
    fields = new QWidget(panel);
    fields->setObjectName(fieldsName);
    // The column ends at x 152, just left of the values at FieldLeft. A caption at y 40 in it
    // stands at y 62 of the panel.
    fields->setGeometry(4, ValueOffset, 148, 2000);
    return panel;
}

int AddFieldRows(QWidget* column, QWidget* panel, std::span<const TFieldRow> rows, int y,
                 QLabel* (*addValue)(QWidget* panel, const QString& name, int y))
{
    for (const TFieldRow& f : rows) {
        AddCaption(column, QStringLiteral("lblField") + QLatin1String(f.Name), QString::fromUtf8(f.Caption), y);
        *f.Value = addValue(panel, QStringLiteral("lbl") + QLatin1String(f.Name), y);
        // Three rows from y 0 stand at 0, 20 and 40, and 60 is returned for whatever follows.
        y += RowStep;
    }
    return y;
}

TTitleBar NewTitleBar(const QString& name, const QString& captionName, const QString& caption, int rightMargin,
                      QWidget* parent, int verticalMargin)
{
    TTitleBar t;
    t.Bar = new QWidget(parent);
    t.Bar->setObjectName(name);
    // A plain child widget paints its palette's window colour only with this switched on.
    t.Bar->setAutoFillBackground(true);
    QPalette pal = t.Bar->palette();
    pal.setColor(QPalette::Window, BGRToColor(0x696969));
    t.Bar->setPalette(pal);
    t.Layout = new QHBoxLayout(t.Bar);
    t.Layout->setContentsMargins(6, verticalMargin, rightMargin, verticalMargin);
    t.Caption = NewLabel(captionName, caption, t.Bar);
    t.Caption->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(Css(0x73D8F9)));
    return t;
}

} // namespace DetailPanels
