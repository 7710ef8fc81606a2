/*
 * Gets a displayable text out of any standard exception and delivers it through the given handler,
 * or through a message box when that std::function is empty.
 */
#include "client/common/ExceptionText.h"

#include "platform/Exception.h"
#include "platform/MessageBox.h"

QString ExceptionText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

void ShowExceptionText(const std::function<void(const QString&)>& handler, const QString& text, QWidget* parent)
{
    if (handler)
        handler(text);
    else
        MessageBox(text, QStringLiteral("Varnelgrove"), mtInformation, mbOK, mbNone, parent);
}
