#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

// The Preview tab: the head of the document Convert would write and the
// count of the lines after it. Building it formats the whole document, so
// it is rebuilt a moment after the last change, and only while it shows.
class TfmPreview : public QWidget
{
    Q_OBJECT
public:
    // Gives the first maxLines lines and the count of the rest.
    using TBuild = std::function<QStringList(int maxLines, qsizetype &moreLines)>;
    explicit TfmPreview(TBuild build, QWidget *parent = nullptr);

    static constexpr int kMaxLines = 300;
    static constexpr int kDelayMs = 400;

    // Something the document depends on changed.
    void Schedule();
    // Rebuilds now when shown; otherwise when it is shown next.
    void Refresh();

    struct TTexts
    {
        QString MoreLines = QStringLiteral("... and %1 more line|... and %1 more lines");   // 10552
        QString NothingChecked = QStringLiteral("No rows are checked: Convert writes nothing"); // 10553
    };
    static TTexts &Texts();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TBuild FBuild;
    QTimer FTimer;
    bool FStale = true;
    QPlainTextEdit *mePreview = nullptr;
    QLabel *laPreviewRest = nullptr;
};
