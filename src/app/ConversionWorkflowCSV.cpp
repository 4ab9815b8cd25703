/*
 * Turns a delimited text file into transactions in the workflow's list. ReadDelimitedText takes
 * the file's bytes, has MappingFor settle the column mapping, decodes the text with that mapping's
 * encoding and detects the layout, with FCSVAsk able to change the mapping. ReadDetected then
 * passes the detection to the reader, which adds rows through callbacks, and fills the result with
 * failed rows and counts. A load session must already be open, because the date recogniser and the
 * accounts come from FLoadSession.
 */
#include "app/ConversionWorkflow.h"

#include "formats/CSVDetector.h"
#include "formats/CSVReader.h"
#include "formats/CSVText.h"
#include "formats/CSVTokenizer.h"
#include "recognize/LoadSession.h"
#include "recognize/ReaderDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Whether some early row of text holds every cell of header.
bool HasHeader(const QString &text, const QStringList &header)
{
    // all_of is true for an empty list, so without this an empty header would fit any file.
    if (header.isEmpty())
        return false;
    // Only the first 65536 characters are split, which keeps the test cheap on large files; a
    // header further down is not found.
    const QStringView start = QStringView(text).left(64 * 1024);
    // The separator is still unknown, so each candidate is tried. For "Date;Payee;Amount" the
    // comma gives one cell and no match, while the semicolon gives three, which hold a header of
    // Amount and Date: order and extra columns do not matter.
    for (QChar sep : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
        const QList<TCSVRow> rows = TCSVTokenizer::Split(start, sep);
        for (qsizetype i = 0; i < rows.size() && i < 40; ++i) {
            const QStringList &cells = rows[i].Cells;
            const bool all = std::all_of(header.begin(), header.end(), [&](const QString &h) {
                return std::any_of(cells.begin(), cells.end(), [&](const QString &c) {
                    return c.trimmed().compare(h.trimmed(), Qt::CaseInsensitive) == 0;
                });
            });
            if (all)
                return true;
        }
    }
    return false;
}

} // namespace

bool TConversionWorkflow::IsDelimitedTextName(const QString &fileName)
{
    // The suffix is what follows the last dot: "may.2024.csv" gives CSV, and a name without a dot
    // is refused.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    return ext == u"CSV" || ext == u"TSV" || ext == u"TXT";
}

// A profile set in the options wins over the folder's profiles, and the single options are laid
// over either. problem is written only for a set profile, so the caller passes it in empty and
// must check it before using the mapping.
TCSVMapping TConversionWorkflow::MappingFor(const TCSVOptions &options, const QString &fileName,
                                            const std::function<bool(const QStringList &header)> &hasHeader,
                                            QString &name, bool &strict, QString &problem)
{
    TCSVMapping mapping;
    strict = false;
    name = QStringLiteral("[automatic]");
    if (options.HasProfile) {
        problem = options.ProfileError;
        mapping = TCSVMapping::FromProfile(options.Profile);
        name = mapping.Name;
        strict = true;
    } else if (!options.ProfilesFolder.isEmpty()) {
        const QDir folder(options.ProfilesFolder);
        const QString shortName = QFileInfo(fileName).fileName();
        // Sorted by name, and the first fit ends the search, so a.csvmap beats b.csvmap when both
        // fit.
        for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("*.csvmap")}, QDir::Files, QDir::Name)) {
            TCSVProfile profile;
            // An unusable profile in the folder is passed over, whereas one set in the options
            // fails the load through problem.
            if (!TCSVProfile::Load(info.filePath(), profile) || !profile.Problem().isEmpty())
                continue;
            const TCSVMapping m = TCSVMapping::FromProfile(profile);
            bool fits = false;
            if (!m.MatchFile.isEmpty()) {
                // The pattern must cover the whole name without its folder, in any case:
                // "bank*.csv" fits "Bank-05.CSV".
                const QRegularExpression glob(QRegularExpression::wildcardToRegularExpression(m.MatchFile),
                                              QRegularExpression::CaseInsensitiveOption);
                fits = glob.match(shortName).hasMatch();
            }
            // Tried only when the name did not fit, since the first header test decodes the file.
            if (!fits && !m.MatchHeader.isEmpty())
                fits = hasHeader(m.MatchHeader);
            if (fits) {
                mapping = m;
                name = m.Name.isEmpty() ? info.completeBaseName() : m.Name;
                strict = true;
                break;
            }
        }
    }
    if (!options.DateOrder.isEmpty())
        mapping.DateOrder = options.DateOrder.toLower();
    if (!options.Encoding.isEmpty())
        mapping.Encoding = options.Encoding;
    if (!options.AccountType.isEmpty())
        mapping.AccountType = options.AccountType;
    if (!options.AccountNumber.isEmpty())
        mapping.AccountNumber = options.AccountNumber;
    if (!options.Currency.isEmpty())
        mapping.AccountCurrency = options.Currency;
    if (!options.BankId.isEmpty())
        mapping.BankId = options.BankId;
    return mapping;
}

