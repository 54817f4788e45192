/*
 * Checks that a file is a complete zip archive, such as an xlsx workbook. workbookFault finds the
 * end-of-directory record near the file's end and walks the central directory. For each entry it
 * builds a Part, whose check reads the local header, copies or inflates the data in 64 KiB chunks,
 * and compares the byte count and CRC-32 with the directory. Parts ending in ".xml" or ".rels"
 * must also end with their root element's end tag. The first fault found is returned as a message;
 * an empty string means the file is whole.
 */
#include "framework/WorkbookCheck.h"

#include <QByteArray>
#include <QFile>
#include <zlib.h>

namespace framework {

namespace {

// These are little-endian reads, as the zip format stores its fields. Each byte goes through
// quint8 so that a set high bit is not sign-extended.
quint32 le16(const char *p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8; }
quint32 le32(const char *p) { return le16(p) | le16(p + 2) << 16; }

constexpr quint32 kEndOfDirectory = 0x06054b50, kDirectoryEntry = 0x02014b50, kLocalHeader = 0x04034b50;
constexpr qint64 kChunk = 64 * 1024;

// An XML part ends with its root element's end tag (or is that element alone, self-closed).
bool xmlComplete(const QByteArray &head, const QByteArray &tail) {
    // Declarations and comments (<? and <!) are skipped to reach the first real element. For
    // example, a head of '<?xml ...?><worksheet xmlns=...>' gives the root 'worksheet', so the
    // tail must end with '</worksheet>'.
    qsizetype i = 0;
    while ((i = head.indexOf('<', i)) >= 0) {
        const char next = i + 1 < head.size() ? head[i + 1] : '\0';
        if (next != '?' && next != '!') break;
        ++i;
    }
    if (i < 0) return false;
    qsizetype end = i + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[end])) ++end;
    const QByteArray root = head.mid(i + 1, end - i - 1);
    const qsizetype close = head.indexOf('>', i);
    const QByteArray last = tail.trimmed();
    if (root.isEmpty() || close < 0) return false;
    // A self-closed root such as '<Types/>' is the whole document, so the tail must end with that
    // exact element text, attributes included.
    if (head[close - 1] == '/') return last.endsWith(head.mid(i, close + 1 - i));
    return last.endsWith("</" + root + '>');
}

class Part {
public:
    QByteArray name;
    quint32 method = 0, crc = 0, packed = 0, size = 0, offset = 0;

