#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The about box: the program's icon, name and version, the product page
// and the maker's page as links. Not translated.
class TfmAbout : public QDialog
{
    Q_OBJECT
public:
    TfmAbout(const QString &productName, const QString &productVersion, const QString &productURL,
             QWidget *parent = nullptr);

    // Builds the box for one showing, centred on the main window, modal.
    static void ShowForm(const QString &productName, const QString &productVersion, const QString &productURL,
                         QWidget *parent = nullptr);

    // The address the product link opens: the page with the version as a
    // query value, percent-encoded (a version with a partner suffix may
    // hold blanks or "&").
    static QString VersionedProductURL(const QString &productURL, const QString &productVersion);

    QLabel *laProductName = nullptr;
    QLabel *laVersion = nullptr;
    QLabel *www = nullptr;
    QLabel *laBrinmoorURL = nullptr;
};