TLoadResult TConversionWorkflow::ReadDelimitedText(const QString &fileName)
{
    TLoadResult result;
    result.FileName = fileName;
    FSourceLines = TSourceLines();
    QByteArray bytes;
    if (!ReadBytes(fileName, bytes, &result.SystemError)) {
        result.Status = TLoadResult::TStatus::Unreadable;
        return result;
    }
    QString name, problem;
    bool strict = false;
    QString head;
    bool decoded = false;
    // Decoded at most once however many profiles ask, and without a set encoding, as no mapping is
    // chosen yet.
    const auto hasHeader = [&](const QStringList &header) {
        if (!decoded) {
            head = TCSVText::Decode(bytes).Text;
            decoded = true;
        }
        return HasHeader(head, header);
    };
    const TCSVMapping mapping = MappingFor(FCSVOptions, fileName, hasHeader, name, strict, problem);
    // Let go before the full decode, so that two decoded texts are not held at once.
    head = QString();
    strict = strict && !FCSVOptions.LeaveOutFailed;
    if (!problem.isEmpty()) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = problem;
        return result;
    }
    TCSVDecoded text = TCSVText::Decode(bytes, mapping.Encoding);
    bytes = QByteArray();
    if (!text.Problem.isEmpty()) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = text.Problem;
        return result;
    }
    if (FKeepSourceLines)
        FSourceLines = TSourceLines(text.Text);
    TCSVDetection detection = TCSVDetector::DetectText(text.Text, mapping, FLoadSession->Dates());
    // Without a handler the detection stands, even an ambiguous one.
    if (FCSVAsk && (!strict || detection.Ambiguous)) {
        TCSVMapping chosen = mapping;
        if (!FCSVAsk(fileName, text.Text, chosen)) {
            result.Status = TLoadResult::TStatus::ReaderError;
            result.SystemError = QStringLiteral("not loaded: the mapping was cancelled");
            return result;
        }
        // What the user saw and accepted reads; rows that fail are left out.
        detection = TCSVDetector::DetectText(text.Text, chosen, FLoadSession->Dates());
        strict = false;
    }
    // The reader works from the detection alone, so the text need not stay in memory while rows
    // are built.
    text.Text = QString();
    ReadDetected(fileName, detection, strict, result);
    return result;
}

void TConversionWorkflow::ReadDetected(const QString &fileName, TCSVDetection &detection, bool strict,
                                       TLoadResult &result)
{
    const size_t before = FTransactions.size();
    // Gives false once FStopLoading is set.
    const TLoadCallback progress = [this](int mode, int count) { return LoadingProgress(mode, count); };
    const TImportItemCallback add = [this](TParsedTransaction *T) { AddTransactionCallback(T); };
    const TCSVReadResult read = TCSVReader::ReadReleasing(detection, fileName, strict, progress, add,
                                                                  &FLoadSession->Accounts());
    if (!read.Ok()) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = read.Problem;
        return;
    }
    // Rows whose date or amount cannot be read are named; the command line
    // writes nothing for them unless told to leave them out.
    for (const TCSVReadResult::TFailure &f : read.Failed)
        result.InvalidRows.append({f.Line, f.Reason});
    if (read.Skipped > 0) {
        TReaderDiagnostics notes(fileName);
        notes.Note(TReaderDiagnostic::TKind::RowLeftOut, QStringLiteral("%1 without a date or an amount, or by skip-if")
                                                             .arg(read.Skipped));
        // LoadFile copies the notes reported during its file into the result's diagnostics.
        FLoadSession->Report(notes);
    }
    // Counts from the list's size before the read, so rows of earlier files stay out.
    CountAdded(before, result);
}