    // Inflates the part from `file`; empty when it is whole.
    QString check(QFile &file) const {
        // 30 bytes is the fixed part of a local header. The name and extra-field lengths stored at
        // offsets 26 and 28 give where the part's data starts.
        char local[30];
        if (!file.seek(offset) || file.read(local, 30) != 30 || le32(local) != kLocalHeader)
            return QStringLiteral("%1 has no local header").arg(QString::fromUtf8(name));
        if (!file.seek(qint64(offset) + 30 + le16(local + 26) + le16(local + 28)))
            return QStringLiteral("%1 is cut short").arg(QString::fromUtf8(name));
        z_stream z{};
        // Method 8 is read as a raw deflate stream (negative window bits, no zlib header). The End
        // guard frees the stream on every return once it has been initialised.
        if (method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK) return QStringLiteral("out of memory");
        struct End {
            z_stream &z;
            bool on;
            ~End() {
                if (on) inflateEnd(&z);
            }
        } end{z, method == 8};
        if (method != 0 && method != 8) return QStringLiteral("%1 uses compression method %2").arg(QString::fromUtf8(name)).arg(method);

        QByteArray in(kChunk, Qt::Uninitialized), out(kChunk, Qt::Uninitialized), head, tail;
        quint32 left = packed, produced = 0;
        uLong sum = crc32(0, nullptr, 0);
        // An empty stored part has nothing to read, so it counts as finished at once.
        bool finished = method == 0 && packed == 0;
        // Keeps the running CRC and byte count, plus the first 512 and the last 512 bytes of
        // output, which are all that xmlComplete looks at.
        auto take = [&](const char *p, qsizetype n) {
            sum = crc32(sum, reinterpret_cast<const Bytef *>(p), uInt(n));
            produced += quint32(n);
            if (head.size() < 512) head.append(p, qMin<qsizetype>(n, 512 - head.size()));
            tail.append(p, n);
            if (tail.size() > 512) tail.remove(0, tail.size() - 512);
        };
        while (left > 0 && !finished) {
            const qint64 n = file.read(in.data(), qMin<qint64>(left, kChunk));
            if (n <= 0) return QStringLiteral("%1 is cut short").arg(QString::fromUtf8(name));
            left -= quint32(n);
            if (method == 0) {
                take(in.constData(), n);
                finished = left == 0;
                continue;
            }
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(n);
            while (z.avail_in > 0 && !finished) {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(kChunk);
                const int rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    return QStringLiteral("%1 does not inflate").arg(QString::fromUtf8(name));
                take(out.constData(), kChunk - z.avail_out);
                finished = rc == Z_STREAM_END;
                // Z_BUF_ERROR is zlib's no-progress signal rather than damage, so the inner loop
                // ends and the next chunk is read.
                if (rc == Z_BUF_ERROR) break;
            }
        }
        // A stream that ended early, a wrong length and a CRC mismatch all count as damage.
        if (!finished || produced != size || sum != crc)
            return QStringLiteral("%1 is damaged").arg(QString::fromUtf8(name));
        if (name.endsWith(".xml") || name.endsWith(".rels")) {
            if (!xmlComplete(head, tail))
                return QStringLiteral("%1 is incomplete").arg(QString::fromUtf8(name));
        }
        return {};
    }
};

}  // namespace

QString workbookFault(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    const qint64 size = file.size();
    // The directory's end record, at most a comment's length from the end.
    const qint64 from = qMax<qint64>(0, size - (0xffff + 22));
    if (!file.seek(from)) return file.errorString();
    const QByteArray back = file.readAll();
    // The scan goes backwards from the last place a 22-byte record fits, so the record nearest the
    // end wins. A file shorter than 22 bytes starts below 0 and fails at once.
    qsizetype at = back.size() - 22;
    while (at >= 0 && le32(back.constData() + at) != kEndOfDirectory) --at;
    if (at < 0) return QStringLiteral("not a complete zip file");
    const quint32 entries = le16(back.constData() + at + 10);
    const quint32 dirSize = le32(back.constData() + at + 12), dirOffset = le32(back.constData() + at + 16);
    // The directory must lie wholly before the end record, whose position in the file is from +
    // at.
    if (qint64(dirOffset) + dirSize > from + at || !file.seek(dirOffset)) return QStringLiteral("damaged zip directory");
    const QByteArray dir = file.read(dirSize);
    if (dir.size() != qsizetype(dirSize)) return QStringLiteral("damaged zip directory");
    qsizetype p = 0;
    for (quint32 e = 0; e < entries; ++e) {
        if (p + 46 > dir.size() || le32(dir.constData() + p) != kDirectoryEntry) return QStringLiteral("damaged zip directory");
        const char *d = dir.constData() + p;
        Part part;
        part.method = le16(d + 10);
        part.crc = le32(d + 16);
        part.packed = le32(d + 20);
        part.size = le32(d + 24);
        part.offset = le32(d + 42);
        const quint32 nameLength = le16(d + 28);
        if (p + 46 + nameLength > dir.size()) return QStringLiteral("damaged zip directory");
        part.name = dir.mid(p + 46, nameLength);
        // Skips the entry's name, extra field and comment to reach the next entry.
        p += 46 + nameLength + le16(d + 30) + le16(d + 32);
        const QString fault = part.check(file);
        if (!fault.isEmpty()) return fault;
    }
    // A zip without entries passes the loop unchecked, so it is rejected here.
    if (entries == 0) return QStringLiteral("an empty zip file");
    return {};
}

}  // namespace framework
