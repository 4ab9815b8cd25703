#pragma once

#include "fidir/FiDirList.h"
#include "i18n/Translatable.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeView;
class TFiDirModel;

// "Bank ID Lookup": the shown institutions of the directory file with a
// search box; returns the Bank ID the user picks. One dialog serves the
// whole process, so a second lookup opens with the search text and rows of
// the first. Its texts have keys, but no language file has a section for
// it, so it shows them in English.
class TfmFiDir : public QDialog, public ITranslatable
{
    Q_OBJECT
public:
    explicit TfmFiDir(QWidget *parent = nullptr);
    ~TfmFiDir() override;

    // Finds the directory file and shows the dialog over it (or, when
    // there is none, with the reason and the way to choose a file);
    // returns the chosen Bank ID or an empty text.
    static QString LookupINTUBID(QWidget *parent = nullptr);
    // Shows the dialog over the given directory file; the Bank ID of the
    // selected row after Select, otherwise empty.
    static QString SelectBankID(const QString &filename, QWidget *parent = nullptr);
    // The dialog of the process, created on first use.
    static TfmFiDir *Instance(QWidget *parent = nullptr);

    // Shows the institutions of filename that hold filter. Nothing is
    // rebuilt when the file and the filter are those shown, unless forced.
    void PopulateList(const QString &filename, const QString &filter, bool force);
    // A text above the list: why it is empty, and what to do.
    void ShowMessage(const QString &message);

    QString SelectedBankID() const;
    QString FileName() const { return FFileName; }
    QString SearchString() const { return FSearchString; }
    // How many times the rows were rebuilt (tests count rebuilds, not time).
    int RebuildCount() const { return FRebuildCount; }

    void Translate(quint16 key, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("fmFiDir"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The columns fit their texts, but Description gives way so Supports
    // stays in sight; a cut description shows whole in its tooltip.
    void FitColumns();
    // The directory's path, shortened in the middle with an ellipsis when
    // the row is too narrow for it.
    void ShowFileName();
    void edSearchTextEdited(const QString &text);
    void tmSearchTimer();
    void lvBankIDsDoubleClick(const QModelIndex &index);
    void btChooseFileClick();
    void ActivateRepopulation();
    // Loads the cache of FFileName; false (the list empty and the reason
    // shown) when it cannot be read.
    bool GetFiDirList();

    TFiDirList FList;
    QString FFileName;
    QString FFilter;
    QString FSearchString;
    bool FReadFailed = false;
    int FRebuildCount = 0;

    TFiDirModel *FModel = nullptr;
    QLineEdit *edSearch = nullptr;
    QTreeView *lvBankIDs = nullptr;
    QLabel *laMessage = nullptr;
    QLabel *laFileName = nullptr;
    QLabel *laNote = nullptr;
    QPushButton *btChooseFile = nullptr;
    QPushButton *btSelect = nullptr;
    QPushButton *btClose = nullptr;
    QTimer *tmSearch = nullptr;
};
