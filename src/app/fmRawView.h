#pragma once

#include "text/SourceLines.h"

#include <QListView>

class QAbstractListModel;

// The read-only view of the lines of the file loaded last. A list of lines
// rather than a text document, so a file of millions of lines shows at once
// and costs no more than the lines themselves. Ctrl+C copies the selected lines.
class TRawView : public QListView
{
    Q_OBJECT
public:
    explicit TRawView(QWidget *parent = nullptr);

    void SetLines(const TSourceLines &lines);
    void Clear() { SetLines({}); }
    const TSourceLines &Lines() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class TLinesModel;
    TLinesModel *FModel;
};
