/* Raw deflate expansion and CRC-32 for the engine's workers, built to WebAssembly.
 *
 * A worker that expands an archive's entries in JavaScript runs its first megabytes
 * through the interpreter while the optimising compiler catches up, in each worker
 * and on each new page: an archive of small entries spends most of its run there.
 * Compiled ahead, the same work runs at full speed from its first byte.
 *
 * No C library: this is built without one for WebAssembly, and as plain C for the
 * tests, which compare it with zlib. Nothing here keeps state between calls but the
 * tables it builds, so one instance serves one thread. */

#include <stddef.h>
#include <stdint.h>

enum {
    expand_corrupt = -1, /* not deflate data: a bad block, code or distance */
    expand_too_long = -2, /* would expand past the room given */
    expand_cut_short = -3, /* the data ends before its last block does */
};

/* Codes are looked up by their first `fast_bits` bits; a longer code (rare: only
 * skewed alphabets have them) is then read a bit at a time. */
#define fast_bits 10
#define max_bits 15

typedef struct {
    /* symbol << 4 | code length; 0 where no code of fast_bits or fewer starts. */
    uint16_t fast[1 << fast_bits];
    uint16_t count[max_bits + 1];
    uint16_t symbol[288];
} Huffman;

static Huffman literals;
static Huffman distances;
static Huffman lengths; /* the code lengths' own code, of a dynamic block's header */
static Huffman fixed_literals;
static Huffman fixed_distances;
static int fixed_built;

/* The input: `next` up to `end`, with `bits` bits (least significant first) taken from
 * it and not yet used. Past the end the input reads as zero bytes, counted in `past`,
 * so that decoding never needs to look ahead; a block that uses them has been cut. */
static const uint8_t *next;
static const uint8_t *end;
static uint64_t bits;
static unsigned count;
static unsigned past;

static uint64_t load64(const uint8_t *at)
{
    uint64_t value;
    __builtin_memcpy(&value, at, 8);
    return value; /* WebAssembly and the machines the tests run on are little-endian */
}

/* Fills `bits` to at least 56 bits. A whole word at once while 8 bytes are left: the
 * bits of the partly taken byte above `count` are that byte's own, so taking it again
 * with the next word changes nothing. */
static void refill(void)
{
    if (end - next >= 8) {
        bits |= load64(next) << count;
        next += (63 - count) >> 3;
        count |= 56;
        return;
    }
    while (count <= 56) {
        if (next < end) {
            bits |= (uint64_t)*next++ << count;
        } else {
            ++past;
        }
        count += 8;
    }
}

static unsigned take(unsigned n)
{
    const unsigned value = (unsigned)(bits & ((1u << n) - 1));
    bits >>= n;
    count -= n;
    return value;
}

/* More than this many bytes past the end means a symbol was read from nothing. */
#define past_allowed 8

/* Builds the code of `n` symbols whose code lengths are `length`. A code that gives
 * out more codes than its lengths allow is not a code; one that leaves codes unused
 * is taken, and such a code fails only where the data uses it. */
static int build(Huffman *h, const uint8_t *length, unsigned n)
{
    uint16_t offset[max_bits + 2];
    for (unsigned l = 0; l <= max_bits; ++l)
        h->count[l] = 0;
    for (unsigned s = 0; s < n; ++s)
        ++h->count[length[s]];
    int left = 1;
    for (unsigned l = 1; l <= max_bits; ++l) {
        left = (left << 1) - h->count[l];
        if (left < 0)
            return 0;
    }
    offset[1] = 0;
    for (unsigned l = 1; l < max_bits; ++l)
        offset[l + 1] = (uint16_t)(offset[l] + h->count[l]);
    for (unsigned s = 0; s < n; ++s) {
        if (length[s])
            h->symbol[offset[length[s]]++] = (uint16_t)s;
    }
    for (unsigned i = 0; i < (1u << fast_bits); ++i)
        h->fast[i] = 0;
    /* Canonical codes, shortest first; the table is indexed by the code's bits as they
     * come, first bit lowest. */
    unsigned code = 0;
    unsigned at = 0;
    for (unsigned l = 1; l <= fast_bits; ++l) {
        for (unsigned k = 0; k < h->count[l]; ++k, ++code) {
            unsigned reversed = 0;
            for (unsigned b = 0; b < l; ++b)
                reversed |= ((code >> b) & 1u) << (l - 1 - b);
            const uint16_t entry = (uint16_t)(h->symbol[at++] << 4 | l);
            for (unsigned j = reversed; j < (1u << fast_bits); j += 1u << l)
                h->fast[j] = entry;
        }
        code <<= 1;
    }
    return 1;
}

