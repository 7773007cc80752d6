#include "HTTPReplyReader.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {
// The comma-separated entries of every header of that name, trimmed and in lower case, without
// the empty ones and without "identity" (which means no coding at all).
QList<QByteArray> Codings(const QList<QPair<QByteArray, QByteArray>>& headers, QByteArrayView name)
{
    QList<QByteArray> codings;
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : value.split(',')) {
            const QByteArray coding = part.trimmed().toLower();
            if (!coding.isEmpty() && coding != "identity")
                codings.append(coding);
        }
    }
    return codings;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}

// Inflates a gzip or deflate body as it comes, into output of a bounded size.
struct HTTPReplyReader::Decoder {
    enum class Kind { Gzip, Deflate };
    explicit Decoder(Kind k) : kind(k) {}
    ~Decoder()
    {
        if (initialised)
            inflateEnd(&stream);
    }

    bool Feed(QByteArrayView input, QByteArray& out, qint64 maximum)
    {
        if (input.isEmpty())
            return true;
        anyInput = true;
        QByteArray start;
        if (!initialised) {
            int windowBits = 16 + MAX_WBITS;   // gzip, its check included
            if (kind == Kind::Deflate) {
                // "deflate" is meant to be zlib's wrapping, but some servers send the bare
                // stream: the first two bytes tell which.
                head += input;
                if (head.size() < 2)
                    return true;
                const auto b0 = uchar(head[0]), b1 = uchar(head[1]);
                windowBits = (b0 & 0x0f) == Z_DEFLATED && ((b0 << 8) | b1) % 31 == 0 ? MAX_WBITS : -MAX_WBITS;
                start = std::exchange(head, QByteArray());
                input = start;
            }
            if (inflateInit2(&stream, windowBits) != Z_OK)
                return false;
            initialised = true;
        }
        while (!input.isEmpty()) {
            if (ended) {
                // Another gzip member may follow; anything after a deflate stream is not its.
                if (kind != Kind::Gzip || inflateReset(&stream) != Z_OK)
                    return false;
                ended = false;
            }
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = uInt(input.size());
            int result = Z_OK;
            do {
                char buffer[32 * 1024];
                stream.next_out = reinterpret_cast<Bytef*>(buffer);
                stream.avail_out = sizeof buffer;
                result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    return false;   // corrupt data, a wrong check, a dictionary we do not have
                const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
                if (out.size() + produced > maximum)
                    return false;
                out.append(buffer, produced);
                if (result == Z_BUF_ERROR && produced == 0)
                    break;
            } while (result != Z_STREAM_END && (stream.avail_in > 0 || stream.avail_out == 0));
            if (result == Z_STREAM_END)
                ended = true;
            input = input.sliced(input.size() - qsizetype(stream.avail_in));
            if (!ended && !input.isEmpty())
                return false;   // no progress on input that is there
        }
        return true;
    }

    // The body has ended: it is whole when it was empty or its stream came to its end.
    bool Finish() const { return !anyInput || ended; }

    const Kind kind;
    z_stream stream = {};
    bool initialised = false;
    bool ended = false;
    bool anyInput = false;
    QByteArray head;
};

HTTPReplyReader::HTTPReplyReader(qint64 maximumBody) : mMaximumBody(maximumBody) {}
HTTPReplyReader::~HTTPReplyReader() = default;

