#pragma once
// What the QIF and OFX targets share: the loader's decoding, a receiver that
// takes every item a reader hands over, the date re-scan the loader runs
// afterwards, and a tear-down that destroys everything, so that leaks show
// and each run starts from the same state.
#include "app/ConversionWorkflow.h"
#include "model/Callbacks.h"
#include "model/ParsedAccount.h"
#include "model/ParsedCategory.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"
#include "text/LineSource.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

class TFuzzLoad
{
public:
    TFuzzLoad()
        : FFacts(TLocaleFacts::EnglishUS()), FClock(QDateTime(QDate(2024, 6, 15), QTime(10, 0)))
    {
    }

    ~TFuzzLoad()
    {
        TearDown();
        ResetSecurityRegistry();
        // An account that no handed-over transaction names is out of the
        // receiver's reach: it would stay until the program ends.
        if (!AccountRegistry().isEmpty()) {
            std::fprintf(stderr, "reader left %lld account(s) behind\n", (long long)AccountRegistry().size());
            std::abort();
        }
    }

    TFuzzLoad(const TFuzzLoad &) = delete;
    TFuzzLoad &operator=(const TFuzzLoad &) = delete;

    static QStringList Lines(const uint8_t *data, size_t size)
    {
        return TConversionWorkflow::DecodeLines(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    }

    TLoadCallback Progress()
    {
        return [this](int mode, int) {
            if (mode == 2)
                ++FEnds;
            return true;
        };
    }
    // The main window's receiver holds the transactions, memorized ones too,
    // and its clean-up destroys them with their accounts.
    TImportItemCallback Items()
    {
        return [this](TParsedTransaction *T) { FWorkflow.AddTransactionCallback(T); };
    }
    TImportCategoryItemCallback Categories()
    {
        return [this](TParsedCategory *C) { FCategories.push_back(C); };
    }
    TImportResetCallback Reset()
    {
        return [this] { TearDown(); };
    }

    // What the loader does after reading: the rows.
    void Finish()
    {
        if (FEnds != 1) {
            std::fprintf(stderr, "reader reported its end %d times\n", FEnds);
            std::abort();
        }
        FWorkflow.UpdateTransactionsView();
    }

    const TConversionWorkflow &Workflow() const { return FWorkflow; }

    // Reads the bytes as the window does: decoded whole into a list of
    // lines, which it keeps for its raw view.
    template <typename TFromLines>
    static void ReadLines(const uint8_t *data, size_t size, TFromLines read)
    {
        TFuzzLoad load;
        read(load, Lines(data, size));
        load.Finish();
    }

    // Reads the bytes as the quiet conversion does: decoded a piece at a
    // time as the reader goes. The pieces are small here, so that views
    // into lines outlive their piece.
    template <typename TFromPieces>
    static void ReadPieces(const uint8_t *data, size_t size, TFromPieces read)
    {
        TFuzzLoad load;
        const std::unique_ptr<TTextPieces> pieces = TConversionWorkflow::DecodeInPieces(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 64);
        read(load, *pieces);
        load.Finish();
    }

    // One line per transaction with the fields the readers fill.
    QStringList Summary() const
    {
        const auto number = [](double v) { return QString::number(v, 'g', 17); };
        QStringList rows;
        for (int i = 0; i < FWorkflow.TransactionCount(); ++i) {
            const TParsedTransaction *T = FWorkflow.Transaction(i);
            const TParsedAccount *A = T->Account();
            rows << QStringList{QString::number(T->Row()), T->RawDate(), number(T->Date()), number(T->AmountIn()),
                                number(T->AmountOut()), number(T->Balance()), T->Payee(), T->Memo(), T->CheckNum(),
                                T->Reference(), T->TransType(), T->RawCategory(), T->Address(), T->Cleared(),
                                T->SecurityName(), T->SecurityID(), QString::number(T->Split().size()),
                                A ? A->AccountName() : QString(), A ? A->AccountID() : QString(),
                                A ? QString::number(A->AccountType()) : QString()}
                        .join(QLatin1Char('|'));
        }
        return rows;
    }

    // For readers whose two ways of reading must agree (camt, MT940): reads
    // the bytes as the loader does, once from the list of lines (the
    // window, which keeps them for its raw view) and once from the text
    // decoded in pieces (the quiet conversion; small pieces here, so that
    // views into lines outlive their piece); both must give the same
    // transactions. Each reader is called with a fresh receiver and what it
    // reads.
    template <typename TFromLines, typename TFromPieces>
    static void ReadBothWays(const uint8_t *data, size_t size, TFromLines readLines, TFromPieces readPieces)
    {
        QStringList fromLines;
        {
            TFuzzLoad load;
            readLines(load, Lines(data, size));
            load.Finish();
            fromLines = load.Summary();
        }
        QStringList fromText;
        {
            TFuzzLoad load;
            const std::unique_ptr<TTextPieces> pieces = TConversionWorkflow::DecodeInPieces(
                QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 64);
            readPieces(load, *pieces);
            load.Finish();
            fromText = load.Summary();
        }
        RequireSame(fromLines, fromText);
    }

private:
    static void RequireSame(const QStringList &fromLines, const QStringList &fromText)
    {
        if (fromLines == fromText)
            return;
        std::fprintf(stderr, "lines and text read differently:\n%s\n--\n%s\n",
                     fromLines.join(QLatin1Char('\n')).toUtf8().constData(),
                     fromText.join(QLatin1Char('\n')).toUtf8().constData());
        std::abort();
    }

    void TearDown()
    {
        FWorkflow.ClearListView();
        for (TParsedCategory *C : FCategories)
            delete C;
        FCategories.clear();
    }

    TScopedLocaleFacts FFacts;
    TScopedClock FClock;
    TConversionWorkflow FWorkflow;
    std::vector<TParsedCategory *> FCategories;
    int FEnds = 0;
};
