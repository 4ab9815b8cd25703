#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The lines of the file loaded last, for the raw view: the decoded text as
// one string and where each line starts, split at CR LF, LF or CR (a final
// line end adds no empty line). A file of millions of lines costs its text
// and one number a line, not a string a line. Copies share the text and the
// index.
class TSourceLines
{
public:
    TSourceLines() = default;
    explicit TSourceLines(QString text);

    qsizetype size() const { return FStarts ? qsizetype(FStarts->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    QStringView View(qsizetype i) const;
    QString at(qsizetype i) const { return View(i).toString(); }
    QString first() const { return at(0); }
    // The length of the longest line.
    qsizetype Longest() const { return FLongest; }
    const QString &Text() const { return FText; }

private:
    QString FText;
    std::shared_ptr<const std::vector<qsizetype>> FStarts;
    qsizetype FLongest = 0;
};
