// The workers' inflater (resources/Engine/wasm/inflate.c), built natively here and held
// to zlib: what zlib makes, it expands exactly; what is damaged never passes for other
// bytes, and nothing is written past the room it is given.
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

#include <optional>
#include <vector>

extern "C" {
// Returns the number of bytes written to `out`, or one of the negative codes below. `room` is the
// most it may write, and filling it exactly still counts as success.
int lm_inflate(const uint8_t *in, uint32_t in_size, uint8_t *out, uint32_t room);
// Takes no argument, so it speaks of the latest lm_inflate call: how many input bytes that stream
// took up. Ask before the next call to lm_inflate.
uint32_t lm_inflate_used(void);
// Start with 0 and pass an earlier result back in to go on over the next bytes, as zlib's crc32
// does.
uint32_t lm_crc32(uint32_t crc, const uint8_t *at, uint32_t size);
}

namespace {

// The failures are negative so that a status of 0 or more can be read as a size; 0 itself is the
// right answer for an empty stream.
constexpr int corrupt = -1;
constexpr int tooLong = -2;
constexpr int cutShort = -3;

using Bytes = std::vector<uint8_t>;

// Gives zlib's raw form: a negated window size tells zlib to leave out its header and checksum,
// which lm_inflate does not expect.
Bytes deflateRaw(const Bytes &data, int level, int strategy, int memLevel = 8, int windowBits = 15)
{
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -windowBits, memLevel, strategy) != Z_OK)
        qFatal("deflateInit2");
    // The whole stream is made in one deflate call, so the room must suffice at once. The fixed
    // part covers empty and tiny input, the doubling covers data that grows when packed.
    Bytes out(2 * data.size() + 4096);
    stream.next_in = const_cast<uint8_t *>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // With Z_FINISH, anything but Z_STREAM_END means that the stream did not fit or failed, and a
    // partial one would make the tests meaningless.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate");
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

