#pragma once
// The pieces the traders tab and the deposit frame build their lists from alike: the filter
// row over the list, the paging strip under it, the per cent column widths, and a staff
// switch asked, called and followed by the list's reload.
#include <QString>

#include <functional>
#include <span>

class IENGL_SERV;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TPanelButton;
class TStringGrid;

namespace ListControls {

// A centred label (named unless name is empty).
QLabel* NewCentredLabel(const QString& name, const QString& text, QWidget* parent);

// "Поиск", two search edits and "Применить", "Очистить" (90 wide) on the filter panel; the
// list's resize places them over their columns.
struct TFilterRow {
    QLabel* Search;
    QLineEdit* First;
    QLineEdit* Second;
    TPanelButton* Set;
    TPanelButton* Clear;
};
struct TFilterNames {
    const char* Search;
    const char* First;
    const char* Second;
    const char* Set;
    const char* Clear;
};
TFilterRow NewFilterRow(const TFilterNames& names, QWidget* panel);
// The two buttons after the second edit.
void PlaceFilterButtons(const TFilterRow& row);

// The paging strip: the list's caption over "<<", the page and ">>"; the total's caption
// over the total; "Выводить по" over the page-size combo; then a stretch and the list's
// actions. The total stands first or after the paging.
struct TPagingStrip {
    QLabel* Caption;
    TPanelButton* Previous;
    QLabel* Current;
    TPanelButton* Next;
    QLabel* TotalCaption;
    QLabel* Total;
    QLabel* ShowBy;
    QComboBox* Count;
};
struct TPagingNames {
    const char* Caption;
    const char* Previous;
    const char* Current;
    const char* Next;
    const char* TotalCaption;
    const char* Total;
    const char* ShowBy;
    const char* Count;
};
TPagingStrip NewPagingStrip(const TPagingNames& names, const QString& caption, const QString& totalCaption,
                            QWidget* strip);
QGridLayout* PlacePagingStrip(const TPagingStrip& p, bool totalFirst, QWidget* actions, QWidget* strip);

// Columns first, first + 1, ... get their per cent share of width; the sum of the widths set.
int SetPercentWidths(TStringGrid& grid, int first, std::span<const int> percents, int width);

// A switch of the staff on a list: the question ("<question>?", Yes or No), the call, `after`
// (the list's reload, told how the call went), the call's ErrMsg to the status line and,
// when refused, into a box. An exception of the call or of `after` goes to ShowException and
// ends it. False when the question was not answered Yes.
using TSwitchCall = std::function<bool(IENGL_SERV& service, QString& errMsg, int& errCode)>;
struct TSwitchHost {
    QWidget* Parent;
    QString QuestionCaption;
    QString RefusalCaption;
    std::function<IENGL_SERV&()> Service;
    std::function<void(const QString& text)> ShowStatus;
    std::function<void(const QString& text)> ShowException;
};
bool RunSwitch(const TSwitchHost& host, const QString& question, const TSwitchCall& call,
               const std::function<void(bool ok, int errCode)>& after);

} // namespace ListControls
