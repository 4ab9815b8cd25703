/*
 * Plays the receiving end of a file upload, so that a test can see what really went over the wire.
 * Signals drive it: bytes gather in FRequest over as many readyRead calls as they take, and once
 * headers and body are complete they become Method, Path and Parts, with Received set last. Since
 * nothing happens without an event loop in the owner's thread, the code under test must let events
 * run while it waits.
 */
#pragma once
// A server on 127.0.0.1 that takes what the translation editor sends.
#include <QtNetwork>

#include <utility>

// A form-data part as the server received it.
struct TFormPart
{
    QString Name;
    QString FileName;
    QByteArray ContentType;
    QByteArray Body;
};

// An HTTP server on 127.0.0.1 for one request at a time: it reads the
// request, keeps it, and answers as told (or not at all).
class TUploadServer : public QObject
{
public:
    enum TMode { Answer, Silent };

    TUploadServer(TMode mode, int status, QByteArray body)
        : FMode(mode), FStatus(status), FBody(std::move(body))
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 Port() const { return FServer.serverPort(); }
    QString Url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path); }

    QByteArray Method, Path;
    QList<TFormPart> Parts;
    bool Received = false;

private:
    void Read(QTcpSocket *socket)
    {
        // A request may arrive in pieces. The buffer belongs to the server, not to the socket, so
        // two overlapping requests would run together.
        FRequest += socket->readAll();
        const qsizetype end = FRequest.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> head = FRequest.left(end).split('\n');
        qsizetype length = 0;
        QByteArray boundary;
        for (const QByteArray &raw : head) {
            const QByteArray line = raw.trimmed();
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
            if (line.toLower().startsWith("content-type:") && line.contains("boundary=")) {
                boundary = line.mid(line.indexOf("boundary=") + 9);
                if (boundary.startsWith('"'))
                    boundary = boundary.mid(1, boundary.size() - 2);
            }
        }
        // The 4 is the blank line "\r\n\r\n" after the headers. Without a Content-Length header,
        // length stays 0 and the body counts as empty.
        if (FRequest.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = head.value(0).trimmed().split(' ');
        Method = first.value(0);
        Path = first.value(1);
        ParseParts(FRequest.mid(end + 4, length), boundary);
        Received = true;
        FRequest.clear();
        // The socket stays open, so the client sees an accepted request and no answer.
        if (FMode == Silent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(FStatus) + " X\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " + QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
        socket->disconnectFromHost();
    }

    void ParseParts(const QByteArray &body, const QByteArray &boundary)
    {
        const QByteArray separator = "--" + boundary;
        qsizetype at = body.indexOf(separator);
        while (at >= 0) {
            at += separator.size();
            // The closing separator is followed by "--", which ends the list.
            if (body.mid(at, 2) == "--")
                break;
            const qsizetype next = body.indexOf(separator, at);
            // Cuts the line break after this separator and the one before the next. With at = 10
            // and next = 50 the chunk covers bytes 12 to 47.
            const QByteArray chunk = body.mid(at + 2, (next < 0 ? body.size() : next) - at - 2 - 2);
            const qsizetype split = chunk.indexOf("\r\n\r\n");
            TFormPart part;
            for (const QByteArray &raw : chunk.left(split).split('\n')) {
                const QByteArray line = raw.trimmed();
                if (line.toLower().startsWith("content-disposition:")) {
                    // The leading "[; ]" keeps this from matching inside filename="...".
                    const QRegularExpression name(QStringLiteral("[; ]name=\"([^\"]*)\""));
                    const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
                    part.Name = name.match(QString::fromUtf8(line)).captured(1);
                    part.FileName = file.match(QString::fromUtf8(line)).captured(1);
                } else if (line.toLower().startsWith("content-type:")) {
                    part.ContentType = line.mid(13).trimmed();
                }
            }
            part.Body = chunk.mid(split + 4);
            Parts.append(part);
            at = next;
        }
    }

    QTcpServer FServer;
    TMode FMode;
    int FStatus;
    QByteArray FBody;
    QByteArray FRequest;
};
