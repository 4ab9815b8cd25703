#include "support/Storage.h"

#include "model/TextRules.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/LocaleFacts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringConverter>
#include <QLocale>

#include <cmath>

namespace {

const QString MainSection = QStringLiteral("main");

bool IsQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

bool HasMatchingQuotes(QStringView s)
{
    return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back();
}

QString FoldKey(const QString &key) { return key.toCaseFolded(); }

} // namespace

// The lines of an INI file: sections in file order, each with its entries.
// Comments and lines that are not "key=value" are kept as they were, so a
// hand-edited file keeps its notes when the program writes to it.
class TIniDocument
{
public:
    struct TEntry
    {
        QString Key;   // empty for a kept line
        QString Value; // the value, or the kept line's text
    };

    struct TSection
    {
        QString Name; // empty for the lines before the first header
        QList<TEntry> Entries;
        QHash<QString, qsizetype> Index; // folded key -> first entry with it

        void Reindex()
        {
            // Walking backwards leaves the first of duplicate keys in the
            // index: that is the one a reader sees.
            Index.clear();
            for (qsizetype i = Entries.size() - 1; i >= 0; --i) {
                if (!Entries[i].Key.isEmpty())
                    Index.insert(FoldKey(Entries[i].Key), i);
            }
        }
    };

    void Parse(const QByteArray &bytes)
    {
        FSections.clear();
        FSections.append(TSection());
        const QString text = Decode(bytes);
        const QStringView all(text);
        qsizetype start = 0;
        while (start < all.size()) {
            qsizetype end = all.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = all.size();
            QStringView line = all.mid(start, end - start);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            ParseLine(line);
            start = end + 1;
        }
        for (TSection &s : FSections)
            s.Reindex();
    }

    QByteArray Serialize() const
    {
        QString out;
        for (qsizetype i = 0; i < FSections.size(); ++i) {
            const TSection &s = FSections[i];
            if (i > 0) // the first holds the lines before any header
                out += QLatin1Char('[') + s.Name + QStringLiteral("]\n");
            for (const TEntry &e : s.Entries) {
                if (e.Key.isEmpty())
                    out += e.Value;
                else
                    out += e.Key + QLatin1Char('=') + EncodeValue(e.Value);
                out += QLatin1Char('\n');
            }
        }
        return out.toUtf8();
    }

    const QString *Find(const QString &section, const QString &key) const
    {
        const TSection *s = FindSection(section);
        if (!s)
            return nullptr;
        const auto it = s->Index.constFind(FoldKey(key));
        return it == s->Index.constEnd() ? nullptr : &s->Entries[*it].Value;
    }

    void Set(const QString &section, const QString &key, const QString &value)
    {
        TSection *s = FindSection(section);
        if (!s) {
            FSections.append(TSection{section, {}, {}});
            s = &FSections.last();
        }
        const QString folded = FoldKey(key);
        const auto it = s->Index.constFind(folded);
        if (it != s->Index.constEnd()) {
            s->Entries[*it].Value = value;
            return;
        }
        s->Entries.append(TEntry{key, value});
        s->Index.insert(folded, s->Entries.size() - 1);
    }

    // The keys of a section with their values, first of duplicates only.
    QList<QPair<QString, QString>> Entries(const QString &section) const
    {
        QList<QPair<QString, QString>> entries;
        const TSection *s = FindSection(section);
        if (!s)
            return entries;
        for (qsizetype i = 0; i < s->Entries.size(); ++i) {
            const TEntry &e = s->Entries[i];
            if (!e.Key.isEmpty() && s->Index.value(FoldKey(e.Key), -1) == i)
                entries.append({e.Key, e.Value});
        }
        return entries;
    }

    bool Remove(const QString &section, const QString &key)
    {
        TSection *s = FindSection(section);
        if (!s || !s->Index.contains(FoldKey(key)))
            return false;
        const QString folded = FoldKey(key);
        s->Entries.removeIf([&](const TEntry &e) { return !e.Key.isEmpty() && FoldKey(e.Key) == folded; });
        s->Reindex();
        return true;
    }

