#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <array>
#include <optional>

// Zip archives made byte by byte, with whatever a test needs to be wrong in them: a
// CRC or size that lies, a method nobody reads, entries that share their data, a
// zip64 directory; and the dates an archive gives its entries, read back.
namespace ZipFixture {

inline quint32 crc32(const QByteArray &bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// Raw deflate (no zlib header or checksum), as zip stores it. qCompress makes no
// stream at all of nothing; deflate's own form of nothing is one empty final block.
inline QByteArray deflated(const QByteArray &data)
{
    if (data.isEmpty())
        return QByteArray("\x03\x00", 2);
    return qCompress(data, 9).mid(6).chopped(4);
}

struct Entry {
    QByteArray name;
    QByteArray data;
    quint16 method = 0; // 0 stored, 8 deflated, anything else as it is
    quint16 flags = 0x800;
    // What the directory claims, when it is not the truth.
    std::optional<quint32> crc;
    std::optional<quint64> size;
    // The stored bytes, when they are not the data stored or deflated.
    std::optional<QByteArray> packed;
    // The index of an earlier entry whose bytes this one points at.
    std::optional<int> sharing;
    // Bytes after the data that belong to no entry: a data descriptor, or anything.
    QByteArray trailing;
};

inline void put16(QByteArray &out, quint64 value)
{
    for (int i = 0; i < 2; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}
inline void put32(QByteArray &out, quint64 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}
inline void put64(QByteArray &out, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

inline quint64 get(const QByteArray &bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// When an entry was last changed, as its local header or its directory entry says:
// the DOS date and time (date << 16 | time), and the seconds since 1970 (UTC) of its
// extended timestamp field ("UT"), when it has one.
struct Stamp {
    quint32 dos = 0;
    std::optional<quint32> unixTime;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

// Read by QCOMPARE, for a failure that says what differs.
inline char *toString(const Stamp &stamp)
{
    const QByteArray text = "DOS " + QByteArray::number(stamp.dos, 16) + ", UT "
        + (stamp.unixTime ? QByteArray::number(*stamp.unixTime) : QByteArray("none"));
    return qstrdup(text.constData());
}

struct Stamps {
    QByteArray name;
    Stamp local;
    Stamp central;
};

inline Stamp stampAt(const QByteArray &bytes, qsizetype timeAt, qsizetype extraAt, qsizetype extraLength)
{
    Stamp stamp { quint32(get(bytes, timeAt + 2, 2) << 16 | get(bytes, timeAt, 2)), std::nullopt };
    for (qsizetype at = extraAt; at + 4 <= extraAt + extraLength;) {
        const quint64 id = get(bytes, at, 2);
        const qsizetype length = qsizetype(get(bytes, at + 2, 2));
        if (at + 4 + length > extraAt + extraLength)
            break;
        // A modification time is flagged by bit 0 and comes first.
        if (id == 0x5455 && length >= 5 && (bytes.at(at + 4) & 1))
            stamp.unixTime = quint32(get(bytes, at + 5, 4));
        at += 4 + length;
    }
    return stamp;
}

// A local date and time as a DOS date and time (date << 16 | time).
inline quint32 dosTime(const QDateTime &local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    return quint32((date.year() - 1980) << 25 | date.month() << 21 | date.day() << 16 | time.hour() << 11
                   | time.minute() << 5 | time.second() / 2);
}

// The stamps of each entry of an archive whose directory needs no zip64 record, in
// the directory's order; nothing when that directory cannot be found.
inline QList<Stamps> stamps(const QByteArray &bytes)
{
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > bytes.size())
        return {};
    const quint64 count = get(bytes, end + 10, 2);
    qsizetype at = qsizetype(get(bytes, end + 16, 4));
    QList<Stamps> found;
    for (quint64 i = 0; i < count; ++i) {
        if (at + 46 > end || get(bytes, at, 4) != 0x02014b50)
            return {};
        const qsizetype nameLength = qsizetype(get(bytes, at + 28, 2));
        const qsizetype extraLength = qsizetype(get(bytes, at + 30, 2));
        const qsizetype local = qsizetype(get(bytes, at + 42, 4));
        if (at + 46 + nameLength + extraLength > end || local + 30 > bytes.size() || get(bytes, local, 4) != 0x04034b50)
            return {};
        const qsizetype localName = qsizetype(get(bytes, local + 26, 2));
        const qsizetype localExtra = qsizetype(get(bytes, local + 28, 2));
        if (local + 30 + localName + localExtra > bytes.size())
            return {};
        found.append({ bytes.mid(at + 46, nameLength), stampAt(bytes, local + 10, local + 30 + localName, localExtra),
                       stampAt(bytes, at + 12, at + 46 + nameLength, extraLength) });
        at += 46 + nameLength + extraLength + qsizetype(get(bytes, at + 32, 2));
    }
    return found;
}

inline QByteArray archive(const QList<Entry> &entries, bool zip64 = false)
{
    QByteArray out;
    QByteArray directory;
    QList<quint64> offsets;
    QList<quint64> packedSizes;
    for (const Entry &entry : entries) {
        // An entry that shares another's bytes has none of its own to pack.
        const QByteArray packed = entry.sharing ? QByteArray()
            : entry.packed                      ? *entry.packed
            : entry.method == 8                 ? deflated(entry.data)
                                                : entry.data;
        const quint32 crc = entry.crc.value_or(crc32(entry.data));
        const quint64 size = entry.size.value_or(quint64(entry.data.size()));
        quint64 offset = out.size();
        quint64 packedSize = packed.size();
        if (entry.sharing) {
            offset = offsets.at(*entry.sharing);
            packedSize = packedSizes.at(*entry.sharing);
        } else {
            put32(out, 0x04034b50);
            put16(out, zip64 ? 45 : 20);
            put16(out, entry.flags);
            put16(out, entry.method);
            put32(out, 0); // time and date
            put32(out, crc);
            put32(out, zip64 ? 0xffffffffu : packedSize);
            put32(out, zip64 ? 0xffffffffu : size);
            put16(out, entry.name.size());
            put16(out, zip64 ? 20 : 0);
            out += entry.name;
            // A local header whose sizes say 0xffffffff gives them in a zip64 field.
            if (zip64) {
                put16(out, 0x0001);
                put16(out, 16);
                put64(out, size);
                put64(out, packedSize);
            }
            out += packed;
            out += entry.trailing;
        }
        offsets.append(offset);
        packedSizes.append(packedSize);

        put32(directory, 0x02014b50);
        put16(directory, zip64 ? 45 : 20);
        put16(directory, zip64 ? 45 : 20);
        put16(directory, entry.flags);
        put16(directory, entry.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, zip64 ? 0xffffffffu : packedSize);
        put32(directory, zip64 ? 0xffffffffu : size);
        put16(directory, entry.name.size());
        put16(directory, zip64 ? 28 : 0);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, zip64 ? 0xffffffffu : offset);
        directory += entry.name;
        if (zip64) {
            put16(directory, 0x0001);
            put16(directory, 24);
            put64(directory, size);
            put64(directory, packedSize);
            put64(directory, offset);
        }
    }
    const quint64 directoryAt = out.size();
    out += directory;
    if (zip64) {
        const quint64 recordAt = out.size();
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, entries.size());
        put64(out, entries.size());
        put64(out, directory.size());
        put64(out, directoryAt);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, recordAt);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64 ? 0xffff : entries.size());
    put16(out, zip64 ? 0xffff : entries.size());
    put32(out, zip64 ? 0xffffffffu : directory.size());
    put32(out, zip64 ? 0xffffffffu : directoryAt);
    put16(out, 0);
    return out;
}

}
