#pragma once
// The text of an exception as the messages show it: our own exceptions' message, else what().
#include <QString>

#include <exception>

QString ExceptionText(const std::exception& e);
