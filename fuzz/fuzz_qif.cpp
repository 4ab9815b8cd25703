// Bytes of any kind, read as the loader reads a .qif file: decoded, then
// read by the QIF reader with every receiver installed, once from the list
// of lines (the window, which keeps them for its raw view) and once from the
// decoded text (the quiet conversion). Both readings must give the same
// transactions.
#include "LoadHarness.h"

#include "formats/QIFParser.h"

namespace {

QString Number(double v)
{
    return QString::number(v, 'g', 17);
}

QStringList Summary(const TConversionWorkflow &workflow)
{
    QStringList rows;
    for (int i = 0; i < workflow.TransactionCount(); ++i) {
        const TParsedTransaction *T = workflow.Transaction(i);
        const TParsedAccount *A = T->Account();
        rows << QStringList{QString::number(T->Row()), T->RawDate(), Number(T->Date()), Number(T->AmountIn()),
                            Number(T->AmountOut()), Number(T->Balance()), T->Payee(), T->Memo(), T->CheckNum(),
                            T->RawCategory(), T->Address(), T->Cleared(), T->SecurityName(),
                            QString::number(T->Split().size()), A ? A->AccountName() : QString(),
                            A ? QString::number(A->AccountType()) : QString()}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.qif");
    const QString text =
        TConversionWorkflow::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList fromLines;
    {
        TFuzzLoad load;
        TQIFParser::ParseStrings(TFuzzLoad::Lines(data, size), fileName, load.Progress(), load.Items(),
                                 load.Categories(), load.Items(), load.Reset(), QString(), QString());
        load.Finish();
        fromLines = Summary(load.Workflow());
    }
    QStringList fromText;
    {
        TFuzzLoad load;
        TQIFParser::ParseText(text, fileName, load.Progress(), load.Items(), load.Categories(), load.Items(),
                              load.Reset(), QString(), QString());
        load.Finish();
        fromText = Summary(load.Workflow());
    }
    if (fromLines != fromText) {
        std::fprintf(stderr, "lines and text read differently:\n%s\n--\n%s\n",
                     fromLines.join(QLatin1Char('\n')).toUtf8().constData(),
                     fromText.join(QLatin1Char('\n')).toUtf8().constData());
        std::abort();
    }
    return 0;
}