/* A symbol of `h`, or -1 where the bits are no code of it. Needs max_bits bits. */
static int decode(const Huffman *h)
{
    const uint16_t entry = h->fast[bits & ((1u << fast_bits) - 1)];
    if (entry) {
        take(entry & 15u);
        return entry >> 4;
    }
    int code = 0;
    int first = 0;
    int index = 0;
    for (unsigned l = 1; l <= max_bits; ++l) {
        code |= (int)((bits >> (l - 1)) & 1u);
        const int n = h->count[l];
        if (code - first < n) {
            take(l);
            return h->symbol[index + code - first];
        }
        index += n;
        first = (first + n) << 1;
        code <<= 1;
    }
    return -1;
}

static const uint16_t length_base[29] = { 3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
static const uint8_t length_extra[29]
    = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
static const uint16_t distance_base[30]
    = { 1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
static const uint8_t distance_extra[30]
    = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };

static void build_fixed(void)
{
    uint8_t length[288];
    unsigned s = 0;
    for (; s < 144; ++s)
        length[s] = 8;
    for (; s < 256; ++s)
        length[s] = 9;
    for (; s < 280; ++s)
        length[s] = 7;
    for (; s < 288; ++s)
        length[s] = 8;
    build(&fixed_literals, length, 288);
    for (s = 0; s < 30; ++s)
        length[s] = 5;
    build(&fixed_distances, length, 30);
    fixed_built = 1;
}

/* Reads a dynamic block's codes into `literals` and `distances`. */
static int read_codes(void)
{
    static const uint8_t order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    uint8_t length[286 + 30];
    refill();
    const unsigned nlen = take(5) + 257;
    const unsigned ndist = take(5) + 1;
    const unsigned ncode = take(4) + 4;
    if (nlen > 286 || ndist > 30)
        return expand_corrupt;
    for (unsigned i = 0; i < 19; ++i)
        length[i] = 0;
    for (unsigned i = 0; i < ncode; ++i) {
        if (count < 3)
            refill();
        length[order[i]] = (uint8_t)take(3);
    }
    if (past > past_allowed)
        return expand_cut_short;
    if (!build(&lengths, length, 19))
        return expand_corrupt;
    for (unsigned i = 0; i < nlen + ndist;) {
        if (count < 32)
            refill();
        if (past > past_allowed)
            return expand_cut_short;
        const int symbol = decode(&lengths);
        if (symbol < 0)
            return expand_corrupt;
        if (symbol < 16) {
            length[i++] = (uint8_t)symbol;
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) {
            if (i == 0)
                return expand_corrupt;
            value = length[i - 1];
            repeat = 3 + take(2);
        } else if (symbol == 17) {
            repeat = 3 + take(3);
        } else {
            repeat = 11 + take(7);
        }
        if (i + repeat > nlen + ndist)
            return expand_corrupt;
        while (repeat--)
            length[i++] = value;
    }
    /* A block with no end-of-block code could never end. */
    if (length[256] == 0)
        return expand_corrupt;
    if (!build(&literals, length, nlen) || !build(&distances, length + nlen, ndist))
        return expand_corrupt;
    return 0;
}

static int inflate_codes(const Huffman *lit, const Huffman *dist, uint8_t *out, uint8_t **at, uint8_t *room)
{
    uint8_t *put = *at;
    for (;;) {
        if (count < 32) {
            refill();
            if (past > past_allowed)
                return expand_cut_short;
        }
        int symbol = decode(lit);
        if (symbol < 256) {
            if (symbol < 0)
                return expand_corrupt;
            if (put == room)
                return expand_too_long;
            *put++ = (uint8_t)symbol;
            continue;
        }
        if (symbol == 256)
            break;
        symbol -= 257;
        if (symbol >= 29)
            return expand_corrupt;
        const unsigned length = length_base[symbol] + take(length_extra[symbol]);
        if (count < 32) {
            refill();
            if (past > past_allowed)
                return expand_cut_short;
        }
        symbol = decode(dist);
        if (symbol < 0 || symbol >= 30)
            return expand_corrupt;
        const unsigned distance = distance_base[symbol] + take(distance_extra[symbol]);
        if (distance > (size_t)(put - out))
            return expand_corrupt;
        if (length > (size_t)(room - put))
            return expand_too_long;
        const uint8_t *from = put - distance;
        if (distance >= 8 && (size_t)(room - put) >= length + 8) {
            /* Eight bytes at a time: none of them overlaps what it is copied to. The
             * last word may write up to 7 bytes past the match, within the room. */
            uint8_t *stop = put + length;
            do {
                __builtin_memcpy(put, from, 8);
                put += 8;
                from += 8;
            } while (put < stop);
            put = stop;
        } else {
            for (unsigned k = 0; k < length; ++k)
                put[k] = from[k];
            put += length;
        }
    }
    *at = put;
    return 0;
}

/* Gives back the whole bytes of `bits`, so that a stored block is read from the
 * input itself. */
static int align_to_byte(void)
{
    take(count & 7u);
    unsigned whole = count >> 3;
    const unsigned fake = whole < past ? whole : past;
    past -= fake;
    whole -= fake;
    next -= whole;
    bits = 0;
    count = 0;
    return past ? expand_cut_short : 0;
}

/* The input bytes the last expansion that ended well read: up to its last block's
 * end, the byte that end lies within included. What follows the deflate data (a zlib
 * stream's checksum) starts there. */
static uint32_t used;

/* Expands the raw deflate data `in` (`in_size` bytes) into `out`, which has room for
 * `room` bytes. The number of bytes it expands to, or one of the negative codes above.
 * Bytes after the last block are not read. */
int lm_inflate(const uint8_t *in, uint32_t in_size, uint8_t *out, uint32_t room)
{
    used = 0;
    next = in;
    end = in + in_size;
    bits = 0;
    count = 0;
    past = 0;
    if (!fixed_built)
        build_fixed();
    uint8_t *put = out;
    uint8_t *const limit = out + room;
    for (;;) {
        refill();
        const unsigned last = take(1);
        const unsigned type = take(2);
        int status = 0;
        if (type == 0) {
            status = align_to_byte();
            if (status)
                return status;
            if (end - next < 4)
                return expand_cut_short;
            const unsigned length = next[0] | (unsigned)next[1] << 8;
            const unsigned check = next[2] | (unsigned)next[3] << 8;
            next += 4;
            if ((length ^ 0xffffu) != check)
                return expand_corrupt;
            if ((size_t)(end - next) < length)
                return expand_cut_short;
            if ((size_t)(limit - put) < length)
                return expand_too_long;
            __builtin_memcpy(put, next, length);
            put += length;
            next += length;
        } else if (type == 1) {
            status = inflate_codes(&fixed_literals, &fixed_distances, out, &put, limit);
        } else if (type == 2) {
            status = read_codes();
            if (!status)
                status = inflate_codes(&literals, &distances, out, &put, limit);
        } else {
            return expand_corrupt;
        }
        if (status)
            return status;
        if (last)
            break;
    }
    /* The bits taken must all have come from the input. */
    if (past * 8 > count)
        return expand_cut_short;
    /* The whole bytes still held were read ahead, not used. */
    used = (uint32_t)(next - in) - ((count - past * 8) >> 3);
    return (int)(put - out);
}

uint32_t lm_inflate_used(void)
{
    return used;
}

static uint32_t crc_table[8][256];
static int crc_built;

/* The CRC-32 (as zip and PNG use it) of `size` bytes at `at`, going on from `crc`. */
uint32_t lm_crc32(uint32_t crc, const uint8_t *at, uint32_t size)
{
    if (!crc_built) {
        for (unsigned n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1u ? 0xedb88320u ^ (c >> 1) : c >> 1;
            crc_table[0][n] = c;
        }
        for (unsigned n = 0; n < 256; ++n) {
            for (unsigned t = 1; t < 8; ++t)
                crc_table[t][n] = crc_table[0][crc_table[t - 1][n] & 0xff] ^ (crc_table[t - 1][n] >> 8);
        }
        crc_built = 1;
    }
    uint32_t c = ~crc;
    for (; size >= 8; size -= 8, at += 8) {
        const uint64_t word = load64(at);
        const uint32_t low = c ^ (uint32_t)word;
        const uint32_t high = (uint32_t)(word >> 32);
        c = crc_table[7][low & 0xff] ^ crc_table[6][(low >> 8) & 0xff] ^ crc_table[5][(low >> 16) & 0xff]
            ^ crc_table[4][low >> 24] ^ crc_table[3][high & 0xff] ^ crc_table[2][(high >> 8) & 0xff]
            ^ crc_table[1][(high >> 16) & 0xff] ^ crc_table[0][high >> 24];
    }
    while (size--)
        c = crc_table[0][(c ^ *at++) & 0xff] ^ (c >> 8);
    return ~c;
}
