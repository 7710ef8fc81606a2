#include "platform/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray AnsiBytes(const QString& text, TAnsiUnmappable unmappable)
{
    if (unmappable == TAnsiUnmappable::Keep)
        return QStringEncoder("windows-1251").encode(text);
    // Stateless: a lone surrogate is not held back for the next call.
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    // One character (a surrogate pair counts as one) at a time, so that a SUB the text
    // really holds is told from the converter's mark for a missing one.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, n);
        const QByteArray b = encoder.encode(ch);
        bytes += (b.size() == 1 && (b.at(0) != '\x1A' || ch == QChar(0x1A))) ? b : QByteArray("?");
        i += n;
    }
    return bytes;
}

QString ThroughAnsi(const QString& text)
{
    return QStringDecoder("windows-1251").decode(AnsiBytes(text));
}
