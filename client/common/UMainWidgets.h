#pragma once
// The small control factories the main window and its areas build their controls with: each
// control gets its objectName, and labels show their text as plain text.
#include "platform/PanelButton.h"

#include <QString>

class QLabel;
class QWidget;

namespace MainWidgets {

// A colour 0xBBGGRR as a style-sheet colour ("#rrggbb").
QString Css(quint32 bgr);

// A plain-text label.
QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent);

// A panel button 26 pixels high at the least.
TPanelButton* NewButton(const QString& name, const QString& caption, TPanelButton::THighlight look, QWidget* parent,
                        bool focusStyles = false);

// A grey button 24 pixels high that the mouse and the focus highlight and Tab reaches (the
// traders tab's and the deposit frame's buttons).
TPanelButton* NewGreyButton(const char* name, const QString& caption, QWidget* parent);

} // namespace MainWidgets
