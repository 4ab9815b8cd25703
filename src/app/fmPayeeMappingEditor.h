#pragma once

#include <QStringList>
#include <QTableWidget>

// The payee mapping table: two columns, "Original" and "New value", one
// entry per row. An empty row at the end takes new entries; Delete removes
// the selected entries. Lines() gives the table as "original=new value".
// One stop in the window's Tab order: Tab and Shift+Tab leave the table,
// from a cell being edited too (the arrows move between cells), and the
// page keys Ctrl+Tab and Ctrl+PgUp/PgDn reach the page control.
class TPayeeMappingEditor : public QTableWidget
{
    Q_OBJECT
public:
    explicit TPayeeMappingEditor(QWidget *parent = nullptr);

    void SetLines(const QStringList &lines);
    // Rows with an empty original are left out.
    QStringList Lines() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void AppendRow(const QString &original, const QString &value);
    void KeepEmptyLastRow();
};
