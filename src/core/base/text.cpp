#include "core/base/text.h"

#include <QList>

namespace delvo {

QString SearchKey(const QString &text)
{
    // Plain ASCII only needs its case folded; anything else loses its accents first (the
    // decomposed form puts each accent and diaeresis in a mark of its own).
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    // Case folding also turns the final sigma into sigma.
    return bare.toCaseFolded();
}

QString SearchKeyEnd(const QString &prefixKey)
{
    QList<uint> points = prefixKey.toUcs4();
    while (!points.isEmpty() && points.last() >= 0x10FFFF)
        points.removeLast();
    if (points.isEmpty())
        return {};
    ++points.last();
    if (points.last() >= 0xD800 && points.last() <= 0xDFFF)
        points.last() = 0xE000;  // no key holds a lone surrogate
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

}  // namespace delvo
