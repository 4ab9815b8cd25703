#pragma once
// A tiny HTTP(S) server on 127.0.0.1 for the update tests: each path has a
// canned answer, which may redirect, stall half-way or leave out its length.
// HTTPS uses a certificate made at run time by the openssl command, which
// the test's client trusts for the rest of the process.
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

struct TRoute
{
    int Status = 200;
    QByteArray Body;
    QByteArray Location;      // a redirect target
    qint64 StallAfter = -1;   // send this many body bytes, then nothing more
    bool NoLength = false;    // no Content-Length: the body ends when the connection does
    int DripMs = 0;           // send the body one byte at a time, this far apart
};

class TTestServer : public QObject
{
public:
    QHash<QString, TRoute> Routes;
    QStringList Requests; // path and query of each request, in order

    // Plain HTTP.
    bool Listen()
    {
        FServer = new QTcpServer(this);
        return Start();
    }

    // HTTPS with a fresh self-signed certificate for 127.0.0.1; false with
    // Why set when the machine cannot make one or has no TLS backend.
    bool ListenTls()
    {
        if (!QSslSocket::supportsSsl()) {
            Why = QStringLiteral("Qt has no TLS backend here (QSslSocket::supportsSsl() is false)");
            return false;
        }
        if (!MakeCertificate())
            return false;
        auto *server = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(FCertificate);
        config.setPrivateKey(FKey);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        FServer = server;
        // The client trusts the certificate from now on.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(FCertificate);
        QSslConfiguration::setDefaultConfiguration(client);
        return Start();
    }

    QUrl Url(const QString &pathAndQuery) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(FServer->serverPort())
                        .arg(pathAndQuery));
    }

    QString Why;

private:
    bool Start()
    {
        FTls = qobject_cast<QSslServer *>(FServer) != nullptr;
        connect(FServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = FServer->nextPendingConnection())
                Serve(socket);
        });
        return FServer->listen(QHostAddress::LocalHost, 0);
    }

    bool MakeCertificate()
    {
        const QString cert = FDir.filePath(QStringLiteral("cert.pem"));
        const QString key = FDir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            Why = QStringLiteral("the openssl command could not make a certificate: %1")
                      .arg(QString::fromLocal8Bit(openssl.readAllStandardError()));
            return false;
        }
        QFile c(cert), k(key);
        c.open(QIODevice::ReadOnly);
        k.open(QIODevice::ReadOnly);
        FCertificate = QSslCertificate(c.readAll());
        FKey = QSslKey(k.readAll(), QSsl::Ec);
        if (FCertificate.isNull() || FKey.isNull()) {
            Why = QStringLiteral("Qt could not read the certificate the openssl command made");
            return false;
        }
        return true;
    }

    void Serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray &head = FHeads[socket];
            head += socket->readAll();
            if (!head.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
            const QString target = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
            FHeads.remove(socket);
            Requests << target;
            const QString path = target.section(QLatin1Char('?'), 0, 0);
            const TRoute route = Routes.value(path, TRoute{404, "not here"});
            QByteArray out = "HTTP/1.1 " + QByteArray::number(route.Status) + (route.Status < 400 ? " OK" : " Not Found")
                + "\r\nConnection: close\r\n";
            if (!route.NoLength)
                out += "Content-Length: " + QByteArray::number(route.Body.size()) + "\r\n";
            if (!route.Location.isEmpty())
                out += "Location: " + route.Location + "\r\n";
            out += "\r\n";
            if (route.DripMs > 0) {
                // Never silent for long, never done: the silence limit
                // alone would wait for ever.
                socket->write(out);
                auto *drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket, body = route.Body, sent = qsizetype(0)]() mutable {
                    if (sent < body.size())
                        socket->write(body.mid(sent++, 1));
                });
                drip->start(route.DripMs);
                return;
            }
            if (route.StallAfter >= 0) {
                // Keep the connection open and say nothing more.
                socket->write(out + route.Body.left(route.StallAfter));
                return;
            }
            socket->write(out + route.Body);
            // Closes once everything is written.
            socket->disconnectFromHost();
        });
    }

    QTcpServer *FServer = nullptr;
    bool FTls = false;
    QTemporaryDir FDir;
    QSslCertificate FCertificate;
    QSslKey FKey;
    QHash<QTcpSocket *, QByteArray> FHeads;
};
