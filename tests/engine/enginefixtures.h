#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QImage;

// Files for the engine's tests and benchmark that Qt's own writers cannot make: PDFs
// written object by object (forms, bookmarks, page labels, masked pictures, JPEG
// pages), and PNGs with chunks of our choosing.
namespace EngineFixtures {

// A PDF of `objects` as objects 1, 2, …, whose catalogue is object 1; writePdf saves one.
QByteArray pdf(const QList<QByteArray> &objects);
bool writePdf(const QString &path, const QList<QByteArray> &objects);

// A stream object: `dict` (without its brackets) followed by `data`, its length added.
QByteArray pdfStream(const QByteArray &dict, const QByteArray &data);

// `data` compressed as a PDF's FlateDecode filter (zlib) holds it.
QByteArray flate(const QByteArray &data);

// A PNG of `image` with `chunks` (each made by pngChunk) right after its header.
QByteArray pngWith(const QImage &image, const QByteArray &chunks);
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

// A grey picture of `size` (its width a multiple of 4, at least 1024) whose PNG holds
// its picture data in stored deflate blocks that repeat the data's own Adler-32 over and
// over, with one byte after the zlib stream: until inflated, each place that holds those
// four bytes looks like the end of the stream. `picture` is what it shows.
QByteArray echoingPng(QSize size, QImage *picture);

// A big-endian 32-bit number, as PNG chunks hold them.
QByteArray bigEndian32(quint32 value);

// What qpdf prints for `arguments`; its exit code (-1 when it did not end) in `exitCode`.
QByteArray qpdfOutput(const QStringList &arguments, int *exitCode);

}
