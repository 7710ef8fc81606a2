// The number and date readers and writers: any text read as a number or a date, any text
// used as a mask or a format, and the promise that FloatToStr's text reads back.
#include "platform/DateTime.h"
#include "platform/Formats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    double value = 0;
    if (size >= sizeof value) {
        memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    StrToIntDef(text, 0);
    StrToInt64Def(text, 0);
    double d = 0;
    TryStrToFloat(text, d);
    TDateTime t = 0;
    TryStrToDate(text, t);
    TryXSDateTimeToDateTime(text, t);

    if (std::isfinite(value)) {
        double back = 0;
        if (!TryStrToFloat(FloatToStr(value), back))
            abort();
        if (value != 0 && !(std::fabs(back / value - 1) < 1e-13))
            abort();
    }
    if (text.size() <= 256)
        FormatFloat(text, value);
    // Date-times the program can meet: years 1 to 9999.
    if (std::isfinite(value) && value > -693593 && value < 2958466) {
        FormatDateTime(text.left(64), value);
        DateTimeToXSDateTime(value);
    }
    return 0;
}
