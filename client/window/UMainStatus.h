#pragma once
// The user's message for the text of an exception of a trading-service call: the first
// matching rule wins. Free of widgets, so the rules can be checked as a table.
#include <QString>

struct TExceptionMessage {
    QString Message;
    bool AllowBox = true;      // false: the status line only ("text/xml" replies)
    bool StopPolling = false;  // the registration refusal: polling stops for good
};

TExceptionMessage ChooseExceptionMessage(const QString& strExMessage, int sessionStage, int userRole);
