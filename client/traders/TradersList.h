#pragma once
// The traders list of the session as values: the GetInfoTraders request, one trader's row as
// the grid shows it, and the editing-right rules of the two buttons. No widgets here.
#include <QList>
#include <QString>
#include <QStringList>

class TRecordFields;

namespace TradersList {

constexpr int ColCount = 6;
// Column 5: the trader may not correct demands.
inline const QString NoAccess = QStringLiteral("Нет");

inline const QString AllowCaption = QStringLiteral("Разрешить редактирование");
inline const QString ForbidCaption = QStringLiteral("Запретить редактирование");
inline const QString AllowAllCaption = QStringLiteral("Разрешить редактирование всем");
inline const QString ForbidAllCaption = QStringLiteral("Запретить редактирование всем");

// The page-size choices of the traders list, and the one shown at first.
QStringList PageSizeItems();
inline const QString InitialPageSizeText = QStringLiteral("30");

struct TTradersFilter {
    QString FIO;       // trader name, as typed
    QString NameSH;    // firm, as typed
};

// GetInfoTraders: section, session, both filters (sent even when empty), first row, count.
QString InfoTradersRequest(int sectionId, int sessionId, const TTradersFilter& filter, int firstRow, int count);
// SetEditSign and SetAccessCorrection: every item ended by U+007F, no "#".
QString EditSignRequest(int sectionId, int sessionId, int editSign);
QString AccessCorrectionRequest(int sectionId, int sessionId, int accessCorrect, int traderId);

// One data row: the page number in column 0, the trader id as its object.
struct TTraderRow {
    int TraderId = 0;
    QStringList Cells = QStringList(ColCount);
};
// "Покупатель" for ID_NAPRAV 1, else "Продавец".
QString RoleText(int napr);
TTraderRow ReadTraderRow(const TRecordFields& record, int numberOnPage);
// The rows of a page: FindCount bounded by the records the response holds and by the count
// the request asked for.
QList<TTraderRow> ReadPage(const QString& response, int findCount, int asked);

// What the buttons show for EDIT_SIGN and the selected row's column 5.
struct TTraderButtons {
    bool CurEnabled = false;
    bool CurCaptionSet = false;   // the single-trader caption changes only when enabled by the row
    QString CurCaption;
    QString AllCaption;
};
TTraderButtons ButtonsFor(int editSign, const QString& accessText);
QString AllCaptionFor(int editSign);

// EDIT_SIGN that the all-traders caption stands for: 1 withdraws, 2 grants.
int EditSignForCaption(const QString& allCaption);
// ACCESS_CORRECT for the selected trader's column 5: 2 grants when it reads "Нет", else 1.
int AccessCorrectFor(const QString& accessText);

} // namespace TradersList
