#include "enginefixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace EngineFixtures {

QByteArray pdf(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool writePdf(const QString &path, const QList<QByteArray> &objects)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = pdf(objects);
    return file.write(bytes) == bytes.size();
}

QByteArray pdfStream(const QByteArray &dict, const QByteArray &data)
{
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

QByteArray flate(const QByteArray &data)
{
    // qCompress puts the length in front of a zlib stream.
    return qCompress(data, 6).mid(4);
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    return bigEndian32(quint32(data.size())) + body
        + bigEndian32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

QByteArray pngWith(const QImage &image, const QByteArray &chunks)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // After the signature (8 bytes) and the header chunk (25 bytes).
    png.insert(33, chunks);
    return png;
}

namespace {

// The least and the most Σ weight·x over bytes x (0 to 255) of weights 1 to `count`
// whose Σx is `sum`: the sum put in the lightest bytes first, or in the heaviest.
// Any weighted sum between the two is made by moving units between neighbours.
std::pair<qint64, qint64> weightedBounds(qint64 sum, qint64 count)
{
    const qint64 full = sum / 255;
    const qint64 rest = sum % 255;
    return { 255 * full * (full + 1) / 2 + rest * (full + 1),
             255 * (full * count - full * (full - 1) / 2) + rest * (count - full) };
}

bool reachable(qint64 sum, qint64 weighted, qint64 count)
{
    if (sum < 0 || sum > 255 * count)
        return false;
    const auto [least, most] = weightedBounds(sum, count);
    return least <= weighted && weighted <= most;
}

}

QByteArray echoingPng(QSize size, QImage *picture)
{
    constexpr qint64 modulus = 65521;
    const int width = size.width();
    if (width % 4 != 0 || width < 1024)
        qFatal("an echoing PNG needs a width that is a multiple of 4, at least 1024");
    // The checksum the data is made to have, as the stream stores it: big-endian.
    constexpr quint32 wanted = 0x71c94d2bu;
    const QByteArray echoed = bigEndian32(wanted);
    // Rows of filter 0 holding the checksum's bytes, but for the last row's samples,
    // which are set so that the data's checksum comes out as wanted. Adler-32 sums the
    // bytes (a) and each byte times its distance from the end (b); the last row's
    // samples weigh 1 to `width` in b.
    QByteArray data;
    data.reserve(qsizetype(width + 1) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        data += '\0';
        data += y + 1 < size.height() ? echoed.repeated(width / 4) : QByteArray(width, '\0');
    }
    const quint32 unset = quint32(adler32(1, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    const auto residue = [](qint64 value) {
        return ((value % modulus) + modulus) % modulus;
    };
    // A sum of at least the modulus leaves every weighted sum within reach.
    qint64 sum = residue(qint64(wanted & 0xffff) - (unset & 0xffff)) + modulus;
    const qint64 weightedResidue = residue(qint64(wanted >> 16) - (unset >> 16));
    const qint64 least = weightedBounds(sum, width).first;
    qint64 weighted = least + residue(weightedResidue - least);
    for (qint64 weight = width; weight >= 1; --weight) {
        int value = 255;
        while (!reachable(sum - value, weighted - weight * value, weight - 1))
            --value;
        data[data.size() - weight] = char(value);
        sum -= value;
        weighted -= weight * value;
    }
    if (adler32(1, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) != wanted)
        qFatal("an echoing PNG's checksum did not come out as wanted");

    QByteArray stream("\x78\x01", 2);
    for (qsizetype at = 0; at < data.size(); at += 65535) {
        const qsizetype length = std::min<qsizetype>(65535, data.size() - at);
        stream += char(at + length == data.size() ? 1 : 0);
        stream += char(length & 255);
        stream += char(length >> 8);
        stream += char(~length & 255);
        stream += char((~length >> 8) & 255);
        stream += data.mid(at, length);
    }
    stream += echoed;
    stream += '\0';

    QByteArray header = bigEndian32(quint32(width)) + bigEndian32(quint32(size.height()));
    header += QByteArray::fromHex("0800000000");
    if (picture) {
        *picture = QImage(size, QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(picture->scanLine(y), data.constData() + qsizetype(y) * (width + 1) + 1, size_t(width));
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", stream)
        + pngChunk("IEND", {});
}

QByteArray qpdfOutput(const QStringList &arguments, int *exitCode)
{
    QProcess qpdf;
    qpdf.start(QStandardPaths::findExecutable(QStringLiteral("qpdf")), arguments);
    if (!qpdf.waitForFinished(60000)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = qpdf.exitStatus() == QProcess::NormalExit ? qpdf.exitCode() : -1;
    return qpdf.readAllStandardOutput();
}

}
