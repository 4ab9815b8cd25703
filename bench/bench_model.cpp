// Creates 1,000,000 transactions in one account and destroys them, once the
// way the main window does (its list, first to last, then the account) and
// once through the account's own destructor (last first); prints the times.
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include <QElapsedTimer>
#include <QList>

#include <cstdio>

namespace {

constexpr int Count = 1000000;

struct TTimes
{
    qint64 LoadMs = 0;
    qint64 DestroyMs = 0;
};

TTimes Run(bool receiverDestroysFirst)
{
    TTimes times;
    QElapsedTimer timer;
    timer.start();
    auto *account = new TParsedAccount(QStringLiteral("bench.qif"));
    QList<TParsedTransaction *> received;
    received.reserve(Count);
    const TDate first = DateUtil::Encode(2020, 1, 1) + 13.0 / 24.0;
    for (int i = 0; i < Count; ++i) {
        auto *t = new TParsedTransaction(account);
        t->SetDate(first + i % 1500);
        t->SetAmount((i % 7 - 3) * 12.5);
        t->SetPayee(QStringLiteral("ACME STORE"));
        received << t;
    }
    // Reading the range once, as the main window does after loading.
    const TDate minDate = account->MinDate();
    times.LoadMs = timer.restart();

    if (receiverDestroysFirst) {
        for (TParsedTransaction *t : std::as_const(received))
            delete t;
    }
    delete account;
    times.DestroyMs = timer.elapsed();
    if (minDate != first)
        std::fprintf(stderr, "unexpected date range\n");
    return times;
}

} // namespace

int main()
{
    const TTimes viaList = Run(true);
    std::printf("model: %d transactions, load %lld ms, destroyed first to last by the receiver %lld ms\n",
                Count, static_cast<long long>(viaList.LoadMs), static_cast<long long>(viaList.DestroyMs));
    const TTimes viaAccount = Run(false);
    std::printf("model: %d transactions, load %lld ms, destroyed by the account (last first) %lld ms\n",
                Count, static_cast<long long>(viaAccount.LoadMs), static_cast<long long>(viaAccount.DestroyMs));
    return 0;
}
