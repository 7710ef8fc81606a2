#include "client/common/ExceptionText.h"

#include "platform/Exception.h"

QString ExceptionText(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}
