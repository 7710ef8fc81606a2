#pragma once
// The small control factories the main window and its areas build their controls with: each
// control gets its objectName, and labels show their text as plain text.
#include "platform/PanelButton.h"

#include <QString>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QWidget;
class TRecordFields;

namespace MainWidgets {

// A colour 0xBBGGRR as a style-sheet colour ("#rrggbb").
QString Css(quint32 bgr);

// A plain-text label.
QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent);

// A panel button minHeight pixels high at the least.
TPanelButton* NewButton(const QString& name, const QString& caption, TPanelButton::THighlight look, QWidget* parent,
                        bool focusStyles = false, int minHeight = 26);
// The grey buttons of the demand lists, which show the focus.
TPanelButton* NewListButton(const QString& name, const QString& caption, QWidget* parent);

// A grey button 24 pixels high that the mouse and the focus highlight and Tab reaches (the
// traders tab's and the deposit frame's buttons).
TPanelButton* NewGreyButton(const char* name, const QString& caption, QWidget* parent);

// A read-only memo.
QPlainTextEdit* NewMemo(const QString& name, QWidget* parent);
// A read-only memo without a frame on the detail panels: dark text on `background` (a
// style-sheet colour or "transparent"), bold when asked.
QPlainTextEdit* NewFlatMemo(const QString& name, const QString& background, bool bold, QWidget* parent);

// A side panel's scroll area: its content resized to its width, no frame, and no horizontal
// bar unless asked.
QScrollArea* NewScrollArea(const QString& name, QWidget* parent,
                           Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff);
// A widget filled with the colour 0xBBGGRR (the panels' grey contents).
QWidget* NewFilledWidget(const QString& name, quint32 bgr, QWidget* parent = nullptr);

// A panel's controls for the lot of a demand's or deal's record; a panel without one leaves
// it null.
struct TLotControls {
    QLabel* NumLot = nullptr;
    QLabel* LotValue = nullptr;   // the volume and its unit
    QLabel* Act = nullptr;
    QLabel* Valuta = nullptr;
    QLabel* Certificate = nullptr;
    QPlainTextEdit* Location = nullptr;
    QPlainTextEdit* DeliveryPeriod = nullptr;
    QPlainTextEdit* PayCondition = nullptr;
    QPlainTextEdit* AddInfo = nullptr;
};
// The record's lot fields into the controls the panel has.
void FillLotControls(const TLotControls& controls, const TRecordFields& record);

} // namespace MainWidgets