QByteArray HTTPReplyReader::Header(QByteArrayView name) const
{
    for (const auto& [key, value] : mHeaders)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

HTTPReplyReader::Result HTTPReplyReader::Current() const
{
    switch (mPhase) {
    case Phase::Done: return Result::Complete;
    case Phase::Failed: return Result::Unreadable;
    default: return Result::NeedMore;
    }
}

HTTPReplyReader::Result HTTPReplyReader::Fail()
{
    mPhase = Phase::Failed;
    mBody = QByteArray();
    mLine = QByteArray();
    mDecoder.reset();
    return Result::Unreadable;
}

HTTPReplyReader::Result HTTPReplyReader::Finish()
{
    if (mDecoder && !mDecoder->Finish())
        return Fail();
    mDecoder.reset();
    mPhase = Phase::Done;
    return Result::Complete;
}

bool HTTPReplyReader::TakeLine(QByteArrayView& bytes, qsizetype bound, qsizetype& used, bool& tooLong)
{
    const void* lf = std::memchr(bytes.data(), '\n', size_t(bytes.size()));
    const qsizetype take = lf ? static_cast<const char*>(lf) - bytes.data() + 1 : bytes.size();
    if (used + take > bound) {
        tooLong = true;
        return false;
    }
    used += take;
    mLine.append(bytes.first(take));
    bytes = bytes.sliced(take);
    if (!lf)
        return false;
    mLine.chop(1);
    if (mLine.endsWith('\r'))
        mLine.chop(1);
    return true;
}

bool HTTPReplyReader::StatusLineRead(const QByteArray& line)
{
    // "HTTP/1.x 200 Reason", the reason optional.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !IsDigits(line.mid(7, 1)) || line[8] != ' ')
        return false;
    const QByteArray code = line.mid(9, 3);
    if (!IsDigits(code) || (line.size() > 12 && line[12] != ' '))
        return false;
    mStatus = code.toInt();
    return mStatus >= 100;
}

bool HTTPReplyReader::HeaderLineRead(const QByteArray& line)
{
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // A value folded onto a further line.
        if (!mHeaders.isEmpty())
            mHeaders.last().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return true;   // not a header: passed over
    mHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    return true;
}

bool HTTPReplyReader::HeadersEnded()
{
    if (mStatus < 200) {
        // An interim reply: the real one follows. A switch of protocols was never asked for.
        if (mStatus == 101)
            return false;
        mHeaders.clear();
        mStatus = 0;
        mPhase = Phase::StatusLine;
        return true;
    }

    const QList<QByteArray> encoding = Codings(mHeaders, "Content-Encoding");
    if (encoding.size() > 1)
        return false;
    if (!encoding.isEmpty()) {
        if (encoding[0] == "gzip" || encoding[0] == "x-gzip")
            mDecoder = std::make_unique<Decoder>(Decoder::Kind::Gzip);
        else if (encoding[0] == "deflate")
            mDecoder = std::make_unique<Decoder>(Decoder::Kind::Deflate);
        else
            return false;   // a coding this reader cannot undo
    }

    if (mStatus == 204 || mStatus == 304) {
        mPhase = Phase::Done;
        return true;
    }
    const QList<QByteArray> transfer = Codings(mHeaders, "Transfer-Encoding");
    if (!transfer.isEmpty()) {
        if (transfer != QList<QByteArray>{"chunked"})
            return false;
        mFraming = Framing::Chunked;
        mPhase = Phase::ChunkSize;
        return true;
    }
    QByteArray length;
    for (const auto& [key, value] : mHeaders) {
        if (QByteArrayView(key).compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& part : value.split(',')) {
            const QByteArray v = part.trimmed();
            if (!IsDigits(v) || (!length.isNull() && v != length))
                return false;   // no length, or two different ones
            length = v;
        }
    }
    if (length.isNull()) {
        mFraming = Framing::UntilClose;
        mPhase = Phase::Body;
        return true;
    }
    // A length beyond the bound fails at once, before any of the body is read.
    if (length.size() > 18 || length.toLongLong() > mMaximumBody)
        return false;
    mFraming = Framing::Length;
    mLeft = length.toLongLong();
    if (!mDecoder)
        mBody.reserve(qsizetype(mLeft));
    mPhase = mLeft == 0 ? Phase::Done : Phase::Body;
    return true;
}

bool HTTPReplyReader::BodyBytes(QByteArrayView bytes)
{
    mWireBody += bytes.size();
    if (mWireBody > mMaximumBody)
        return false;
    // Room for as much as the body may hold, so that it is never copied as it grows; the pages
    // that are not written to take no memory.
    if (mBody.isNull() && !bytes.isEmpty())
        mBody.reserve(qsizetype(mMaximumBody));
    if (mDecoder)
        return mDecoder->Feed(bytes, mBody, mMaximumBody);
    mBody.append(bytes);
    return true;
}

HTTPReplyReader::Result HTTPReplyReader::Feed(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        mStarted = true;
    while (!bytes.isEmpty()) {
        bool tooLong = false;
        switch (mPhase) {
        case Phase::StatusLine:
        case Phase::Headers: {
            if (!TakeLine(bytes, kMaximumHeaderBytes, mHeaderBytes, tooLong))
                return tooLong ? Fail() : Result::NeedMore;
            const QByteArray line = std::exchange(mLine, QByteArray());
            if (mPhase == Phase::StatusLine) {
                if (line.isEmpty())
                    break;   // blank lines before a status line are passed over
                if (!StatusLineRead(line))
                    return Fail();
                mPhase = Phase::Headers;
            } else if (line.isEmpty()) {
                if (!HeadersEnded())
                    return Fail();
                if (mPhase == Phase::Done)
                    return Finish();
            } else if (!HeaderLineRead(line)) {
                return Fail();
            }
            break;
        }
        case Phase::Body:
        case Phase::ChunkData: {
            const bool counted = mPhase == Phase::ChunkData || mFraming == Framing::Length;
            const qsizetype n = counted ? qsizetype(std::min<qint64>(bytes.size(), mLeft)) : bytes.size();
            if (!BodyBytes(bytes.first(n)))
                return Fail();
            bytes = bytes.sliced(n);
            if (counted && (mLeft -= n) == 0) {
                if (mPhase == Phase::Body)
                    return Finish();
                mPhase = Phase::ChunkDataEnd;
            }
            break;
        }
        case Phase::ChunkSize:
        case Phase::ChunkDataEnd: {
            if (!TakeLine(bytes, kMaximumChunkLineBytes, mChunkLineBytes, tooLong))
                return tooLong ? Fail() : Result::NeedMore;
            mChunkLineBytes = 0;
            const QByteArray line = std::exchange(mLine, QByteArray());
            if (mPhase == Phase::ChunkDataEnd) {
                // The line end after a chunk's data.
                if (!line.isEmpty())
                    return Fail();
                mPhase = Phase::ChunkSize;
                break;
            }
            // A size in hexadecimal, then perhaps extensions after ";".
            qint64 size = 0;
            qsizetype i = 0;
            for (int digit; i < line.size() && (digit = HexDigit(line[i])) >= 0; ++i) {
                size = size * 16 + digit;
                // A chunk that would pass the bound fails as soon as it is announced.
                if (mWireBody + size > mMaximumBody)
                    return Fail();
            }
            const QByteArray rest = line.mid(i).trimmed();
            if (i == 0 || !(rest.isEmpty() || rest.startsWith(';')))
                return Fail();
            if (size == 0) {
                mPhase = Phase::Trailers;
            } else {
                mLeft = size;
                mPhase = Phase::ChunkData;
            }
            break;
        }
        case Phase::Trailers: {
            if (!TakeLine(bytes, kMaximumHeaderBytes, mTrailerBytes, tooLong))
                return tooLong ? Fail() : Result::NeedMore;
            // Trailer fields are not kept; an empty line ends them and the reply.
            if (std::exchange(mLine, QByteArray()).isEmpty())
                return Finish();
            break;
        }
        case Phase::Done:
        case Phase::Failed:
            return Current();
        }
    }
    return Current();
}

HTTPReplyReader::Result HTTPReplyReader::End()
{
    if (mPhase == Phase::Body && mFraming == Framing::UntilClose)
        return Finish();
    if (mPhase == Phase::Done || mPhase == Phase::Failed)
        return Current();
    return Fail();   // cut short
}
