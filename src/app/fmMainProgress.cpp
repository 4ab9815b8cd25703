/*
 * Shows how a load is going and what has been loaded: the progress bar, Cancel, the disabled
 * controls and the status line. LoadingProgress runs inside the reader's work and processes events
 * there, so btCancelLoadClick can run in the middle of a load. The status text is stored as a
 * function, not a string, and PostTranslate runs it again after a language change.
 */
#include "app/fmMain.h"

#include "i18n/OstrelTranslator.h"
#include "i18n/PluralForms.h"
#include "support/platform/LocaleFacts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cstdlib>

void TfmMain::ShowLoadingControls(bool loading)
{
    // While a file loads, input reaches only Cancel: nothing may change
    // the list under the reader.
    FProgress->setVisible(loading);
    btCancelLoad->setVisible(loading);
    FEscape->setEnabled(loading);
    centralWidget()->setEnabled(!loading);
    menuBar()->setEnabled(!loading);
    // Only actions that are enabled now are remembered, so one that was already off before the
    // load stays off after it.
    for (QAction *action : findChildren<QAction *>()) {
        if (loading && action->isEnabled()) {
            action->setEnabled(false);
            FActionsOff << action;
        }
    }
    if (!loading) {
        for (const QPointer<QAction> &action : std::as_const(FActionsOff))
            if (action)
                action->setEnabled(true);
        FActionsOff.clear();
    } else {
        btCancelLoad->setFocus();
    }
}

void TfmMain::btCancelLoadClick()
{
    if (FLoading)
        FWorkflow.StopLoading();
}

void TfmMain::SetStatus(std::function<QString()> text)
{
    FStatusText = std::move(text);
    laStatus->setText(FStatusText ? FStatusText() : QString());
    laStatus->setToolTip(laStatus->text());
}

QString TfmMain::Counted(const QString &forms, qint64 n)
{
    return TPluralForms::Pick(forms, n, Translator().Language());
}

void TfmMain::ShowState()
{
    SetStatus([this] {
        const int rows = FWorkflow.RowCount();
        if (rows == 0)
            return Texts().Welcome;
        QString text = Counted(Texts().RowsChecked, rows).arg(GroupedCount(FWorkflow.CheckedCount()), GroupedCount(rows));
        const qsizetype files = FLoadedFiles.size();
        if (files > 0)
            text += QStringLiteral(" \u00B7 ") + Counted(Texts().FilesLoaded, files).arg(GroupedCount(int(files)));
        return text;
    });
}

QString TfmMain::GroupedCount(int n)
{
    // Works from the right: "1234567" gets a separator at 4 and then at 1, which makes 1,234,567
    // with a comma. Three digits or fewer get none.
    QString digits = QString::number(std::abs(n));
    const QChar separator = LocaleFacts().ThousandSeparator;
    if (!separator.isNull())
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, separator);
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

void TfmMain::LoadingProgress(int mode, int progress)
{
    // Readers report every line; a few times a second the window shows how
    // far it got, repaints and hears Cancel, so a big file does not look
    // like a hang. The first look comes early, after a thousand reports.
    if (mode == 0) {
        FLoadClock.start();
        FLoadReports = 0;
        return;
    }
    if (mode != 1 || !FLoading)
        return;
    ++FLoadReports;
    if ((FLoadReports & 1023) != 0 || !FLoadClock.isValid() || (FLoadReports != 1024 && FLoadClock.elapsed() < 100))
        return;
    const int expected = FWorkflow.ExpectedItems();
    if (expected > 0) {
        FProgress->setRange(0, 100);
        // The product is 64-bit because progress times 100 leaves the range of int above
        // 21,474,836. 2048 of 5000 gives 40; more items than expected still stop at 99.
        FProgress->setValue(int(std::min<qint64>(99, qint64(progress) * 100 / expected)));
    }
    const QString name = FLoadingName;
    // The name is copied because this function may run again after FLoadingName has changed. Both
    // arguments go into one arg call, so a "%2" inside the name is not replaced.
    SetStatus([name, progress] { return Counted(Texts().LoadingCount, progress).arg(name, GroupedCount(progress)); });
    QCoreApplication::processEvents();
    FLoadClock.restart();
}
