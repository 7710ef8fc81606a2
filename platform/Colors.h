#pragma once
// Windows colour values 0xBBGGRR (blue in the high byte, red in the low byte).
#include <QColor>

inline QColor BGRToColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline quint32 ColorToBGR(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}
