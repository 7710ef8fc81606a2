/*
 * Builds the filter row and paging strip of a list, shares out its column widths and runs a staff
 * switch against the service. Creating and placing are separate steps: the New functions make the
 * widgets, and the Place functions position them later from the returned struct. Widgets belong to
 * the panel or strip passed as parent, so the structs hold plain pointers and free nothing.
 */
#include "client/common/ListControls.h"

#include "client/common/ExceptionText.h"
#include "client/common/UMainWidgets.h"
#include "client/common/UMisc.h"
#include "platform/MessageBox.h"
#include "platform/PanelButton.h"
#include "platform/StringGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <exception>

namespace ListControls {

using MainWidgets::NewGreyButton;

QLabel* NewCentredLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

TFilterRow NewFilterRow(const TFilterNames& names, QWidget* panel)
{
    TFilterRow row;
    row.Search = new QLabel(QStringLiteral("Поиск"), panel);
    row.Search->setObjectName(QLatin1String(names.Search));
    row.First = new QLineEdit(panel);
    row.First->setObjectName(QLatin1String(names.First));
    row.Second = new QLineEdit(panel);
    row.Second->setObjectName(QLatin1String(names.Second));
    row.Set = NewGreyButton(names.Set, QStringLiteral("Применить"), panel);
    row.Set->setFixedWidth(90);
    row.Clear = NewGreyButton(names.Clear, QStringLiteral("Очистить"), panel);
    row.Clear->setFixedWidth(90);
    return row;
}

void PlaceFilterButtons(const TFilterRow& row)
{
    // QRect::right() is one less than the outer edge, hence the + 1; 4 is the gap. An edit at 100
    // with width 80 puts Set at 184, and Set's width of 90 puts Clear at 278. Set must move first,
    // as Clear is measured from it.
    row.Set->move(row.Second->geometry().right() + 1 + 4, 3);
    row.Clear->move(row.Set->geometry().right() + 1 + 4, 3);
}

TPagingStrip NewPagingStrip(const TPagingNames& names, const QString& caption, const QString& totalCaption,
                            QWidget* strip)
{
    // A label's name may be null; it becomes an empty string and NewCentredLabel then leaves the
    // label unnamed.
    auto name = [](const char* n) { return n ? QLatin1String(n) : QLatin1String(); };
    TPagingStrip p;
    p.TotalCaption = NewCentredLabel(name(names.TotalCaption), totalCaption, strip);
    p.Total = NewCentredLabel(name(names.Total), QStringLiteral("0"), strip);
    p.Caption = NewCentredLabel(name(names.Caption), caption, strip);
    p.Previous = NewGreyButton(names.Previous, QStringLiteral("<<"), strip);
    p.Previous->setFixedWidth(36);
    p.Current = NewCentredLabel(name(names.Current), QString(), strip);
    p.Current->setMinimumWidth(80);
    p.Next = NewGreyButton(names.Next, QStringLiteral(">>"), strip);
    p.Next->setFixedWidth(36);
    p.ShowBy = NewCentredLabel(name(names.ShowBy), QStringLiteral("Выводить по"), strip);
    p.Count = new QComboBox(strip);
    p.Count->setObjectName(QLatin1String(names.Count));
    return p;
}

QGridLayout* PlacePagingStrip(const TPagingStrip& p, bool totalFirst, QWidget* actions, QWidget* strip)
{
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(4, 2, 4, 2);
    // The total takes column 0 with paging in 1 to 3, or column 3 with paging in 0 to 2. Both
    // orders fill columns 0 to 3, so the fixed columns from 4 on suit either.
    const int total = totalFirst ? 0 : 3;
    const int paging = totalFirst ? 1 : 0;
    grid->addWidget(p.TotalCaption, 0, total);
    grid->addWidget(p.Total, 1, total);
    grid->addWidget(p.Caption, 0, paging, 1, 3);
    grid->addWidget(p.Previous, 1, paging);
    grid->addWidget(p.Current, 1, paging + 1);
    grid->addWidget(p.Next, 1, paging + 2);
    grid->addWidget(p.ShowBy, 0, 4);
    grid->addWidget(p.Count, 1, 4);
    grid->setColumnStretch(5, 1);
    grid->addWidget(actions, 0, 6, 2, 1, Qt::AlignVCenter);
    return grid;
}

int SetPercentWidths(TStringGrid& grid, int first, std::span<const int> percents, int width)
{
    int sum = 0;
    for (size_t i = 0; i < percents.size(); ++i) {
        // Each share is taken from the full width, not from what remains; with first = 2, three
        // percents set columns 2, 3 and 4.
        const int w = Percent(width, percents[i]);
        grid.SetColWidths(first + int(i), w);
        sum += w;
    }
    return sum;
}

bool RunSwitch(const TSwitchHost& host, const QString& question, const TSwitchCall& call,
               const std::function<void(bool ok, int errCode)>& after)
{
    // Any answer but Yes leaves before the service is touched, and `after` is not run.
    if (MessageBox(question + u'?', host.QuestionCaption, mtConfirmation, mbYesNo, mbNone, host.Parent) != mrYes)
        return false;
    QString errMsg;
    bool ok = false;
    try {
        int errCode = 0;
        ok = call(host.Service(), errMsg, errCode);
        // Runs after a refusal too, and before ErrMsg is shown, so a status text written during
        // the reload does not replace the call's own.
        after(ok, errCode);
    } catch (const std::exception& e) {
        host.ShowException(ExceptionText(e));
        // True means the question was answered Yes, not that the switch succeeded.
        return true;
    }
    host.ShowStatus(errMsg);
    if (!ok)
        MessageBox(errMsg, host.RefusalCaption, mtInformation, mbOK, mbNone, host.Parent);
    return true;
}

} // namespace ListControls
