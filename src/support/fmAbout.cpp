#include "support/fmAbout.h"

#include "support/Dialogs.h"
#include "support/MyApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A blue, bold label that opens its address when clicked and is underlined
// while the mouse is over it.
class TLinkLabel : public QLabel
{
public:
    // Caption and address are separate because the product link shows the plain page but opens it
    // with the version added. A QLabel takes no focus by itself; the Tab policy is what lets the
    // keyboard reach the link.
    TLinkLabel(const QString &caption, const QString &address, const char *name) : QLabel(caption), FAddress(address)
    {
        setObjectName(QLatin1String(name));
        setCursor(Qt::PointingHandCursor);
        setToolTip(address);
        setAlignment(Qt::AlignCenter);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(caption);
        setAccessibleDescription(address);
        QFont f = font();
        f.setBold(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        setPalette(p);
    }

protected:
    void enterEvent(QEnterEvent *) override { SetUnderline(true); }
    void leaveEvent(QEvent *) override { SetUnderline(false); }
    void mouseReleaseEvent(QMouseEvent *) override { ShellOpen(FAddress); }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Handled here, Enter doesn't travel on to the dialog, where the default OK button would
        // close the box. Other keys go to QLabel, so Escape still closes it.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            ShellOpen(FAddress);
        else
            QLabel::keyPressEvent(event);
    }

private:
    // Starts from the current font, so the bold set in the constructor survives.
    void SetUnderline(bool on)
    {
        QFont f = font();
        f.setUnderline(on);
        setFont(f);
    }
    QString FAddress;
};

} // namespace

QString TfmAbout::VersionedProductURL(const QString &productURL, const QString &productVersion)
{
    return productURL + QStringLiteral("?version=") + QString::fromLatin1(QUrl::toPercentEncoding(productVersion));
}

TfmAbout::TfmAbout(const QString &productName, const QString &productVersion, const QString &productURL,
                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(this);

    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(qApp->windowIcon().pixmap(48, 48));
    image->setAlignment(Qt::AlignCenter);
    image->setAccessibleName(QStringLiteral("Program icon"));
    layout->addWidget(image);

    laProductName = new QLabel(productName);
    laProductName->setObjectName(QStringLiteral("laProductName"));
    laProductName->setAlignment(Qt::AlignCenter);
    QFont bold = laProductName->font();
    bold.setBold(true);
    laProductName->setFont(bold);
    layout->addWidget(laProductName);

    laVersion = new QLabel(QStringLiteral("Version ") + productVersion);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    laVersion->setAlignment(Qt::AlignCenter);
    laVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(laVersion);

    www = new TLinkLabel(productURL, VersionedProductURL(productURL, productVersion), "www");
    layout->addWidget(www);
    // The maker's link opens its hint's address; it has none here, so its caption.
    const QString maker = TheApp().MakerURL();
    laBrinmoorURL = new TLinkLabel(maker, maker, "laBrinmoorURL");
    layout->addWidget(laBrinmoorURL);

    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 0, Qt::AlignCenter);
    // Enter closes the box: the focus starts on OK, not on a link, where
    // Enter would open the browser; the links follow it.
    ok->setFocus();
    setTabOrder(ok, www);
    setTabOrder(www, laBrinmoorURL);

    // 334 x 190 as designed; a long version or address widens it rather
    // than being cut.
    setMinimumSize(334, 190);
    adjustSize();
    resize(std::max(334, width()), std::max(190, height()));
}

void TfmAbout::ShowForm(const QString &productName, const QString &productVersion, const QString &productURL,
                        QWidget *parent)
{
    TfmAbout box(productName, productVersion, productURL, parent);
    // For a parent of 800 x 600 at (100, 100) the centre is (499, 399); a box of 334 x 190 has its
    // own at (166, 94), so it goes to (333, 305). Without a parent the placing is left to Qt.
    if (parent)
        box.move(parent->geometry().center() - box.rect().center());
    box.exec();
}
