/*
 * Holds panel bytes as runs of consecutive places and converts them to and from a map of single
 * bytes and a line-based text form. fromBytes is where runs are formed, and fromRuns and fromText
 * both pass through it, so their runs come out merged the same way.
 */
#include "core/history/panel_image.h"

#include <QStringList>

namespace delvo {

int PanelImage::byteCount() const
{
    int count = 0;
    for (const ImageRun &run : runs)
        count += int(run.bytes.size());
    return count;
}

PanelImage PanelImage::fromBytes(const QMap<PanelPlace, BlockRecorder::Byte> &bytes)
{
    PanelImage image;
    for (auto it = bytes.cbegin(); it != bytes.cend(); ++it) {
        // A byte joins the last run only when it is of the same area and directly follows that
        // run's last byte. Places (5,0), (5,1) and (5,3) give a 2-byte run at 0 and a 1-byte run
        // at 3.
        ImageRun *last = image.runs.isEmpty() ? nullptr : &image.runs.last();
        if (last && last->start.area == it.key().area && last->start.offset + last->bytes.size() == it.key().offset)
            last->bytes.append(char(it.value().value));
        else
            image.runs.append({it.key(), QByteArray(1, char(it.value().value))});
    }
    return image;
}

PanelImage PanelImage::fromRuns(const QList<ImageRun> &runs)
{
    QMap<PanelPlace, BlockRecorder::Byte> bytes;
    for (const ImageRun &run : runs)
        for (int i = 0; i < run.bytes.size(); ++i)
            bytes.insert({run.start.area, run.start.offset + i}, {quint8(run.bytes.at(i)), QString()});
    return fromBytes(bytes);
}

std::optional<QByteArray> PanelImage::bytesAt(const PanelPlace &place, int count) const
{
    for (const ImageRun &run : runs) {
        const int from = place.offset - run.start.offset;
        // The whole range must lie inside one run; the first such run answers.
        if (run.start.area == place.area && from >= 0 && from + count <= run.bytes.size())
            return run.bytes.mid(from, count);
    }
    return std::nullopt;
}

QString PanelImage::toText() const
{
    QStringList lines;
    for (const ImageRun &run : runs) {
        const QString hex = QString::fromLatin1(run.bytes.toHex());
        // Memory addresses are written as four hex digits, area numbers as two hex digits and area
        // offsets in decimal; fromText reads them back the same way.
        if (run.start.area == PanelPlace::kMemoryPlace)
            lines << QStringLiteral("memory %1 %2").arg(run.start.offset, 4, 16, QLatin1Char('0')).arg(hex);
        else
            lines << QStringLiteral("area %1 %2 %3").arg(run.start.area, 2, 16, QLatin1Char('0')).arg(run.start.offset).arg(hex);
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<PanelImage> PanelImage::fromText(const QString &text)
{
    QList<ImageRun> runs;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        bool ok1 = false, ok2 = true;
        ImageRun run;
        QString hex;
        if (f.size() == 3 && f.at(0) == QLatin1String("memory")) {
            run.start = {PanelPlace::kMemoryPlace, f.at(1).toInt(&ok1, 16)};
            hex = f.at(2);
        } else if (f.size() == 4 && f.at(0) == QLatin1String("area")) {
            run.start = {f.at(1).toInt(&ok1, 16), f.at(2).toInt(&ok2)};
            hex = f.at(3);
        } else {
            return std::nullopt;
        }
        run.bytes = QByteArray::fromHex(hex.toLatin1());
        // Requiring exactly two digits per byte rejects odd or stray characters that fromHex would
        // skip. Any bad line rejects the whole text, while an empty text gives an empty image.
        if (!ok1 || !ok2 || run.start.offset < 0 || run.bytes.isEmpty() || run.bytes.size() * 2 != hex.size())
            return std::nullopt;
        runs << run;
    }
    return fromRuns(runs);
}

}  // namespace delvo
