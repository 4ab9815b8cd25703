#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class TTextPieces;

// The text of a statement file. A byte-order mark selects UTF-8 or UTF-16;
// without one, valid UTF-8 is read as such and anything else in the
// locale's ANSI code page.
class TStatementText
{
public:
    static constexpr qsizetype kPieceBytes = 64 * 1024;

    // Where pieces may be cut: after a line feed only, or also just before
    // a "<", for OFX, whose reader joins lines without a separator and
    // where a tag starts a new value. An OFX file written on one line is
    // then read in pieces too.
    enum class TCuts { LineFeeds, LineFeedsAndTags };

    static QStringList DecodeLines(const QByteArray &bytes);
    static bool ReadLines(const QString &fileName, QStringList &lines);
    // The whole file as one decoded text, by the same rules as DecodeLines.
    static QString DecodeText(const QByteArray &bytes);
    // error, when given, receives the system's words for a failure.
    static bool ReadText(const QString &fileName, QString &text, QString *error = nullptr);
    static bool ReadBytes(const QString &fileName, QByteArray &bytes, QString *error = nullptr);
    // The same text, decoded a piece at a time as it is reached: each piece
    // is cut at the first place `cuts` allows from pieceBytes bytes on. A
    // UTF-16 file, or one with megabytes between such places, comes as one
    // piece.
    static std::unique_ptr<TTextPieces> DecodeInPieces(QByteArray bytes, qsizetype pieceBytes = kPieceBytes,
                                                       TCuts cuts = TCuts::LineFeeds);
    // A decoded text handed over as one piece.
    static std::unique_ptr<TTextPieces> WholeText(QString text);
    // The same pieces read from the file as they are reached, so that the
    // file's bytes are never held whole; null when the file cannot be read,
    // with the system's words in error. UTF-16 is cut between code units;
    // only a file with megabytes between places to cut is read whole.
    static std::unique_ptr<TTextPieces> ReadInPieces(const QString &fileName, QString &error,
                                                     qsizetype pieceBytes = kPieceBytes,
                                                     TCuts cuts = TCuts::LineFeeds);
    // The system's words for a read that failed part way through pieces of
    // ReadInPieces; empty when all went well.
    static QString ReadFailure(const TTextPieces &pieces);
};
