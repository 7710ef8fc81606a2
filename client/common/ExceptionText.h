#pragma once
// The text of an exception as the messages show it: our own exceptions' message, else what().
#include <QString>

#include <exception>
#include <functional>

class QWidget;

QString ExceptionText(const std::exception& e);

// A frame's exception text: to the window's handler where it is wired, else into a box
// captioned "Varnelgrove" over `parent`.
void ShowExceptionText(const std::function<void(const QString&)>& handler, const QString& text, QWidget* parent);
