#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <chrono>
#include <memory>

namespace {
// A thread sends for no longer than this, whether or not its client still reads.
constexpr auto kLongestSend = std::chrono::seconds(120);

QByteArray StatusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
}

// The header lines of a reply, without the empty line that ends them.
QByteArray Head(const LoopbackHttpServer::Reply& reply, const QByteArray& framing)
{
    QByteArray head = StatusLine(reply.status) + "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n";
    if (!reply.contentEncoding.isEmpty())
        head += "Content-Encoding: " + reply.contentEncoding + "\r\n";
    return head + framing;
}

QByteArray ChunkHead(qint64 size)
{
    return QByteArray::number(size, 16) + "\r\n";
}

// Compresses as it goes into the given sink; one deflate stream.
class Deflater {
public:
    Deflater(int windowBits, std::function<bool(const char*, qint64)> sink) : mSink(std::move(sink))
    {
        deflateInit2(&mStream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    }
    ~Deflater() { deflateEnd(&mStream); }
    bool Add(const char* data, qint64 size, bool last)
    {
        mStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        mStream.avail_in = uInt(size);
        int result = Z_OK;
        do {
            char out[64 * 1024];
            mStream.next_out = reinterpret_cast<Bytef*>(out);
            mStream.avail_out = sizeof out;
            result = deflate(&mStream, last ? Z_FINISH : Z_NO_FLUSH);
            const qint64 produced = qint64(sizeof out - mStream.avail_out);
            if (produced > 0 && !mSink(out, produced))
                return false;
        } while (mStream.avail_out == 0 || (last && result != Z_STREAM_END));
        return true;
    }

private:
    z_stream mStream = {};
    std::function<bool(const char*, qint64)> mSink;
};

int WindowBits(const QByteArray& coding)
{
    if (coding == "gzip")
        return 16 + MAX_WBITS;
    if (coding == "raw deflate")
        return -MAX_WBITS;
    return MAX_WBITS;
}
}

QByteArray Compressed(const QByteArray& data, const QByteArray& coding)
{
    QByteArray out;
    Deflater deflater(WindowBits(coding), [&](const char* bytes, qint64 size) {
        out.append(bytes, size);
        return true;
    });
    deflater.Add(data.constData(), data.size(), true);
    return out;
}

