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

private:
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
