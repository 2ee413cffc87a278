/*
 * Holds an INI file in memory as a list of sections, each a list of lines. A keyed line keeps its
 * trimmed key and value; every other line (comment, blank, malformed) keeps its raw text, so
 * toBytes gives back the file's layout. fromBytes parses and load feeds it from disk, while save
 * writes toBytes through WriteFileSafely. Every lookup goes through findSection, and setValue
 * places new sections and keys where a person would.
 */
#include "core/base/ini_file.h"

#include "core/base/safe_file.h"

#include <QFile>

namespace delvo {

bool IniFile::load(const QString &path)
{
    m_path = path;
    m_sections.clear();
    QFile file(path);
    // A missing file still sets m_path, so a later save() creates it there.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    fromBytes(file.readAll());
    return true;
}

bool IniFile::save(const QString &path)
{
    if (!path.isEmpty())
        m_path = path;
    m_saveError.clear();
    return WriteFileSafely(m_path, toBytes(), &m_saveError);
}

void IniFile::fromBytes(const QByteArray &bytes)
{
    m_sections.clear();
    // The newline is chosen once for the whole file: one CRLF anywhere makes every line be written
    // back with CRLF.
    m_newline = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QString text = QString::fromUtf8(bytes);
    // A leading byte-order mark is dropped and toBytes never writes one.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final line feed ends the last line, it does not start another
    // The unnamed first section takes the lines before any header and is always present after
    // parsing.
    m_sections.append(Section{});
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // "[ Modem Settings ]" gives the name "Modem Settings", written back as "[Modem
        // Settings]".
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // eq > 0 on the untrimmed line plus the non-empty-key check keep "=x" and "   =x" as raw
        // text; a comment with '=' stays raw too. "Port = COM1" becomes key "Port", value "COM1",
        // saved as "Port=COM1".
        const int eq = line.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
        if (eq > 0 && !comment && !line.left(eq).trimmed().isEmpty())
            m_sections.last().lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
        else
            m_sections.last().lines.append(Line{QString(), line});
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Section &section : m_sections) {
        // The unnamed section writes no header.
        if (!section.name.isEmpty())
            out += '[' + section.name.toUtf8() + ']' + m_newline;
        for (const Line &line : section.lines) {
            if (line.key.isEmpty())
                out += line.text.toUtf8() + m_newline;
            else
                out += line.key.toUtf8() + '=' + line.text.toUtf8() + m_newline;
        }
    }
    return out;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // The first case-insensitive match wins, so a repeated section name is never reached; the
    // empty name never matches, so the unnamed section's keys cannot be read by name.
    for (Section &s : m_sections)
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // Reuses the non-const search, which changes nothing.
    return const_cast<IniFile *>(this)->findSection(name);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
                return line.text;
    return defaultValue;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // An absent key gives the empty text, whose toInt fails, so a missing key and a non-number
    // such as "12a" both give defaultValue.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        // A new section follows the others, separated by a blank line as a person would write it.
        if (!m_sections.isEmpty() && !(m_sections.size() == 1 && m_sections.first().lines.isEmpty())) {
            QList<Line> &last = m_sections.last().lines;
            // A blank line is added only when the previous section does not already end with one.
            if (last.isEmpty() || !(last.last().key.isEmpty() && last.last().text.trimmed().isEmpty()))
                last.append(Line{QString(), QString()});
        }
        m_sections.append(Section{section, {}});
        // Taken after the append, which may move the list's sections.
        s = &m_sections.last();
    }
    int lastEntry = -1;
    for (int i = 0; i < s->lines.size(); ++i) {
        Line &line = s->lines[i];
        if (line.key.isEmpty())
            continue;
        // Only the first of duplicate keys changes, and the key keeps its spelling in the file.
        if (line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.text = value;
            return;
        }
        lastEntry = i;
    }
    // After the section's last key, before any trailing blank lines.
    s->lines.insert(lastEntry + 1, Line{key, value});
}

void IniFile::setValue(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::remove(const QString &section, const QString &key)
{
    if (Section *s = findSection(section))
        s->lines.removeIf([&](const Line &l) { return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0; });
}

QStringList IniFile::sections() const
{
    QStringList names;
    // The unnamed section is not listed; a repeated section name is listed each time.
    for (const Section &s : m_sections)
        if (!s.name.isEmpty())
            names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty())
                names << line.key;
    return names;
}

}  // namespace delvo
