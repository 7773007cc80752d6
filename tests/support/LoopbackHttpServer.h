#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: answers each path with a fixed status and
// body, or closes the connection early, or never answers, or streams a long body made as it
// goes (as fast as the client reads it), or trickles a body one byte at a time. Records every
// request it gets.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <memory>
#include <thread>
#include <vector>

class QTcpSocket;

class LoopbackHttpServer : public QObject {
public:
    enum class Behaviour { Answer, CloseEarly, Hang, Stream, Trickle };
    struct Reply {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;   // wait this long before answering; Trickle: between two bytes
        qint64 streamBytes = 0;       // Stream: the length of the body, all "A"
        bool announceLength = true;   // Stream: with Content-Length; otherwise chunked
        QByteArray contentType = "text/plain";
    };
    struct Request {
        QByteArray method;
        QByteArray target;   // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "127.0.0.1:<port>", ready to put into a host setting.
    QString hostAndPort() const;
    quint16 port() const { return mServer.serverPort(); }

    // The reply for a path (the part of the target before "?"); "*" serves every other path.
    void setReply(const QString& path, Reply reply);
    void setReply(const QString& path, int status, const QByteArray& body);

    const QList<Request>& requests() const { return mRequests; }
    int requestCount(const QString& path) const;
    void clearRequests() { mRequests.clear(); }

private:
    void onConnection();
    void Stream(QTcpSocket* socket, const Reply& reply);

    // A body being streamed from a thread of its own.
    struct Streamer {
        int fd = -1;
        std::thread thread;
        ~Streamer();
    };

    QTcpServer mServer;
    std::vector<std::unique_ptr<Streamer>> mStreamers;
    QHash<QString, Reply> mReplies;
    QList<Request> mRequests;
};

// A port on 127.0.0.1 on which nothing listens.
quint16 ClosedLoopbackPort();