    bool EraseSection(const QString &section)
    {
        const QString folded = FoldKey(section);
        return FSections.removeIf([&](const TSection &s) {
                   return !s.Name.isEmpty() && FoldKey(s.Name) == folded;
               }) > 0;
    }

    // The largest n such that the section holds an item "n-1" (keys are
    // decimal numbers), for reading lists whose count was damaged.
    qsizetype NumberedItemBound(const QString &section) const
    {
        const TSection *s = FindSection(section);
        qsizetype bound = 0;
        if (!s)
            return 0;
        for (const TEntry &e : s->Entries) {
            bool ok = false;
            const qsizetype n = e.Key.toLongLong(&ok);
            if (ok && n >= 0 && n + 1 > bound)
                bound = n + 1;
        }
        return bound;
    }

private:
    static QString Decode(const QByteArray &bytes)
    {
        const auto bom = QStringConverter::encodingForData(bytes);
        if (bom && *bom != QStringConverter::Utf8) {
            QStringDecoder dec(*bom);
            return dec(bytes);
        }
        QStringDecoder utf8(QStringConverter::Utf8);
        QString text = utf8(bytes);
        // Files written by hand in an 8-bit code page are not UTF-8; reading
        // them as Latin-1 keeps their ASCII keys usable.
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
        return text;
    }

