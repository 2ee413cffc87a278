#pragma once
// The settings file "DelvoLite.ini": plain "[Section Name]" headers and "Key=Value" lines, read and
// written as they stand (QSettings' own INI format would write "[Modem%20Settings]"). Keys and
// sections the program does not know, comments and their order are kept. Section and key names
// match without regard to letter case, as the program's settings always have.

#include <QList>
#include <QString>
#include <QStringList>

namespace delvo {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString &path) { load(path); }

    // Reads the file; a missing file gives an empty settings set (and returns true).
    // Returns false only when the file exists but cannot be read.
    bool load(const QString &path);
    // Writes the whole file atomically to the path it was loaded from (or `path` when given). A
    // failed save leaves the file as it was; saveError() then says why, in Greek, naming the file.
    bool save(const QString &path = QString());
    QString saveError() const { return m_saveError; }

    QString path() const { return m_path; }
    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void setValue(const QString &section, const QString &key, int value);
    void remove(const QString &section, const QString &key);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // The file's text as it would be saved.
    QByteArray toBytes() const;
    void fromBytes(const QByteArray &bytes);

private:
    struct Line {
        QString key;   // empty for a comment or blank line
        QString text;  // the value, or the whole line when key is empty
    };
    struct Section {
        QString name;  // empty for lines before the first header
        QList<Line> lines;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_path;
    QString m_saveError;
    QList<Section> m_sections;
    QByteArray m_newline = "\n";
};

}  // namespace delvo
