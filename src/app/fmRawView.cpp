/*
 * Shows source lines through a list model that hands out a line's text when the view asks for it.
 * SetLines stores the lines in the model, whose reset makes the view start afresh, then sizes the
 * cells from the longest line. Copying reads the selected lines back from the same model.
 */
#include "app/fmRawView.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

class TRawView::TLinesModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void SetLines(const TSourceLines &lines)
    {
        beginResetModel();
        FLines = lines;
        endResetModel();
    }
    const TSourceLines &Lines() const { return FLines; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(FLines.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FLines.size())
            return {};
        return FLines.at(index.row());
    }

private:
    TSourceLines FLines;
};

TRawView::TRawView(QWidget *parent) : QListView(parent), FModel(new TLinesModel(this))
{
    setModel(FModel);
    // The view measures one item and takes its size for the others, so layout does not measure
    // every line.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

void TRawView::SetLines(const TSourceLines &lines)
{
    FModel->SetLines(lines);
    // Every line gets the width of the longest, which a fixed-width font
    // gives without measuring each; the view then scrolls sideways instead
    // of cutting long lines short.
    const qsizetype longest = std::max<qsizetype>(1, lines.Longest());
    const QFontMetrics metrics(font());
    // A longest line of 120 characters with an M of 8 pixels gives 120 * 8 + 8 = 968. The upper
    // limit keeps the width of a huge line within int.
    const qsizetype width = std::min<qsizetype>(longest * metrics.horizontalAdvance(QLatin1Char('M')) + 8, 1000000);
    setGridSize(QSize(int(width), metrics.height() + 2));
}

// Refers to the model's own lines, so the next SetLines or Clear changes what a held reference
// shows.
const TSourceLines &TRawView::Lines() const
{
    return FModel->Lines();
}

void TRawView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        QModelIndexList rows = selectionModel()->selectedIndexes();
        // The selection comes in no promised order; sorted by row, lines picked as 7, 2 and 5 are
        // copied as 2, 5 and 7.
        std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        QStringList text;
        text.reserve(rows.size());
        for (const QModelIndex &index : rows)
            text << FModel->Lines().at(index.row());
        QGuiApplication::clipboard()->setText(text.join(QLatin1Char('\n')));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