    void ParseLine(QStringView line)
    {
        const QString trimmed = TextRules::Trim(line).toString();
        if (trimmed.startsWith(QLatin1Char('['))) {
            qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
            if (close < 0)
                close = trimmed.size();
            const QString name = TextRules::Trim(QStringView(trimmed).mid(1, close - 1)).toString();
            if (!name.isEmpty()) {
                FSections.append(TSection{name, {}, {}});
                return;
            }
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (!trimmed.startsWith(QLatin1Char(';')) && eq > 0) {
            const QString key = TextRules::Trim(QStringView(trimmed).left(eq)).toString();
            QString value = TextRules::Trim(QStringView(trimmed).mid(eq + 1)).toString();
            // Values may be quoted to keep blanks at their ends: key=" x ".
            if (HasMatchingQuotes(value))
                value = value.mid(1, value.size() - 2);
            if (!key.isEmpty()) {
                FSections.last().Entries.append(TEntry{key, value});
                return;
            }
        }
        FSections.last().Entries.append(TEntry{QString(), line.toString()});
    }

    // Reading trims a value and takes off one pair of enclosing quotes, so a
    // value with blanks at its ends or with quotes at both ends is written
    // inside an extra pair of double quotes. Everything else is written as it is.
    static QString EncodeValue(const QString &value)
    {
        QString v = value;
        // One value is one line; a line break would start a new key (or
        // section) in the file, so it is stored as a blank.
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (v.isEmpty())
            return v;
        if (TextRules::IsTrimmed(v.front()) || TextRules::IsTrimmed(v.back()) || HasMatchingQuotes(v))
            return QLatin1Char('"') + v + QLatin1Char('"');
        return v;
    }

    qsizetype SectionIndex(const QString &name) const
    {
        const QString folded = FoldKey(name);
        for (qsizetype i = 0; i < FSections.size(); ++i) {
            if (!FSections[i].Name.isEmpty() && FoldKey(FSections[i].Name) == folded)
                return i;
        }
        return -1;
    }

    const TSection *FindSection(const QString &name) const
    {
        const qsizetype i = SectionIndex(name);
        return i < 0 ? nullptr : &FSections[i];
    }

    // Through the non-const operator[], so a document that shares its
    // sections with a copy (a snapshot) gets its own before it changes.
    TSection *FindSection(const QString &name)
    {
        const qsizetype i = SectionIndex(name);
        return i < 0 ? nullptr : &FSections[i];
    }

    QList<TSection> FSections{TSection()};
};

namespace {

// Dates are written in the user's short date format, but always with a
// four-digit year so that reading them back never has to guess the century.
QString FormatShortDate(const QDate &date, const TLocaleFacts &facts)
{
    const QString &fmt = facts.ShortDateFormat;
    QString out;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = fmt.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? fmt.size() : close;
            out += QStringView(fmt).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < fmt.size() && fmt[i + n] == c)
            ++n;
        if (c == QLatin1Char('d')) {
            if (n <= 2)
                out += QString::number(date.day()).rightJustified(int(n), QLatin1Char('0'));
            else {
                const QStringList &names = n == 3 ? facts.ShortDayNames : facts.LongDayNames;
                out += names.value(date.dayOfWeek() - 1);
            }
        } else if (c == QLatin1Char('M')) {
            if (n <= 2)
                out += QString::number(date.month()).rightJustified(int(n), QLatin1Char('0'));
            else
                out += (n == 3 ? facts.ShortMonthNames : facts.LongMonthNames).value(date.month() - 1);
        } else if (c == QLatin1Char('y')) {
            out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else {
            out += QString(n, c);
        }
        i += n;
    }
    return out;
}

int MonthByName(const QString &word, const TLocaleFacts &facts)
{
    for (int m = 0; m < 12; ++m) {
        if (word.compare(facts.ShortMonthNames.value(m), Qt::CaseInsensitive) == 0
            || word.compare(facts.LongMonthNames.value(m), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// Reads a date written in the short date format: the numbers are taken in
// the order day, month and year have in the format; a month may also be
// given by name. A two-digit year is placed within 50 years of this year.
QDate ParseShortDate(const QString &text, const TLocaleFacts &facts)
{
    QList<QChar> order; // 'd', 'M', 'y' in format order
    bool monthByName = false;
    const QString &fmt = facts.ShortDateFormat;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = fmt.indexOf(QLatin1Char('\''), i + 1);
            i = close < 0 ? fmt.size() : close + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < fmt.size() && fmt[i + n] == c)
            ++n;
        if ((c == QLatin1Char('d') && n <= 2) || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            if (!order.contains(c))
                order.append(c);
            if (c == QLatin1Char('M') && n >= 3)
                monthByName = true;
        }
        i += n;
    }
    if (order.size() != 3)
        order = {QLatin1Char('M'), QLatin1Char('d'), QLatin1Char('y')};

    QList<QString> numbers;
    int namedMonth = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        if (text[i].isDigit()) {
            while (j < text.size() && text[j].isDigit())
                ++j;
            numbers.append(text.mid(i, j - i));
        } else if (text[i].isLetter()) {
            while (j < text.size() && text[j].isLetter())
                ++j;
            if (const int m = MonthByName(text.mid(i, j - i), facts))
                namedMonth = m;
        } else {
            ++j;
        }
        i = j;
    }
    if (namedMonth == 0)
        monthByName = false;
    else if (numbers.size() == 2)
        monthByName = true;

    int day = 0, month = monthByName ? namedMonth : 0, year = 0;
    int yearDigits = 0;
    qsizetype next = 0;
    for (QChar field : order) {
        if (field == QLatin1Char('M') && monthByName)
            continue;
        if (next >= numbers.size() || numbers[next].size() > 9)
            return QDate();
        const int value = numbers[next].toInt();
        if (field == QLatin1Char('d'))
            day = value;
        else if (field == QLatin1Char('M'))
            month = value;
        else {
            year = value;
            yearDigits = int(numbers[next].size());
        }
        ++next;
    }
    if (next != numbers.size())
        return QDate();
    if (yearDigits <= 2) {
        const int now = Clock::Now().date().year();
        year += now / 100 * 100;
        if (year > now + 50)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
    }
    return QDate(year, month, day);
}

const QDate DayZero(1899, 12, 30);

} // namespace

TStorage::TStorage()
    : FIni(std::make_unique<TIniDocument>())
{
}

TStorage::TStorage(const QString &fileName)
    : TStorage()
{
    AssignFile(fileName);
}

TStorage::~TStorage()
{
    Flush();
}

void TStorage::AssignFile(const QString &fileName)
{
    Flush();
    FIniFileName = fileName;
    FInMemory = false;
    Load();
}

void TStorage::LoadFromBytes(const QByteArray &bytes)
{
    Flush();
    FIniFileName.clear();
    FInMemory = true;
    FDirty = false;
    FStamp = TFileStamp();
    FIni->Parse(bytes);
}

QString TStorage::StorageFolder() const
{
    if (FIniFileName.isEmpty())
        return QString();
    return WithTrailingSeparator(QFileInfo(FIniFileName).absolutePath());
}

TStorage::TFileStamp TStorage::StampOfFile() const
{
    const QFileInfo info(FIniFileName);
    TFileStamp stamp;
    stamp.Exists = info.exists();
    if (stamp.Exists) {
        stamp.Size = info.size();
        stamp.Modified = info.lastModified().toMSecsSinceEpoch();
    }
    return stamp;
}

void TStorage::Load()
{
    FDirty = false;
    QByteArray bytes;
    if (!FIniFileName.isEmpty()) {
        QFile file(FIniFileName);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    FIni->Parse(bytes);
    FStamp = FIniFileName.isEmpty() ? TFileStamp() : StampOfFile();
}

void TStorage::SyncWithDisk()
{
    // Changes that never reached the disk stay in memory until the next
    // successful write or a Reload.
    if (FIniFileName.isEmpty() || FDirty)
        return;
    if (!(StampOfFile() == FStamp))
        Load();
}

void TStorage::Changed()
{
    FDirty = true;
    if (FBatchDepth == 0)
        Save();
}

bool TStorage::Save()
{
    if (FIniFileName.isEmpty() || !FDirty)
        return true;
    QSaveFile file(FIniFileName);
    // A file in a folder we may not create files in can still be rewritten
    // in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(FIni->Serialize());
    if (!file.commit())
        return false;
    FDirty = false;
    FStamp = StampOfFile();
    return true;
}

void TStorage::Flush()
{
    Save();
}

void TStorage::Reload()
{
    if (FInMemory)
        return;
    Flush();
    Load();
}

void TStorage::BeginBatch()
{
    ++FBatchDepth;
}

void TStorage::EndBatch()
{
    if (FBatchDepth > 0 && --FBatchDepth == 0)
        Save();
}

TStorage::TSnapshot TStorage::Snapshot() const
{
    return TSnapshot{FIniFileName, std::make_shared<const TIniDocument>(*FIni), FStamp, FDirty, FInMemory, FBatchDepth};
}

void TStorage::Restore(const TSnapshot &snapshot)
{
    FIniFileName = snapshot.FileName;
    *FIni = *snapshot.Ini;
    FInMemory = snapshot.InMemory;
    FBatchDepth = snapshot.BatchDepth;
    FStamp = snapshot.Stamp;
    FDirty = snapshot.Dirty || (!FIniFileName.isEmpty() && !(StampOfFile() == FStamp));
    if (FBatchDepth == 0)
        Save();
}

QString TStorage::Raw(const QString &key)
{
    SyncWithDisk();
    const QString *value = FIni->Find(MainSection, key);
    return value ? *value : QString();
}

QString TStorage::ReadString(const QString &key, const QString &defaultValue)
{
    if (!HasDocument())
        return defaultValue;
    SyncWithDisk();
    const QString *value = FIni->Find(MainSection, key);
    return value ? *value : defaultValue;
}

void TStorage::WriteString(const QString &key, const QString &value)
{
    if (!HasDocument())
        return;
    SyncWithDisk();
    FIni->Set(MainSection, key, value);
    Changed();
}

int TStorage::ReadInteger(const QString &key, int defaultValue)
{
    if (!HasDocument())
        return defaultValue;
    bool ok = false;
    const int value = TextRules::Trim(Raw(key)).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void TStorage::WriteInteger(const QString &key, int value)
{
    WriteString(key, QString::number(value));
}

bool TStorage::ReadBoolean(const QString &key, bool defaultValue)
{
    return ReadInteger(key, defaultValue ? 1 : 0) != 0;
}

void TStorage::WriteBoolean(const QString &key, bool value)
{
    WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TStorage::ReadDate(const QString &key, double defaultValue)
{
    if (!HasDocument())
        return defaultValue;
    const QString text = TextRules::Trim(Raw(key));
    if (text.isEmpty())
        return defaultValue;
    const QDate date = ParseShortDate(text, LocaleFacts());
    return date.isValid() ? double(DayZero.daysTo(date)) : defaultValue;
}

void TStorage::WriteDate(const QString &key, double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return;
    const QDate date = DayZero.addDays(static_cast<qint64>(std::trunc(value)));
    WriteString(key, FormatShortDate(date, LocaleFacts()));
}

double TStorage::ReadFloat(const QString &key, double defaultValue)
{
    if (!HasDocument())
        return defaultValue;
    QString text = TextRules::Trim(Raw(key));
    if (text.isEmpty())
        return defaultValue;
    const QChar sep = LocaleFacts().DecimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : defaultValue;
}

void TStorage::WriteFloat(const QString &key, double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const QChar sep = LocaleFacts().DecimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    WriteString(key, text);
}

void TStorage::ReadStringList(const QString &key, QStringList &list)
{
    list.clear();
    if (!HasDocument())
        return;
    const QString section = MainSection + QLatin1Char('_') + key;
    qsizetype count = ReadInteger(key, 0);
    if (count <= 0)
        return;
    // A count that a hand edit made huge would fill memory with empty items;
    // no list holds more items than its section numbers.
    count = qMin(count, FIni->NumberedItemBound(section));
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString *item = FIni->Find(section, QString::number(i));
        list.append(item ? *item : QString());
    }
}

QStringList TStorage::ReadStringList(const QString &key)
{
    QStringList list;
    ReadStringList(key, list);
    return list;
}

void TStorage::WriteStringList(const QString &key, const QStringList &list)
{
    if (!HasDocument())
        return;
    SyncWithDisk();
    const QString section = MainSection + QLatin1Char('_') + key;
    if (list.isEmpty())
        FIni->Remove(MainSection, key);
    else
        FIni->Set(MainSection, key, QString::number(list.size()));
    FIni->EraseSection(section);
    for (qsizetype i = 0; i < list.size(); ++i)
        FIni->Set(section, QString::number(i), list[i]);
    Changed();
}

QList<QPair<QString, QString>> TStorage::ReadSection(const QString &section)
{
    QList<QPair<QString, QString>> entries;
    if (!HasDocument())
        return entries;
    SyncWithDisk();
    return FIni->Entries(section);
}

void TStorage::WriteSectionString(const QString &section, const QString &key, const QString &value)
{
    if (!HasDocument())
        return;
    SyncWithDisk();
    const QString *old = FIni->Find(section, key);
    if (old && *old == value)
        return;
    FIni->Set(section, key, value);
    Changed();
}

void TStorage::DeleteValue(const QString &key)
{
    if (!HasDocument())
        return;
    SyncWithDisk();
    if (FIni->Remove(MainSection, key))
        Changed();
}

bool TStorage::ValueStored(const QString &key)
{
    if (!HasDocument())
        return false;
    SyncWithDisk();
    return FIni->Find(MainSection, key) != nullptr;
}

TStorage &AppStorage()
{
    static TStorage storage;
    return storage;
}

TStorage &CompanyStorage()
{
    static TStorage storage;
    return storage;
}

namespace {

// The older place of a file, directly in the settings folder, wins when a
// file is there; otherwise the maker's subfolder is made and used.
QString IniFilePath(const QString &root, const QString &fileName)
{
    const QString old = root + fileName;
    if (QFileInfo(old).isFile())
        return old;
    return root + QStringLiteral("Brinmoor/") + fileName;
}

QString ChooseIniFile(const QString &root, const QString &fileName)
{
    const QString path = IniFilePath(root, fileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

QString AppIniFilePath(const QString &productCode)
{
    const QString root = RoamingAppDataFolder();
    return root.isEmpty() ? QString() : IniFilePath(root, productCode + QStringLiteral(".ini"));
}

QString CompanyIniFilePath()
{
    const QString root = RoamingAppDataFolder();
    return root.isEmpty() ? QString() : IniFilePath(root, QStringLiteral("brinmoor.ini"));
}

void InitStorages(const QString &productCode)
{
    const QString root = RoamingAppDataFolder();
    if (root.isEmpty())
        return;
    AppStorage().AssignFile(ChooseIniFile(root, productCode + QStringLiteral(".ini")));
    CompanyStorage().AssignFile(ChooseIniFile(root, QStringLiteral("brinmoor.ini")));
}