QByteArray GzipWithBadCheck(const QByteArray& data)
{
    QByteArray gzip = Compressed(data, "gzip");
    // The last eight bytes are the CRC-32 and the length of the data.
    gzip[gzip.size() - 8] = char(gzip[gzip.size() - 8] ^ 0xff);
    return gzip;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // Port 0 lets the system pick a free port, so the real number is known only after this call.
    mServer.listen(QHostAddress::LocalHost, 0);
    connect(&mServer, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QString LoopbackHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(mServer.serverPort());
}

void LoopbackHttpServer::setReply(const QString& path, Reply reply)
{
    mReplies.insert(path, std::move(reply));
}

void LoopbackHttpServer::setReply(const QString& path, int status, const QByteArray& body)
{
    Reply r;
    r.status = status;
    r.body = body;
    setReply(path, r);
}

int LoopbackHttpServer::requestCount(const QString& path) const
{
    int n = 0;
    // The query is cut off first: "/a?x=1" and "/a?x=2" both count for "/a".
    for (const Request& r : mRequests)
        if (QString::fromLatin1(r.target).section(QLatin1Char('?'), 0, 0) == path)
            ++n;
    return n;
}

int LoopbackHttpServer::sending() const
{
    return int(std::count_if(mStreamers.begin(), mStreamers.end(), [](const auto& s) { return s->running->load(); }));
}

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket* socket = mServer.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            mRequests.append(request);
            const QString path = QString::fromLatin1(request.target).section(QLatin1Char('?'), 0, 0);
            const Reply reply = mReplies.value(path, mReplies.value(QStringLiteral("*"), Reply{404, "Not Found"}));
            switch (reply.behaviour) {
            case Behaviour::Hang:
                return;
            case Behaviour::Stream: {
                QByteArray head = Head(reply, reply.framing == Framing::Length
                                                  ? "Content-Length: " + QByteArray::number(reply.streamBytes) + "\r\n"
                                              : reply.framing == Framing::Chunked ? "Transfer-Encoding: chunked\r\n"
                                                                                  : QByteArray());
                head += "\r\n";
                SendFromThread(socket, [head, reply](const Send& send) {
                    const bool chunked = reply.framing == Framing::Chunked;
                    // Each block goes out as it is made (one chunk each when chunked).
                    auto out = [&](const char* data, qint64 size) {
                        return !chunked || size == 0 ||
                               (send(ChunkHead(size).constData(), ChunkHead(size).size()) && send(data, size) &&
                                send("\r\n", 2));
                    };
                    auto sink = chunked ? Send(out) : send;
                    if (!send(head.constData(), head.size()))
                        return;
                    // Only one block of the body exists at a time.
                    const QByteArray block(256 * 1024, 'A');
                    std::unique_ptr<Deflater> gzip;
                    if (reply.contentEncoding == "gzip")
                        gzip = std::make_unique<Deflater>(WindowBits("gzip"), sink);
                    bool ok = true;
                    for (qint64 left = reply.streamBytes; ok && left > 0;) {
                        const qint64 n = std::min<qint64>(left, block.size());
                        left -= n;
                        ok = gzip ? gzip->Add(block.constData(), n, left == 0) : sink(block.constData(), n);
                    }
                    if (ok && chunked)
                        send("0\r\n\r\n", 5);
                });
                return;
            }
            case Behaviour::EndlessHeaders: {
                const int pause = reply.delayMs;
                SendFromThread(socket, [status = reply.status, pause](const Send& send) {
                    const QByteArray first = StatusLine(status);
                    if (!send(first.constData(), first.size()))
                        return;
                    const QByteArray filler(1000, 'h');
                    for (qint64 n = 0;; ++n) {
                        const QByteArray line = "X-Filler-" + QByteArray::number(n) + ": " + filler + "\r\n";
                        if (!send(line.constData(), line.size()))
                            return;
                        if (pause > 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    }
                });
                return;
            }
            case Behaviour::Trickle: {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
                auto* tick = new QTimer(socket);
                connect(tick, &QTimer::timeout, socket, [socket] { socket->write("A"); });
                tick->start(std::max(reply.delayMs, 1));
                return;
            }
            default:
                break;
            }
            auto answer = [socket, reply] {
                QByteArray out;
                if (reply.behaviour == Behaviour::Raw) {
                    out = reply.body;
                } else if (reply.behaviour == Behaviour::CloseEarly) {
                    // Graceful: the client sees the end of the connection after the body.
                    const qint64 announced = reply.body.size() + 1000;
                    if (reply.framing == Framing::Chunked)
                        out = Head(reply, "Transfer-Encoding: chunked\r\n") + "\r\n" + ChunkHead(announced) + reply.body;
                    else
                        out = Head(reply, "Content-Length: " + QByteArray::number(announced) + "\r\n") + "\r\n" + reply.body;
                } else if (reply.framing == Framing::Chunked) {
                    out = Head(reply, "Transfer-Encoding: chunked\r\n") + "\r\n";
                    for (qsizetype at = 0; at < reply.body.size(); at += 4096) {
                        const QByteArray part = reply.body.mid(at, 4096);
                        out += ChunkHead(part.size()) + part + "\r\n";
                    }
                    out += "0\r\n\r\n";
                } else {
                    const QByteArray length =
                        reply.framing == Framing::Length ? "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n"
                                                         : QByteArray();
                    out = Head(reply, length) + "\r\n" + reply.body;
                }
                socket->write(out);
                socket->disconnectFromHost();
            };
            if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, socket, answer);
            else
                answer();
        });
    }
}

void LoopbackHttpServer::SendFromThread(QTcpSocket* socket, std::function<void(const Send&)> produce)
{
    // The reply goes out from a thread of its own, as fast as the connection takes it, so that
    // the client gets it at the pace of a real fast server and not at that of this event loop.
    const int fd = ::dup(int(socket->socketDescriptor()));
    socket->abort();
    if (fd < 0)
        return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto stream = std::make_unique<Streamer>();
    stream->fd = fd;
    stream->running = std::make_shared<std::atomic<bool>>(true);
    stream->thread = std::thread([fd, produce = std::move(produce), running = stream->running] {
        const auto until = std::chrono::steady_clock::now() + kLongestSend;
        produce([fd, until](const char* data, qint64 size) {
            while (size > 0) {
                if (std::chrono::steady_clock::now() > until)
                    return false;
                const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                data += n;
                size -= n;
            }
            return true;
        });
        ::shutdown(fd, SHUT_WR);
        running->store(false);
    });
    mStreamers.push_back(std::move(stream));
}

LoopbackHttpServer::Streamer::~Streamer()
{
    // A client that stopped reading must not keep the thread waiting.
    ::shutdown(fd, SHUT_RDWR);
    if (thread.joinable())
        thread.join();
    ::close(fd);
}

quint16 ClosedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() returns 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