// zlib's expansion of `packed` into at most `room` bytes; nullopt where it refuses.
std::optional<Bytes> zlibInflate(const Bytes &packed, size_t room)
{
    z_stream stream {};
    inflateInit2(&stream, -15);
    Bytes out(room);
    stream.next_in = const_cast<uint8_t *>(packed.data());
    stream.avail_in = uInt(packed.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // A stream that is cut short or that expands to more than `room` does not reach Z_STREAM_END
    // either, so it counts as refused, just as damaged data does.
    const int status = inflate(&stream, Z_FINISH);
    out.resize(room - stream.avail_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// What lm_inflate gives with `room` bytes of room, and whether it wrote past them.
struct Expanded {
    // The byte count or negative code exactly as lm_inflate returned it; `bytes` is empty when it
    // is not above zero.
    int status;
    Bytes bytes;
    bool wrotePast;
};

Expanded expand(const Bytes &packed, size_t room)
{
    // The buffer is longer than the room lm_inflate is told of, and the extra bytes hold a known
    // pattern. With a room of 1000, bytes 1000 to 1063 must still be 0xa5 afterwards.
    constexpr size_t guard = 64;
    Bytes out(room + guard, 0xa5);
    const int status = lm_inflate(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(room));
    bool past = false;
    for (size_t i = room; i < out.size(); ++i)
        past = past || out[i] != 0xa5;
    // Done after the guard has been looked at, since this cuts it off. What a failed call had
    // already written is dropped here too.
    out.resize(status > 0 ? size_t(status) : 0);
    return { status, out, past };
}

// Makes exactly `size` bytes, the same ones for the same kind, size and seed, so a failing row can
// be run again. "runs" repeats the previous byte about fifteen times in sixteen; a kind that is
// not named here gets the skewed bytes.
Bytes sample(const QString &kind, size_t size, quint32 seed)
{
    QRandomGenerator random(seed);
    Bytes data;
    data.reserve(size);
    static const char *const words[]
        = { "the ", "quick ", "brown ", "fox ", "Tasses ", "colorées ", "été ", "αβγ ", "日本語 ", "\n" };
    while (data.size() < size) {
        if (kind == u"random") {
            data.push_back(uint8_t(random.generate()));
        } else if (kind == u"text") {
            // Words are copied bytewise and stop at `size`, so a character of several bytes may be
            // cut at the end; the inflater sees only bytes.
            for (const char *c = words[random.bounded(10)]; *c && data.size() < size; ++c)
                data.push_back(uint8_t(*c));
        } else if (kind == u"runs") {
            // Long matches at short distances, and single bytes between them.
            data.push_back(random.bounded(16) == 0 ? uint8_t(random.generate()) : data.empty() ? 0 : data.back());
        } else {
            // Skewed bytes: codes longer than the decoder's table.
            const quint32 r = random.generate();
            // Counts the trailing zero bits: 0 comes up half the time, 1 a quarter, and so on. The
            // bit set at position 20 caps the value at 20 and keeps the argument from being zero,
            // for which the builtin is undefined.
            data.push_back(uint8_t(__builtin_ctz(r | 0x100000u)));
        }
    }
    return data;
}

// Bits written first bit lowest, as deflate packs them, for streams zlib never makes.
struct BitWriter {
    Bytes bytes;
    // Bits taken in the last byte. Starting at 8, as if a byte were full, makes the first put open
    // one, and an unused writer stays empty.
    unsigned used = 8;
    // Writes the lowest `count` bits of `value`. put(1, 1) and then put(3, 2) fill the three
    // lowest bits of one byte, giving 0x07. Unused bits of the last byte stay zero.
    void put(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= uint8_t(((value >> i) & 1u) << used++);
        }
    }
    // A block's header: whether it is the last, and its type (0 stored, 1 fixed codes,
    // 2 codes of its own, 3 reserved).
    void block(unsigned last, unsigned type)
    {
        put(last, 1);
        put(type, 2);
    }
    // A Huffman code, which deflate writes from its first bit down.
    void code(unsigned value, unsigned length)
    {
        // The opposite order to put: code(1, 5) writes 0, 0, 0, 0, 1, where put(1, 5) would write
        // 1, 0, 0, 0, 0.
        for (unsigned i = length; i-- > 0;)
            put((value >> i) & 1u, 1);
    }
    // A symbol of the fixed literal/length code.
    void fixed(unsigned symbol)
    {
        // Each range has its own code length and first code. 'a' is 97 and becomes 0x91 in 8 bits;
        // 257 becomes 1 in 7 bits; 286 becomes 0xc6 in 8 bits.
        if (symbol < 144)
            code(0x30 + symbol, 8);
        else if (symbol < 256)
            code(0x190 + symbol - 144, 9);
        else if (symbol < 280)
            code(symbol - 256, 7);
        else
            code(0xc0 + symbol - 280, 8);
    }
};

} // namespace

class InflateTest : public QObject {
    Q_OBJECT

private slots:
    void expandsWhatZlibMakes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<int>("memLevel");
        // 65535 is the longest a stored block can be, so larger sizes need several at level 0. The
        // sizes from 65535 up also exceed deflate's window of 32768 bytes.
        const int sizes[] = { 0, 1, 7, 8, 9, 1000, 65535, 65536, 70000, 1 << 20 };
        const struct {
            const char *name;
            int level;
            int strategy;
            int memLevel;
        } settings[] = {
            { "stored", 0, Z_DEFAULT_STRATEGY, 8 },
            { "fastest", 1, Z_DEFAULT_STRATEGY, 8 },
            { "default", 6, Z_DEFAULT_STRATEGY, 8 },
            { "best", 9, Z_DEFAULT_STRATEGY, 9 },
            { "fixed codes", 6, Z_FIXED, 8 },
            { "Huffman only", 6, Z_HUFFMAN_ONLY, 8 },
            { "runs only", 6, Z_RLE, 8 },
            // Many small blocks, each with codes of its own.
            { "small blocks", 6, Z_DEFAULT_STRATEGY, 1 },
        };
        for (const char *kind : { "random", "text", "runs", "skewed" }) {
            for (const int size : sizes) {
                for (const auto &setting : settings)
                    QTest::addRow("%s, %d bytes, %s", kind, size, setting.name)
                        << QString::fromLatin1(kind) << size << setting.level << setting.strategy << setting.memLevel;
            }
        }
    }

    void expandsWhatZlibMakes()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(int, level);
        QFETCH(int, strategy);
        QFETCH(int, memLevel);
        // The seed hangs on size and level alone, so settings of the same level pack the same
        // data: 1000 bytes at level 6 always use seed 31006.
        const Bytes data = sample(kind, size_t(size), quint32(size) * 31 + quint32(level));
        const Bytes packed = deflateRaw(data, level, strategy, memLevel);

        // The room is exactly the data's size, so the end of the last block must be recognised
        // with no room left. For size 0 the room is 0 too.
        const Expanded whole = expand(packed, data.size());
        QCOMPARE(whole.status, size);
        QVERIFY(whole.bytes == data);
        QVERIFY(!whole.wrotePast);
        // Must come before the next expand, which replaces the count.
        QCOMPARE(lm_inflate_used(), uint32_t(packed.size()));
        // One byte less room: stopped there, not written past it.
        if (size > 0) {
            const Expanded shorter = expand(packed, data.size() - 1);
            QCOMPARE(shorter.status, tooLong);
            QVERIFY(!shorter.wrotePast);
        }
        // Bytes after the last block are not read, and the data is known to end where
        // they start, however many of them were read ahead.
        for (const size_t after : { 1, 3, 8, 9, 20 }) {
            // The bytes differ from one another (255, 218, 181 and on, wrapping below zero), so
            // they do not look like mere zero padding.
            Bytes followed = packed;
            for (size_t i = 0; i < after; ++i)
                followed.push_back(uint8_t(0xff - 37 * i));
            QCOMPARE(expand(followed, data.size()).status, size);
            QCOMPARE(lm_inflate_used(), uint32_t(packed.size()));
        }
        QCOMPARE(lm_crc32(0, data.data(), uint32_t(data.size())), uint32_t(crc32(0, data.data(), uInt(data.size()))));
    }

    void crcGoesOnFromAnEarlierOne()
    {
        const Bytes data = sample(QStringLiteral("random"), 1001, 7);
        // 0 and 1001 leave one of the two parts empty; the others start the second part at both
        // odd and even offsets.
        for (const uint32_t cut : { 0u, 1u, 7u, 8u, 500u, 1001u }) {
            const uint32_t first = lm_crc32(0, data.data(), cut);
            QCOMPARE(lm_crc32(first, data.data() + cut, uint32_t(data.size()) - cut),
                     uint32_t(crc32(0, data.data(), uInt(data.size()))));
        }
    }

    // Whatever the damage, the inflater never writes past its room, never reads a cut
    // stream as whole, and where zlib too takes the damaged stream, both give the
    // same bytes.
    void damagedDataNeverPassesForOther_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("strategy");
        for (const char *kind : { "random", "text", "runs", "skewed" }) {
            QTest::addRow("%s, default", kind) << QString::fromLatin1(kind) << 6 << int(Z_DEFAULT_STRATEGY);
            QTest::addRow("%s, fixed codes", kind) << QString::fromLatin1(kind) << 6 << int(Z_FIXED);
            QTest::addRow("%s, stored", kind) << QString::fromLatin1(kind) << 0 << int(Z_DEFAULT_STRATEGY);
        }
    }

    void damagedDataNeverPassesForOther()
    {
        QFETCH(QString, kind);
        QFETCH(int, level);
        QFETCH(int, strategy);
        const Bytes data = sample(kind, 20000, 99);
        const Bytes packed = deflateRaw(data, level, strategy);
        QRandomGenerator random(1234);
        int agreed = 0;
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = packed;
            const int how = round % 3;
            if (how == 0) {
                // Flips one bit, so the stream is certain to differ from the packed one.
                damaged[random.bounded(int(damaged.size()))] ^= uint8_t(1u << random.bounded(8));
            } else if (how == 1) {
                // The new size is at most one less than the old, so at least the last byte is
                // gone, and with it some of the final block.
                damaged.resize(size_t(random.bounded(int(damaged.size()))));
            } else {
                // The places may coincide and a byte may be replaced by its own value, so such a
                // stream can still be valid. That is why acceptance alone is no failure here.
                for (int k = 0; k < 3; ++k)
                    damaged[random.bounded(int(damaged.size()))] = uint8_t(random.generate());
            }
            const Expanded ours = expand(damaged, data.size());
            QVERIFY(!ours.wrotePast);
            if (how == 1)
                QVERIFY2(ours.status < 0, "a cut stream read as whole");
            const auto theirs = zlibInflate(damaged, data.size());
            // Bytes are compared only when both accept; the count is logged and not checked.
            if (ours.status >= 0 && theirs) {
                QVERIFY(ours.bytes == *theirs);
                ++agreed;
            }
        }
        qInfo("%d damaged streams that both took alike", agreed);
    }

    void refusesWhatIsNoDeflate_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("status");
        const auto bytes = [](const BitWriter &writer) {
            return QByteArray(reinterpret_cast<const char *>(writer.bytes.data()), qsizetype(writer.bytes.size()));
        };
        BitWriter reserved;
        reserved.block(1, 3);
        QTest::newRow("the reserved block type") << bytes(reserved) << corrupt;

        BitWriter stored;
        stored.block(1, 0);
        stored.put(0, 5); // to the byte's end
        // 3 is the length, low byte first. Its complement is 0xfffc, stored as 0xfc, 0xff, so the
        // 0xfe makes the pair disagree. These bytes bypass put, which works because the three
        // header bits and five zeros have filled the first byte.
        stored.bytes.insert(stored.bytes.end(), { 3, 0, 0xfc, 0xfe, 'a', 'b', 'c' });
        QTest::newRow("a stored length whose complement is wrong") << bytes(stored) << corrupt;

        BitWriter storedCut;
        storedCut.block(1, 0);
        // Here the complement is right, but only two of the three promised bytes follow. The
        // header's byte is already zero in its other five bits.
        storedCut.bytes.insert(storedCut.bytes.end(), { 3, 0, 0xfc, 0xff, 'a', 'b' });
        QTest::newRow("a stored block cut short") << bytes(storedCut) << cutShort;

        BitWriter far;
        far.block(1, 1);
        far.fixed('a');
        far.fixed(257); // length 3
        far.code(1, 5); // distance 2, one byte back being all there is
        far.fixed(256);
        QTest::newRow("a distance before the start") << bytes(far) << corrupt;

        BitWriter badLength;
        badLength.block(1, 1);
        badLength.fixed('a');
        // The fixed code has a pattern for 286, but deflate gives that symbol no length.
        badLength.fixed(286);
        QTest::newRow("length symbol 286") << bytes(badLength) << corrupt;

        BitWriter badDistance;
        badDistance.block(1, 1);
        badDistance.fixed('a');
        badDistance.fixed(257);
        // Distances have five-bit fixed codes, which leaves room for 30 and 31, though neither
        // stands for a distance.
        badDistance.code(30, 5);
        QTest::newRow("distance symbol 30") << bytes(badDistance) << corrupt;

        BitWriter tooMany;
        tooMany.block(1, 2);
        // The field counts up from 257, so 30 means 287, one over the 286 allowed. The stream ends
        // before its code lengths do, so `corrupt` and not `cutShort` shows that the count itself
        // was refused.
        tooMany.put(30, 5); // 287 literal/length codes
        tooMany.put(0, 5);
        tooMany.put(0, 4);
        QTest::newRow("more literal codes than there are") << bytes(tooMany) << corrupt;

        BitWriter oversubscribed;
        oversubscribed.block(1, 2);
        oversubscribed.put(0, 5);
        oversubscribed.put(0, 5);
        oversubscribed.put(0, 4); // four code length codes: 16, 17, 18, 0
        // One bit can tell only two codes apart, and four are asked for.
        for (int i = 0; i < 4; ++i)
            oversubscribed.put(1, 3); // four codes of one bit
        QTest::newRow("a code with more codes than its lengths allow") << bytes(oversubscribed) << corrupt;

        BitWriter notLast;
        // The block itself is whole, but its header says that another follows. It takes 3 + 8 + 7
        // = 18 bits, and the six zero bits left read as a stored block whose length is missing.
        notLast.block(0, 1);
        notLast.fixed('a');
        notLast.fixed(256);
        QTest::newRow("no last block") << bytes(notLast) << cutShort;
        QTest::newRow("nothing") << QByteArray() << cutShort;
    }

    void refusesWhatIsNoDeflate()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, status);
        const Bytes packed(stream.begin(), stream.end());
        // More room than any row's stream could fill, so `tooLong` cannot hide the expected
        // status.
        const Expanded result = expand(packed, 1000);
        QCOMPARE(result.status, status);
        QVERIFY(!result.wrotePast);
    }
};

QTEST_GUILESS_MAIN(InflateTest)
#include "inflatetest.moc"
