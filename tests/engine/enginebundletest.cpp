#include "enginetestapp.h"

#include "apierror.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "enginefixtures.h"
#include "engineio.h"
#include "enginepage.h"
#include "filesizelimit.h"
#include "testconfig.h"
#include "testenv.h"
#include "userdefaults.h"
#include "zipfixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QtEndian>

#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using Values = QMap<QString, QString>;

namespace {

struct Outcome {
    QList<QUrl> outputs;
    std::optional<APIError> apiError;
    bool cancelled = false;
    std::optional<QString> fileError;
    bool timedOut = false; // the run had not ended when the test stopped waiting
};

// A chunk of a PNG: its type and its data.
struct PngPart {
    QByteArray type;
    QByteArray data;
};

// A PNG made for a test, and what it shows: its colours, and its opacity.
struct SampledPng {
    QByteArray png;
    QImage colours; // RGB32
    QImage opacity; // Grayscale8; null where every pixel is opaque
};

// Descriptors this process holds.
int openDescriptors()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// In a process of its own, as any other program on this machine: 100 connections to
// the port every 0.1 s, each held for 2 s and never a byte sent, until killed. Only
// calls a forked child of a threaded process may make.
[[noreturn]] void floodPort(quint16 port)
{
    constexpr int perRound = 100;
    constexpr int heldRounds = 20;
    int held[perRound * heldRounds];
    std::fill(std::begin(held), std::end(held), -1);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int round = 0;; ++round) {
        for (int i = 0; i < perRound; ++i) {
            int &slot = held[(round % heldRounds) * perRound + i];
            if (slot >= 0)
                ::close(slot);
            slot = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (slot >= 0)
                ::connect(slot, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        }
        const timespec pause { 0, 100 * 1000 * 1000 };
        ::nanosleep(&pause, nullptr);
    }
}

QByteArray readAll(const QUrl &url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList names(const QList<QUrl> &urls)
{
    QStringList list;
    for (const QUrl &url : urls)
        list.append(url.fileName());
    return list;
}

// The text of each page of a PDF; empty when the file does not open.
QStringList pageTexts(const QString &path, const QString &password = {})
{
    QPdfDocument doc;
    doc.setPassword(password);
    if (doc.load(path) != QPdfDocument::Error::None)
        return {};
    QStringList texts;
    for (int i = 0; i < doc.pageCount(); ++i)
        texts.append(doc.getAllText(i).text().simplified());
    return texts;
}

// What qpdf reads in a PDF: whether its check passes, and the structures that must
// survive a tool that moves pages.
struct PdfStructure {
    bool checks = false;
    int pages = -1;
    QStringList fields;
    // Bookmarks that lead to a page, as "title@page".
    QStringList outlines;
    // Bookmarks that lead to no page of the file.
    int danglingOutlines = 0;
    int labelRanges = 0;
    QJsonObject objects;
};

void addOutlines(const QJsonArray &items, QStringList *into, int *dangling)
{
    for (const QJsonValue &item : items) {
        const QJsonObject outline = item.toObject();
        if (outline.value(u"destpageposfrom1"_s).isDouble())
            into->append(
                u"%1@%2"_s.arg(outline.value(u"title"_s).toString()).arg(outline.value(u"destpageposfrom1"_s).toInt()));
        else
            ++*dangling;
        addOutlines(outline.value(u"kids"_s).toArray(), into, dangling);
    }
}

PdfStructure readStructure(const QString &path)
{
    PdfStructure structure;
    int code = -1;
    EngineFixtures::qpdfOutput({ u"--check"_s, path }, &code);
    structure.checks = code == 0;
    const QJsonObject json
        = QJsonDocument::fromJson(EngineFixtures::qpdfOutput({ u"--json"_s, u"--json-key=pages"_s,
                                                               u"--json-key=acroform"_s, u"--json-key=outlines"_s,
                                                               u"--json-key=pagelabels"_s, u"--json-key=qpdf"_s, path },
                                                             &code))
              .object();
    // 3: read with warnings, which the check above counts.
    if (code != 0 && code != 3)
        return structure;
    structure.pages = int(json.value(u"pages"_s).toArray().size());
    for (const QJsonValue &field : json.value(u"acroform"_s).toObject().value(u"fields"_s).toArray())
        structure.fields.append(field.toObject().value(u"fullname"_s).toString());
    addOutlines(json.value(u"outlines"_s).toArray(), &structure.outlines, &structure.danglingOutlines);
    structure.labelRanges = int(json.value(u"pagelabels"_s).toArray().size());
    // Version 2 of qpdf's JSON holds the objects as its second "qpdf" entry.
    structure.objects = json.value(u"qpdf"_s).toArray().at(1).toObject();
    return structure;
}

// A value of qpdf's JSON with the objects it refers to read ("N 0 R" → the object's
// value, or its stream's dictionary); undefined for a reference to no object.
QJsonValue resolved(const QJsonObject &objects, QJsonValue value)
{
    for (int hops = 0; hops < 16 && value.isString() && value.toString().endsWith(u" R"_s); ++hops) {
        const QJsonObject object = objects.value(u"obj:"_s + value.toString()).toObject();
        value = object.contains(u"stream"_s) ? object.value(u"stream"_s).toObject().value(u"dict"_s)
                                             : object.value(u"value"_s);
    }
    return value;
}

// Where the links and the bookmarks of a PDF lead, followed as a reader follows them
// (qpdf's own reading of bookmarks depends on its version): `links` holds, for each
// page, the page (from 1) that each of its links leads to, by its destination or its
// GoTo action, whether given directly or by a name of the catalogue's /Dests or of
// its /Names /Dests tree, 0 for a link that leads to no page of the file; `outlines`
// each bookmark as "title@page", in the order they show. Empty when qpdf cannot read
// the file.
struct Followed {
    QList<QList<int>> links;
    QStringList outlines;
};

Followed follow(const QString &path)
{
    int code = -1;
    const QJsonObject json
        = QJsonDocument::fromJson(
              EngineFixtures::qpdfOutput({ u"--json=2"_s, u"--json-key=pages"_s, u"--json-key=qpdf"_s, path }, &code))
              .object();
    if (code != 0 && code != 3)
        return {};
    const QJsonObject objects = json.value(u"qpdf"_s).toArray().at(1).toObject();
    QHash<QString, int> pageOf;
    const QJsonArray pages = json.value(u"pages"_s).toArray();
    for (qsizetype i = 0; i < pages.size(); ++i)
        pageOf.insert(pages.at(i).toObject().value(u"object"_s).toString(), int(i + 1));
    const QJsonObject catalog
        = resolved(objects, objects.value(u"trailer"_s).toObject().value(u"value"_s).toObject().value(u"/Root"_s))
              .toObject();
    // Names as qpdf writes them: "/name" for the dictionary's, "u:text" for the tree's.
    QHash<QString, QJsonValue> named;
    const QJsonObject dests = resolved(objects, catalog.value(u"/Dests"_s)).toObject();
    for (auto it = dests.begin(); it != dests.end(); ++it)
        named.insert(it.key(), it.value());
    const std::function<void(const QJsonValue &, int)> walk = [&](const QJsonValue &node, int depth) {
        const QJsonObject entries = resolved(objects, node).toObject();
        const QJsonArray pairs = resolved(objects, entries.value(u"/Names"_s)).toArray();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            named.insert(pairs.at(i).toString(), pairs.at(i + 1));
        for (const QJsonValue &kid : resolved(objects, entries.value(u"/Kids"_s)).toArray()) {
            if (depth < 16)
                walk(kid, depth + 1);
        }
    };
    walk(resolved(objects, catalog.value(u"/Names"_s)).toObject().value(u"/Dests"_s), 0);
    const auto target = [&](const QJsonValue &destination) {
        QJsonValue value = resolved(objects, destination);
        if (value.isString())
            value = resolved(objects, named.value(value.toString()));
        if (value.isObject())
            value = resolved(objects, value.toObject().value(u"/D"_s));
        return pageOf.value(value.toArray().at(0).toString(), 0);
    };
    // Where a link or a bookmark leads.
    const auto leadsTo = [&](const QJsonObject &entries) {
        const QJsonObject action = resolved(objects, entries.value(u"/A"_s)).toObject();
        if (entries.contains(u"/Dest"_s))
            return target(entries.value(u"/Dest"_s));
        return action.value(u"/S"_s) == u"/GoTo"_s ? target(action.value(u"/D"_s)) : 0;
    };
    Followed followed;
    for (const QJsonValue &page : pages) {
        QList<int> targets;
        const QJsonObject entries = resolved(objects, page.toObject().value(u"object"_s)).toObject();
        for (const QJsonValue &annotation : resolved(objects, entries.value(u"/Annots"_s)).toArray()) {
            const QJsonObject link = resolved(objects, annotation).toObject();
            if (link.value(u"/Subtype"_s) == u"/Link"_s)
                targets.append(leadsTo(link));
        }
        followed.links.append(targets);
    }
    const std::function<void(const QJsonValue &, int)> outline = [&](const QJsonValue &first, int depth) {
        QJsonValue item = first;
        for (int count = 0; count < 1000 && item.isString() && depth < 16; ++count) {
            const QJsonObject entries = resolved(objects, item).toObject();
            followed.outlines.append(
                u"%1@%2"_s.arg(entries.value(u"/Title"_s).toString().mid(2)).arg(leadsTo(entries)));
            outline(entries.value(u"/First"_s), depth + 1);
            item = entries.value(u"/Next"_s);
        }
    };
    outline(resolved(objects, catalog.value(u"/Outlines"_s)).toObject().value(u"/First"_s), 0);
    return followed;
}

// The links of each page, as follow gives them, in one line: "1:[2,1] 2:[0]".
QString linksText(const QList<QList<int>> &links)
{
    QStringList pages;
    for (qsizetype i = 0; i < links.size(); ++i) {
        QStringList targets;
        for (const int target : links[i])
            targets.append(QString::number(target));
        pages.append(u"%1:[%2]"_s.arg(i + 1).arg(targets.join(u',')));
    }
    return pages.join(u' ');
}
}

// The real engine bundle, on small files made here.
class EngineBundleTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Engine> m_engine;
    QList<EngineFailureReport> m_reports;
    QStringList m_runFolders;

    // A PDF of `pages` pages, each with its text ("<name> page N"), over a picture of
    // `noiseSide` × `noiseSide` pixels that no compression shrinks when that is not 0.
    QUrl pdf(const QString &name, int pages, const QString &title = {}, int noiseSide = 0)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        writer.setTitle(title);
        writer.setCreator(u"Lumaro fixture"_s);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setFont(QFont(u"DejaVu Sans"_s, 24));
        for (int i = 1; i <= pages; ++i) {
            if (i > 1)
                writer.newPage();
            if (noiseSide > 0) {
                QImage noise(noiseSide, noiseSide, QImage::Format_RGB32);
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.bits()),
                                                      noise.sizeInBytes() / 4);
                painter.drawImage(QRectF(50, 300, 4000, 4000), noise);
            }
            painter.drawText(QPointF(100, 200), u"%1 page %2"_s.arg(QFileInfo(name).baseName()).arg(i));
        }
        painter.end();
        return QUrl::fromLocalFile(path);
    }

    // A PDF of `pages` pages with what a page tool must carry along: a form field
    // whose widget is on page 1, bookmarks to the first and the last page (the first
    // holding one to the last page, "<tag> child"), and page labels (i, then
    // "<tag>-1", "<tag>-2", ...).
    QUrl formPdf(const QString &name, const QByteArray &tag, int pages)
    {
        const int firstPage = 8;
        QByteArray kids;
        for (int i = 0; i < pages; ++i)
            kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
        const QByteArray last = QByteArray::number(firstPage + 2 * (pages - 1));
        const QByteArray child = QByteArray::number(firstPage + 2 * pages);
        QList<QByteArray> objects {
            "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >> /Outlines 5 0 R "
            "/PageLabels << /Nums [0 << /S /r >> 1 << /S /D /P ("
                + tag + "-) >>] >> >>",
            "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /FT /Tx /T (" + tag + "field) /V (" + tag
                + "value) /Type /Annot /Subtype /Widget /Rect [100 600 300 630] /P 8 0 R >>",
            "<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2 >>",
            "<< /Title (" + tag + " first) /Parent 5 0 R /Next 7 0 R /Dest [8 0 R /XYZ 0 792 null] /First " + child
                + " 0 R /Last " + child + " 0 R /Count 1 >>",
            "<< /Title (" + tag + " last) /Parent 5 0 R /Prev 6 0 R /Dest [" + last + " 0 R /Fit] >>",
        };
        for (int i = 0; i < pages; ++i) {
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                           ">> /Contents "
                           + QByteArray::number(firstPage + 2 * i + 1) + " 0 R"
                           + (i == 0 ? QByteArray(" /Annots [4 0 R]") : QByteArray()) + " >>");
            objects.append(EngineFixtures::pdfStream(
                {}, "BT /F1 24 Tf 100 700 Td (" + tag + " page " + QByteArray::number(i + 1) + ") Tj ET"));
        }
        objects.append("<< /Title (" + tag + " child) /Parent 6 0 R /Dest [" + last + " 0 R /Fit] >>");
        const QString path = m_dir.filePath(name);
        if (!EngineFixtures::writePdf(path, objects))
            qFatal("cannot write a test PDF");
        return QUrl::fromLocalFile(path);
    }

    // A PDF of `pages` (at least 2) pages tagged `tag` whose links lead to its pages as
    // LaTeX's writes them, by names that every such file uses: "page.1"... of its
    // /Names tree and "top" of its /Dests, besides one that leads to its last page
    // directly. Each page k holds links, in this order, to page k + 1 (the last to
    // the first) by name, to page 1 by the name "top" in a GoTo action, to the last
    // page directly, to the last page by name in a GoTo action that every page shares,
    // and (written inside its page's list) to "only.A", which in the file tagged "A"
    // alone leads to page 2. Its bookmarks, "<tag> named" and "<tag> top", lead to the
    // last page and to the first by name.
    QUrl linkedPdf(const QString &name, const QByteArray &tag, int pages)
    {
        const auto page = [](int k) {
            return QByteArray::number(12 + 6 * (k - 1)) + " 0 R";
        };
        const QByteArray last = QByteArray::number(pages);
        QList<QByteArray> names { "only." + tag };
        for (int k = 1; k <= pages; ++k)
            names.append("page." + QByteArray::number(k));
        const auto leaf = [&](qsizetype from, qsizetype to) {
            QByteArray pairs;
            for (qsizetype i = from; i < to; ++i) {
                const int k = int(i);
                const QByteArray destination = i == 0 ? QByteArray("11 0 R")
                    : k % 2 == 1                      ? "[" + page(k) + " /XYZ 0 792 null]"
                                                      : "<< /D [" + page(k) + " /Fit] >>";
                pairs += "(" + names[i] + ") " + destination + " ";
            }
            return "<< /Limits [(" + names[from] + ") (" + names[to - 1] + ")] /Names [" + pairs + "] >>";
        };
        const qsizetype half = names.size() / 2;
        QByteArray kids;
        for (int k = 1; k <= pages; ++k)
            kids += page(k) + " ";
        QList<QByteArray> objects {
            "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 3 0 R >> /Dests << /top [" + page(1)
                + " /Fit] >> /Outlines 7 0 R >>",
            "<< /Type /Pages /Kids [" + kids + "] /Count " + last + " >>",
            "<< /Kids [4 0 R 5 0 R] >>",
            leaf(0, half),
            leaf(half, names.size()),
            "<< /S /GoTo /D (page." + last + ") >>",
            "<< /Type /Outlines /First 8 0 R /Last 9 0 R /Count 2 >>",
            "<< /Title (" + tag + " named) /Parent 7 0 R /Next 9 0 R /Dest (page." + last + ") >>",
            "<< /Title (" + tag + " top) /Parent 7 0 R /Prev 8 0 R /A << /S /GoTo /D /top >> >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "[" + page(2) + " /Fit]",
        };
        const QByteArray link = "/Type /Annot /Subtype /Link /Border [0 0 0] /Rect [100 100 200 120] ";
        for (int k = 1; k <= pages; ++k) {
            const QByteArray first = QByteArray::number(12 + 6 * (k - 1));
            QByteArray annots;
            for (int i = 2; i <= 5; ++i)
                annots += QByteArray::number(first.toInt() + i) + " 0 R ";
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 10 0 R "
                           ">> >> /Contents "
                           + QByteArray::number(first.toInt() + 1) + " 0 R /Annots [" + annots + "<< " + link
                           + "/Dest (only.A) >>] >>");
            objects.append(EngineFixtures::pdfStream(
                {}, "BT /F1 24 Tf 100 700 Td (" + tag + " page " + QByteArray::number(k) + ") Tj ET"));
            objects.append("<< " + link + "/Dest (page." + QByteArray::number(k % pages + 1) + ") >>");
            objects.append("<< " + link + "/A << /S /GoTo /D /top >> >>");
            objects.append("<< " + link + "/Dest [" + page(pages) + " /Fit] >>");
            objects.append("<< " + link + "/A 6 0 R >>");
        }
        const QString path = m_dir.filePath(name);
        if (!EngineFixtures::writePdf(path, objects))
            qFatal("cannot write a test PDF");
        return QUrl::fromLocalFile(path);
    }

    QUrl image(const QString &name, const char *format, QSize size = QSize(200, 100))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        const QString path = m_dir.filePath(name);
        if (!img.save(path, format))
            qFatal("cannot write a test image");
        return QUrl::fromLocalFile(path);
    }

    QUrl file(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write a test file");
        return QUrl::fromLocalFile(path);
    }

    static QByteArray randomBytes(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }

    // A PDF of 60 pages, each with a note, its objects packed in object streams, with
    // 16 bytes in the middle of the last stream's data flipped.
    QByteArray damagedObjectStream()
    {
        QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>" };
        QByteArray kids;
        for (int i = 0; i < 60; ++i)
            kids += QByteArray::number(3 + 3 * i) + " 0 R ";
        objects.append("<< /Type /Pages /Kids [" + kids + "] /Count 60 >>");
        for (int i = 0; i < 60; ++i) {
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents "
                           + QByteArray::number(4 + 3 * i) + " 0 R /Annots [" + QByteArray::number(5 + 3 * i)
                           + " 0 R] >>");
            objects.append(EngineFixtures::pdfStream({}, "0 0 m 100 100 l S"));
            objects.append("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (note " + QByteArray::number(i)
                           + ", with a few words more) >>");
        }
        QByteArray bytes = rewritten(EngineFixtures::pdf(objects), { u"--object-streams=generate"_s });
        const qsizetype data = bytes.indexOf("stream\n", bytes.lastIndexOf("/Type /ObjStm")) + 7;
        const qsizetype middle = data + (bytes.indexOf("endstream", data) - data) / 2;
        for (qsizetype i = middle; i < middle + 16; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    }

    // One empty page with these entries (its boxes, its turn).
    static QByteArray pagePdf(const QByteArray &entries)
    {
        return EngineFixtures::pdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R " + entries + " /Resources << >> /Contents 4 0 R >>",
                                     "<< /Length 0 >>\nstream\n\nendstream" });
    }

    // The page as shown, and the box around everything dark on it (null when none).
    struct Ink {
        QSize page;
        QRect box;

        QString text() const
        {
            return u"%1x%2 at %3,%4 on %5x%6"_s.arg(box.width())
                .arg(box.height())
                .arg(box.x())
                .arg(box.y())
                .arg(page.width())
                .arg(page.height());
        }
    };
    // `size`: what the page is rendered at; its size in points when empty.
    static Ink inkOf(const QString &path, QSize size = {})
    {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None)
            return {};
        // The page is rendered on nothing; it is shown on white.
        const QImage page = doc.render(0, size.isEmpty() ? doc.pagePointSize(0).toSize() : size);
        QImage image(page.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).drawImage(0, 0, page);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    box = box.united(QRect(x, y, 1, 1));
        return { image.size(), box };
    }

    static void pageGeometry_rows()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::newRow("a media box away from the origin") << QByteArray("/MediaBox [300 400 912 1192]");
        QTest::newRow("a crop box") << QByteArray("/MediaBox [0 0 612 792] /CropBox [100 300 400 700]");
        QTest::newRow("turned a quarter") << QByteArray("/MediaBox [0 0 612 792] /Rotate 90");
        QTest::newRow("turned half") << QByteArray("/MediaBox [0 0 612 792] /Rotate 180");
        QTest::newRow("turned three quarters, boxes away from the origin")
            << QByteArray("/MediaBox [50 50 662 842] /CropBox [60 70 560 770] /Rotate 270");
        // Readers take a box by its corners, in whichever order they are written.
        QTest::newRow("an inverted media box") << QByteArray("/MediaBox [612 792 0 0]");
        // Readers show the part of the crop box that lies on the media box.
        QTest::newRow("a crop box showing the media box's top-right quarter")
            << QByteArray("/MediaBox [0 0 612 792] /CropBox [306 396 918 1188]");
    }

    Outcome run(const QString &slug, const QList<QUrl> &inputs, const Values &values = {},
                const QList<ToolOption> &options = {})
    {
        Tool tool;
        tool.slug = slug;
        tool.mode = u"local"_s;
        tool.options = options;
        Outcome outcome;
        try {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            m_runFolders.append(QDir::tempPath() + u"/lm-out-"_s + id);
            outcome.outputs
                = TestCoro::await(m_engine->run(tool, inputs, values, id, std::nullopt, [](double) {}), 60000);
        } catch (const APIError &error) {
            outcome.apiError = error;
        } catch (const EngineCancelled &) {
            outcome.cancelled = true;
        } catch (const EngineFileError &error) {
            outcome.fileError = error.errorDescription();
        } catch (const std::runtime_error &) {
            // TestCoro::await gave up waiting: the run had not ended.
            outcome.timedOut = true;
        }
        return outcome;
    }

    // Whether a run of `slug` on `input`, cancelled once it has reported progress, ends
    // as cancelled.
    bool cancelledPartWay(const QString &slug, const QUrl &input, const Values &values)
    {
        Tool tool;
        tool.slug = slug;
        tool.mode = u"local"_s;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_runFolders.append(QDir::tempPath() + u"/lm-out-"_s + id);
        auto reached = std::make_shared<double>(0);
        auto cancelled
            = m_engine->run(tool, { input }, values, id, std::nullopt, [reached](double done) { *reached = done; });
        for (QDeadlineTimer deadline(60000); *reached <= 0; QTest::qWait(50))
            if (deadline.hasExpired())
                return false;
        m_engine->cancel(id);
        try {
            TestCoro::await(std::move(cancelled), 60000);
        } catch (const EngineCancelled &) {
            return true;
        }
        return false;
    }

    static ToolOption option(const QString &key, const QString &type)
    {
        ToolOption o;
        o.key = key;
        o.type = type;
        return o;
    }

    // A copy of `plain` named `name`, locked by qpdf's --encrypt with `arguments` (the
    // passwords, the key length, the rights); empty when qpdf failed.
    QString lockedCopy(const QUrl &plain, const QString &name, const QStringList &arguments)
    {
        const QString locked = m_dir.filePath(name);
        QFile::remove(locked);
        QProcess qpdf;
        qpdf.start(u"qpdf"_s,
                   QStringList { u"--allow-weak-crypto"_s, u"--encrypt"_s } + arguments
                       + QStringList { u"--"_s, plain.toLocalFile(), locked });
        return qpdf.waitForFinished(30000) && qpdf.exitCode() == 0 ? locked : QString();
    }

    // `bytes` as qpdf writes them with `arguments`.
    QByteArray rewritten(const QByteArray &bytes, const QStringList &arguments)
    {
        const QUrl in = file(u"to rewrite.pdf"_s, bytes);
        const QString out = m_dir.filePath(u"rewritten.pdf"_s);
        QProcess qpdf;
        qpdf.start(u"qpdf"_s, arguments + QStringList { in.toLocalFile(), out });
        if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
            qFatal("qpdf did not rewrite a test PDF");
        return readAll(QUrl::fromLocalFile(out));
    }

#define EXPECT_RESULTS(outcome, count)                                                                                 \
    do {                                                                                                               \
        QVERIFY2(!(outcome).apiError,                                                                                  \
                 (outcome).apiError ? qPrintable((outcome).apiError->code() + u": "_s + (outcome).apiError->message()) \
                                    : "");                                                                             \
        QVERIFY(!(outcome).cancelled);                                                                                 \
        QVERIFY2(!(outcome).timedOut, "the run did not end in time");                                                  \
        QVERIFY2(!(outcome).fileError, (outcome).fileError ? qPrintable(*(outcome).fileError) : "");                   \
        QCOMPARE((outcome).outputs.size(), count);                                                                     \
    } while (false)

private Q_SLOTS:
    void initTestCase()
    {
        // A time zone half an hour off the hour, and off UTC, for the pages and for
        // unzip: an archive's DOS times are local times.
        qputenv("TZ", "America/St_Johns");
        tzset();
        TestEnv::useConfig(AppConfig({}, QUrl(u"https://service.example"_s)));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        UserDefaults::setShared(m_defaults.get());
        m_engine = std::make_unique<Engine>(QStringLiteral(ENGINE_BUNDLE_DIR));
        m_engine->setProcessorCount(4);
        m_engine->setMessageFor([](const QString &code) { return u"message for "_s + code; });
        m_engine->setReportFailure([this](const EngineFailureReport &report) { m_reports.append(report); });
        m_engine->start();
        TestCoro::await(m_engine->waitReady(), 30000);
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        for (const QString &folder : std::as_const(m_runFolders))
            QDir(folder).removeRecursively();
    }

    void offersEveryTool()
    {
        const QStringList expected {
            u"add-page-numbers"_s, u"checksum"_s,     u"compress-pdf"_s, u"convert-image"_s, u"jpg-to-pdf"_s,
            u"merge-pdf"_s,        u"organize-pdf"_s, u"png-to-pdf"_s,   u"protect-pdf"_s,   u"remove-pdf-metadata"_s,
            u"rotate-pdf"_s,       u"split-pdf"_s,    u"unlock-pdf"_s,   u"unzip-files"_s,   u"watermark-pdf"_s,
            u"zip-files"_s
        };
        QCOMPARE(m_engine->toolList(), expected);
        QVERIFY(!m_engine->version().isEmpty());
    }

    void mergePdf()
    {
        const Outcome outcome = run(u"merge-pdf"_s, { pdf(u"a.pdf"_s, 2), pdf(u"b.pdf"_s, 3) });
        EXPECT_RESULTS(outcome, 1);
        QCOMPARE(outcome.outputs[0].fileName(), u"a-merged.pdf"_s);
        const QStringList texts = pageTexts(outcome.outputs[0].toLocalFile());
        QCOMPARE(texts, (QStringList { u"a page 1"_s, u"a page 2"_s, u"b page 1"_s, u"b page 2"_s, u"b page 3"_s }));
    }

    void splitPdf()
    {
        const Outcome outcome = run(u"split-pdf"_s, { pdf(u"long.pdf"_s, 5) },
                                    { { u"splitMode"_s, u"ranges"_s }, { u"ranges"_s, u"1-2, 4"_s } });
        EXPECT_RESULTS(outcome, 2);
        QCOMPARE(names(outcome.outputs), (QStringList { u"long-1-2.pdf"_s, u"long-4.pdf"_s }));
        QCOMPARE(pageTexts(outcome.outputs[0].toLocalFile()), (QStringList { u"long page 1"_s, u"long page 2"_s }));
        QCOMPARE(pageTexts(outcome.outputs[1].toLocalFile()), QStringList { u"long page 4"_s });
    }

    // Every page, or every few pages, each part named after its pages.
    void splitPdfInParts_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<QStringList>>("texts");
        const auto page = [](int n) {
            return u"parts page %1"_s.arg(n);
        };
        QTest::newRow("each") << Values { { u"splitMode"_s, u"each"_s } }
                              << QStringList { u"parts-1.pdf"_s, u"parts-2.pdf"_s, u"parts-3.pdf"_s }
                              << QList<QStringList> { { page(1) }, { page(2) }, { page(3) } };
        QTest::newRow("every 2") << Values { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"2"_s } }
                                 << QStringList { u"parts-1-2.pdf"_s, u"parts-3.pdf"_s }
                                 << QList<QStringList> { { page(1), page(2) }, { page(3) } };
    }

    void splitPdfInParts()
    {
        QFETCH(Values, values);
        QFETCH(QStringList, expected);
        QFETCH(QList<QStringList>, texts);
        const Outcome outcome = run(u"split-pdf"_s, { pdf(u"parts.pdf"_s, 3) }, values);
        EXPECT_RESULTS(outcome, int(expected.size()));
        QCOMPARE(names(outcome.outputs), expected);
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(pageTexts(outcome.outputs[i].toLocalFile()), texts[i]);
    }

    void splitPdfOutsideTheFile()
    {
        const Outcome outcome = run(u"split-pdf"_s, { pdf(u"short.pdf"_s, 2) },
                                    { { u"splitMode"_s, u"ranges"_s }, { u"ranges"_s, u"1-9"_s } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"badPages"_s);
    }

    void organizePdf()
    {
        const Outcome outcome = run(u"organize-pdf"_s, { pdf(u"org.pdf"_s, 3) }, { { u"order"_s, u"3, 1-2, 3"_s } });
        EXPECT_RESULTS(outcome, 1);
        QCOMPARE(pageTexts(outcome.outputs[0].toLocalFile()),
                 (QStringList { u"org page 3"_s, u"org page 1"_s, u"org page 2"_s, u"org page 3"_s }));
    }

    void rotatePdf()
    {
        const Outcome outcome
            = run(u"rotate-pdf"_s, { pdf(u"turn.pdf"_s, 3) }, { { u"angle"_s, u"90"_s }, { u"pages"_s, u"odd"_s } });
        EXPECT_RESULTS(outcome, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(outcome.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 3);
        // Odd pages lie on their side; the even one stays upright.
        QVERIFY(doc.pagePointSize(0).width() > doc.pagePointSize(0).height());
        QVERIFY(doc.pagePointSize(1).width() < doc.pagePointSize(1).height());
        QVERIFY(doc.pagePointSize(2).width() > doc.pagePointSize(2).height());
    }

    void addPageNumbers()
    {
        const Outcome outcome
            = run(u"add-page-numbers"_s, { pdf(u"num.pdf"_s, 2) },
                  { { u"format"_s, u"page-n"_s }, { u"startAt"_s, u"7"_s }, { u"fontSize"_s, u"12"_s } },
                  { option(u"startAt"_s, u"number"_s), option(u"fontSize"_s, u"range"_s) });
        EXPECT_RESULTS(outcome, 1);
        const QStringList texts = pageTexts(outcome.outputs[0].toLocalFile());
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains(u"Page 7"_s), qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(u"Page 8"_s), qPrintable(texts[1]));
    }

    void watermarkPdf()
    {
        const Outcome outcome = run(u"watermark-pdf"_s, { pdf(u"mark.pdf"_s, 2) },
                                    { { u"text"_s, u"SECRETMARK"_s }, { u"diagonal"_s, u"true"_s } },
                                    { option(u"diagonal"_s, u"checkbox"_s) });
        EXPECT_RESULTS(outcome, 1);
        const QStringList texts = pageTexts(outcome.outputs[0].toLocalFile());
        QCOMPARE(texts.size(), 2);
        for (const QString &text : texts)
            QVERIFY2(text.contains(u"SECRETMARK"_s), qPrintable(text));
    }

    void compressPdf()
    {
        const QUrl input = pdf(u"big.pdf"_s, 60);
        const Outcome outcome = run(u"compress-pdf"_s, { input });
        EXPECT_RESULTS(outcome, 1);
        QVERIFY(QFileInfo(outcome.outputs[0].toLocalFile()).size() < QFileInfo(input.toLocalFile()).size());
        QCOMPARE(pageTexts(outcome.outputs[0].toLocalFile()).size(), 60);
    }

    // A photograph-like picture: smooth colour with grain, which a careless encoder
    // stores large and a good one shrinks.
    static QImage photo(QSize size)
    {
        QImage img(size, QImage::Format_RGB32);
        QRandomGenerator grain(7);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int noise = int(grain.bounded(40)) - 20;
                line[x]
                    = qRgb(std::clamp(60 + x * 150 / size.width() + noise, 0, 255),
                           std::clamp(90 + y * 120 / size.height() + noise, 0, 255), std::clamp(170 + noise, 0, 255));
            }
        }
        return img;
    }

    static QRgb averageColour(const QImage &image)
    {
        qint64 r = 0, g = 0, b = 0;
        const QImage small = image.convertToFormat(QImage::Format_RGB32).scaled(32, 32);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                const QRgb p = small.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p);
            }
        const qint64 n = qint64(small.width()) * small.height();
        return qRgb(int(r / n), int(g / n), int(b / n));
    }

    static QImage renderPage(const QString &path, int page)
    {
        QPdfDocument doc;
        if (doc.load(path) != QPdfDocument::Error::None)
            return {};
        return doc.render(page, QSize(300, 400));
    }

    // A PDF shows a JPEG as its pixels are stored, whatever turn an Exif mark asks of
    // a photo viewer: written again smaller, the picture still looks as it did.
    void compressPdfKeepsAMarkedJpegAsShown()
    {
        // Red on the left, blue on the right, grainy enough to be worth compressing.
        QImage stored(800, 600, QImage::Format_RGB32);
        QRandomGenerator grain(11);
        for (int y = 0; y < stored.height(); ++y)
            for (int x = 0; x < stored.width(); ++x) {
                const int noise = int(grain.bounded(50)) - 25;
                stored.setPixel(x, y,
                                x < 400 ? qRgb(200 + noise, 40 + noise, 40 + noise)
                                        : qRgb(40 + noise, 40 + noise, 200 + noise));
            }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(stored.save(&buffer, "JPEG", 98));
        QByteArray jpeg = buffer.data();
        // Orientation 6: a photo viewer would show it turned a quarter clockwise.
        jpeg.insert(2,
                    QByteArray::fromHex("ffe10022457869660000"
                                        "4d4d002a000000080001011200030000000100060000"
                                        "00000000"));
        const QByteArray content = "q 400 0 0 300 0 0 cm /Im0 Do Q\n";
        const QList<QByteArray> objects {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /XObject << /Im0 4 0 R >> >> "
            "/Contents 5 0 R >>",
            "<< /Type /XObject /Subtype /Image /Width 800 /Height 600 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
            "/Filter /DCTDecode /Length "
                + QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream",
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        };
        const QUrl input = QUrl::fromLocalFile(m_dir.filePath(u"marked.pdf"_s));
        QVERIFY(EngineFixtures::writePdf(input.toLocalFile(), objects));

        const Outcome outcome = run(u"compress-pdf"_s, { input }, { { u"kbPerPage"_s, u"35"_s } });
        EXPECT_RESULTS(outcome, 1);
        for (const QString &path : { input.toLocalFile(), outcome.outputs[0].toLocalFile() }) {
            QPdfDocument doc;
            QCOMPARE(doc.load(path), QPdfDocument::Error::None);
            const QImage page = doc.render(0, QSize(400, 300));
            const QRgb left = averageColour(page.copy(20, 20, 160, 260));
            const QRgb right = averageColour(page.copy(220, 20, 160, 260));
            QVERIFY2(qRed(left) > qBlue(left) + 80 && qBlue(right) > qRed(right) + 80,
                     qPrintable(u"%1: left %2, right %3"_s.arg(QFileInfo(path).fileName(), QColor(left).name(),
                                                               QColor(right).name())));
        }
    }

    void compressPdfImages_data()
    {
        QTest::addColumn<QString>("how");
        // The writer's own way of storing pictures, and JPEGs placed by jpg-to-pdf.
        QTest::newRow("painted") << u"painted"_s;
        QTest::newRow("jpeg") << u"jpeg"_s;
        QTest::newRow("grey jpeg") << u"grey jpeg"_s;
    }

    void compressPdfImages()
    {
        QFETCH(QString, how);
        QUrl input;
        if (how == u"painted"_s) {
            const QString path = m_dir.filePath(u"photos.pdf"_s);
            QPdfWriter writer(path);
            writer.setResolution(300);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            for (int i = 0; i < 2; ++i) {
                if (i > 0)
                    writer.newPage();
                painter.drawImage(QRect(100, 100, 2000, 1500), photo(QSize(2000, 1500)));
                painter.setFont(QFont(u"DejaVu Sans"_s, 24));
                painter.drawText(QPointF(100, 2000), u"caption %1"_s.arg(i + 1));
            }
            painter.end();
            input = QUrl::fromLocalFile(path);
        } else {
            const QString jpeg = m_dir.filePath(u"grain.jpg"_s);
            const QImage picture = photo(QSize(2400, 1800));
            QVERIFY((how == u"grey jpeg"_s ? picture.convertToFormat(QImage::Format_Grayscale8) : picture)
                        .save(jpeg, "JPEG", 98));
            const Outcome placed = run(u"jpg-to-pdf"_s, { QUrl::fromLocalFile(jpeg) });
            EXPECT_RESULTS(placed, 1);
            input = file(u"placed.pdf"_s, readAll(placed.outputs[0]));
        }
        const qint64 inputSize = QFileInfo(input.toLocalFile()).size();

        QMap<QString, qint64> sizes;
        for (const auto &[level, kbPerPage] :
             { std::pair { u"extreme"_s, u"35"_s }, std::pair { u"light"_s, u"160"_s } }) {
            const Outcome outcome = run(u"compress-pdf"_s, { input }, { { u"kbPerPage"_s, kbPerPage } });
            EXPECT_RESULTS(outcome, 1);
            const QString output = outcome.outputs[0].toLocalFile();
            sizes[level] = QFileInfo(output).size();
            QVERIFY2(sizes[level] < inputSize / 3, qPrintable(u"%1 of %2 bytes"_s.arg(sizes[level]).arg(inputSize)));
            QCOMPARE(pageTexts(output), pageTexts(input.toLocalFile()));
            // The pictures are still there: each page looks as it did.
            QPdfDocument doc;
            QCOMPARE(doc.load(output), QPdfDocument::Error::None);
            for (int page = 0; page < doc.pageCount(); ++page) {
                const QRgb before = averageColour(renderPage(input.toLocalFile(), page));
                const QRgb after = averageColour(renderPage(output, page));
                QVERIFY2(
                    std::abs(qRed(before) - qRed(after)) < 12 && std::abs(qGreen(before) - qGreen(after)) < 12
                        && std::abs(qBlue(before) - qBlue(after)) < 12,
                    qPrintable(u"page %1: %2 became %3"_s.arg(page).arg(QColor(before).name(), QColor(after).name())));
            }
        }
        QVERIFY2(sizes[u"extreme"_s] < sizes[u"light"_s],
                 qPrintable(u"%1 against %2"_s.arg(sizes[u"extreme"_s]).arg(sizes[u"light"_s])));
    }

    // Tools that move pages keep what the pages carry: the form fields whose widgets
    // they hold, the bookmarks that lead to them (every file's, for a merge, each
    // leading to its own page of the result; a bookmark whose page is gone goes, and
    // what it held moves up) and the page labels; qpdf finds nothing wrong with the
    // result. `outlines` holds each result's bookmarks, in order, joined by ", ".
    // `packed`: the inputs keep their objects in object streams, so that qpdf's
    // results list theirs in a cross-reference stream rather than a table.
    void pageToolsKeepFormsBookmarksAndLabels_data()
    {
        QTest::addColumn<bool>("packed");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("files");
        QTest::addColumn<Values>("values");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("outlines");
        QTest::newRow("merge") << false << u"merge-pdf"_s << 2 << Values {} << 5
                               << QStringList { u"Afield"_s, u"Bfield"_s }
                               << QStringList { u"A first@1, A child@3, A last@3, B first@4, B child@5, B last@5"_s };
        QTest::newRow("split") << false << u"split-pdf"_s << 1
                               << Values { { u"splitMode"_s, u"ranges"_s }, { u"ranges"_s, u"1-2"_s } } << 2
                               << QStringList { u"Afield"_s } << QStringList { u"A first@1"_s };
        QTest::newRow("split into single pages")
            << false << u"split-pdf"_s << 1 << Values { { u"splitMode"_s, u"each"_s } } << 1
            << QStringList { u"Afield"_s } << QStringList { u"A first@1"_s, QString(), u"A child@1, A last@1"_s };
        QTest::newRow("split every two pages")
            << false << u"split-pdf"_s << 1 << Values { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"2"_s } } << 2
            << QStringList { u"Afield"_s } << QStringList { u"A first@1"_s, u"A child@1, A last@1"_s };
        QTest::newRow("organize") << false << u"organize-pdf"_s << 1 << Values { { u"order"_s, u"3, 1-2"_s } } << 3
                                  << QStringList { u"Afield"_s } << QStringList { u"A first@2, A child@1, A last@1"_s };
        QTest::newRow("organize without the first page")
            << false << u"organize-pdf"_s << 1 << Values { { u"order"_s, u"3, 2"_s } } << 2 << QStringList()
            << QStringList { u"A child@1, A last@1"_s };
        QTest::newRow("rotate") << false << u"rotate-pdf"_s << 1 << Values { { u"angle"_s, u"90"_s } } << 3
                                << QStringList { u"Afield"_s } << QStringList { u"A first@1, A child@3, A last@3"_s };
        QTest::newRow("merge, packed") << true << u"merge-pdf"_s << 2 << Values {} << 5
                                       << QStringList { u"Afield"_s, u"Bfield"_s }
                                       << QStringList {
                                              u"A first@1, A child@3, A last@3, B first@4, B child@5, B last@5"_s
                                          };
        QTest::newRow("split every two pages, packed")
            << true << u"split-pdf"_s << 1 << Values { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"2"_s } } << 2
            << QStringList { u"Afield"_s } << QStringList { u"A first@1"_s, u"A child@1, A last@1"_s };
        QTest::newRow("organize without the first page, packed")
            << true << u"organize-pdf"_s << 1 << Values { { u"order"_s, u"3, 2"_s } } << 2 << QStringList()
            << QStringList { u"A child@1, A last@1"_s };
    }

    void pageToolsKeepFormsBookmarksAndLabels()
    {
        QFETCH(bool, packed);
        QFETCH(QString, slug);
        QFETCH(int, files);
        QFETCH(Values, values);
        QFETCH(int, pages);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, outlines);
        QVERIFY2(!QStandardPaths::findExecutable(u"qpdf"_s).isEmpty(), "qpdf is needed (scripts/setup)");
        QList<QUrl> inputs { formPdf(u"form-a.pdf"_s, "A", 3) };
        if (files > 1)
            inputs.append(formPdf(u"form-b.pdf"_s, "B", 2));
        if (packed) {
            for (QUrl &input : inputs) {
                const QString path = input.toLocalFile() + u".packed.pdf"_s;
                int code = -1;
                EngineFixtures::qpdfOutput({ u"--object-streams=generate"_s, input.toLocalFile(), path }, &code);
                QCOMPARE(code, 0);
                input = QUrl::fromLocalFile(path);
            }
        }
        QVERIFY(readStructure(inputs[0].toLocalFile()).checks);

        const Outcome outcome = run(slug, inputs, values);
        EXPECT_RESULTS(outcome, int(outlines.size()));
        QStringList found;
        for (qsizetype i = 0; i < outcome.outputs.size(); ++i) {
            const PdfStructure result = readStructure(outcome.outputs[i].toLocalFile());
            QVERIFY2(result.checks, qPrintable(outcome.outputs[i].fileName()));
            QCOMPARE(result.danglingOutlines, 0);
            QVERIFY(result.labelRanges > 0);
            found.append(result.outlines.join(u", "_s));
            if (i == 0) {
                QCOMPARE(result.pages, pages);
                QStringList sortedFields = result.fields;
                sortedFields.sort();
                QCOMPARE(sortedFields, fields);
            }
        }
        QCOMPARE(found, outlines);
    }

    // Every link keeps leading to the page it led to in its own file, whether it leads
    // there by a name (LaTeX's way: every such file has "page.1"...) or directly: in a
    // merge of files whose names are the same, of a file with itself, and where pages
    // are split apart, picked, taken twice or left out, a link to a page left out then
    // leading nowhere. Bookmarks that lead to places by name keep their pages too.
    // `inputs`: each input's tag and number of pages (linkedPdf); `written`: qpdf's
    // options for writing the inputs again first (none: as made); `layouts`: each
    // result's pages, as its input (A for the first input) and page; `outlines`: each
    // result's bookmarks, as "title@page".
    void linksKeepLeadingToTheirPages_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("layouts");
        QTest::addColumn<QStringList>("outlines");
        const QStringList asMade;
        const QStringList packed { u"--object-streams=generate"_s };
        const QStringList linearized { u"--linearize"_s };
        QTest::newRow("merge, names the files share")
            << u"merge-pdf"_s << QStringList { u"A3"_s, u"B4"_s } << Values {} << asMade
            << QStringList { u"A1 A2 A3 B1 B2 B3 B4"_s } << QStringList { u"A named@3, A top@1, B named@7, B top@4"_s };
        QTest::newRow("merge, a file with itself")
            << u"merge-pdf"_s << QStringList { u"A3"_s, u"A3"_s } << Values {} << asMade
            << QStringList { u"A1 A2 A3 B1 B2 B3"_s } << QStringList { u"A named@3, A top@1, A named@6, A top@4"_s };
        QTest::newRow("merge, three files")
            << u"merge-pdf"_s << QStringList { u"A2"_s, u"B3"_s, u"C2"_s } << Values {} << asMade
            << QStringList { u"A1 A2 B1 B2 B3 C1 C2"_s }
            << QStringList { u"A named@2, A top@1, B named@5, B top@3, C named@7, C top@6"_s };
        QTest::newRow("merge, packed") << u"merge-pdf"_s << QStringList { u"A3"_s, u"B4"_s } << Values {} << packed
                                       << QStringList { u"A1 A2 A3 B1 B2 B3 B4"_s }
                                       << QStringList { u"A named@3, A top@1, B named@7, B top@4"_s };
        QTest::newRow("merge, linearized")
            << u"merge-pdf"_s << QStringList { u"A3"_s, u"B4"_s } << Values {} << linearized
            << QStringList { u"A1 A2 A3 B1 B2 B3 B4"_s } << QStringList { u"A named@3, A top@1, B named@7, B top@4"_s };
        QTest::newRow("organize, pages taken twice")
            << u"organize-pdf"_s << QStringList { u"A4"_s } << Values { { u"order"_s, u"3, 1, 3, 2, 4"_s } } << asMade
            << QStringList { u"A3 A1 A3 A2 A4"_s } << QStringList { u"A named@5, A top@2"_s };
        QTest::newRow("organize, a page left out")
            << u"organize-pdf"_s << QStringList { u"A3"_s } << Values { { u"order"_s, u"3, 1"_s } } << asMade
            << QStringList { u"A3 A1"_s } << QStringList { u"A named@1, A top@2"_s };
        QTest::newRow("split, ranges") << u"split-pdf"_s << QStringList { u"A3"_s }
                                       << Values { { u"splitMode"_s, u"ranges"_s }, { u"ranges"_s, u"1-2, 3"_s } }
                                       << asMade << QStringList { u"A1 A2"_s, u"A3"_s }
                                       << QStringList { u"A top@1"_s, u"A named@1"_s };
        QTest::newRow("split, each page")
            << u"split-pdf"_s << QStringList { u"A3"_s } << Values { { u"splitMode"_s, u"each"_s } } << asMade
            << QStringList { u"A1"_s, u"A2"_s, u"A3"_s } << QStringList { u"A top@1"_s, QString(), u"A named@1"_s };
        QTest::newRow("split, every two pages, packed")
            << u"split-pdf"_s << QStringList { u"A5"_s }
            << Values { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"2"_s } } << packed
            << QStringList { u"A1 A2"_s, u"A3 A4"_s, u"A5"_s }
            << QStringList { u"A top@1"_s, QString(), u"A named@1"_s };
        QTest::newRow("split, every two pages, linearized")
            << u"split-pdf"_s << QStringList { u"B4"_s }
            << Values { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"2"_s } } << linearized
            << QStringList { u"A1 A2"_s, u"A3 A4"_s } << QStringList { u"B top@1"_s, u"B named@2"_s };
        // With the loopback closed, the page splits the file itself, not its workers.
        QTest::newRow("split, each page, as downloads")
            << u"split-pdf"_s << QStringList { u"A3"_s } << Values { { u"splitMode"_s, u"each"_s } } << asMade
            << QStringList { u"A1"_s, u"A2"_s, u"A3"_s } << QStringList { u"A top@1"_s, QString(), u"A named@1"_s };
        QTest::newRow("split, every two pages, packed, as downloads")
            << u"split-pdf"_s << QStringList { u"A5"_s }
            << Values { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"2"_s } } << packed
            << QStringList { u"A1 A2"_s, u"A3 A4"_s, u"A5"_s }
            << QStringList { u"A top@1"_s, QString(), u"A named@1"_s };
    }

    void linksKeepLeadingToTheirPages()
    {
        QFETCH(QString, slug);
        QFETCH(QStringList, inputs);
        QFETCH(Values, values);
        QFETCH(QStringList, written);
        QFETCH(QStringList, layouts);
        QFETCH(QStringList, outlines);
        QVERIFY2(!QStandardPaths::findExecutable(u"qpdf"_s).isEmpty(), "qpdf is needed (scripts/setup)");
        QList<QUrl> urls;
        // Where each input's links lead in that file, and the text of its pages.
        QList<QList<QList<int>>> sources;
        QList<QStringList> sourceTexts;
        for (const QString &input : std::as_const(inputs)) {
            const int pages = input.mid(1).toInt();
            QUrl url = linkedPdf(u"linked %1.pdf"_s.arg(input), input.left(1).toLatin1(), pages);
            if (!written.isEmpty()) {
                const QString path = url.toLocalFile() + u".written.pdf"_s;
                int code = -1;
                EngineFixtures::qpdfOutput(written + QStringList { url.toLocalFile(), path }, &code);
                QCOMPARE(code, 0);
                url = QUrl::fromLocalFile(path);
            }
            urls.append(url);
            sources.append(follow(url.toLocalFile()).links);
            sourceTexts.append(pageTexts(url.toLocalFile()));
            QCOMPARE(sources.last().size(), pages);
            // The file leads where linkedPdf says, every link of its first page somewhere.
            QCOMPARE(sources.last().first(), (QList<int> { 2, 1, pages, pages, input.startsWith(u'A') ? 2 : 0 }));
        }

        const bool downloads = QByteArray(QTest::currentDataTag()).endsWith("as downloads");
        m_engine->setLoopbackOutputs(!downloads);
        const Outcome outcome = run(slug, urls, values);
        m_engine->setLoopbackOutputs(true);
        EXPECT_RESULTS(outcome, int(layouts.size()));
        for (qsizetype r = 0; r < layouts.size(); ++r) {
            const QString path = outcome.outputs[r].toLocalFile();
            // Each page of the result as its input and its page there (from 1).
            QList<std::pair<int, int>> layout;
            for (const QString &place : layouts[r].split(u' '))
                layout.append({ place.at(0).unicode() - u'A', place.mid(1).toInt() });
            const auto placeOf = [&](int input, int page) {
                const auto found = std::find(layout.begin(), layout.end(), std::pair { input, page });
                return found == layout.end() ? 0 : int(found - layout.begin()) + 1;
            };
            QStringList texts;
            QList<QList<int>> expected;
            for (const auto &[input, page] : std::as_const(layout)) {
                texts.append(sourceTexts[input].value(page - 1));
                QList<int> targets;
                for (const int target : sources[input][page - 1])
                    targets.append(target == 0 ? 0 : placeOf(input, target));
                expected.append(targets);
            }
            QCOMPARE(pageTexts(path), texts);
            const Followed result = follow(path);
            QCOMPARE(linksText(result.links), linksText(expected));
            QCOMPARE(result.outlines.join(u", "_s), outlines[r]);
            QVERIFY2(readStructure(path).checks, qPrintable(outcome.outputs[r].fileName()));
        }
    }

    // A picture's transparency (its /SMask) holds coverage, not colours: it stays as
    // it was while the picture itself is written again.
    void compressPdfLeavesMasksAlone()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"qpdf"_s).isEmpty(), "qpdf is needed (scripts/setup)");
        const QByteArray colours = randomBytes(400 * 300 * 3);
        const QByteArray coverage = randomBytes(400 * 300);
        const QList<QByteArray> objects {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /XObject << /Im 5 0 R >> >> "
            "/Contents 4 0 R >>",
            EngineFixtures::pdfStream({}, "q 400 0 0 300 0 0 cm /Im Do Q"),
            EngineFixtures::pdfStream("/Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace /DeviceRGB "
                                      "/BitsPerComponent 8 /Filter /FlateDecode /SMask 6 0 R",
                                      EngineFixtures::flate(colours)),
            EngineFixtures::pdfStream("/Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace /DeviceGray "
                                      "/BitsPerComponent 8 /Filter /FlateDecode",
                                      EngineFixtures::flate(coverage)),
        };
        const QString path = m_dir.filePath(u"masked.pdf"_s);
        QVERIFY(EngineFixtures::writePdf(path, objects));

        const Outcome outcome = run(u"compress-pdf"_s, { QUrl::fromLocalFile(path) });
        EXPECT_RESULTS(outcome, 1);
        const PdfStructure result = readStructure(outcome.outputs[0].toLocalFile());
        QVERIFY(result.checks);
        QJsonObject picture;
        for (const QJsonValue &object : result.objects) {
            const QJsonObject dict = object.toObject().value(u"stream"_s).toObject().value(u"dict"_s).toObject();
            if (dict.contains(u"/SMask"_s))
                picture = dict;
        }
        QVERIFY2(!picture.isEmpty(), "the picture lost its mask");
        QCOMPARE(picture.value(u"/Filter"_s).toString(), u"/DCTDecode"_s);
        const QJsonObject mask = result.objects.value(u"obj:"_s + picture.value(u"/SMask"_s).toString())
                                     .toObject()
                                     .value(u"stream"_s)
                                     .toObject()
                                     .value(u"dict"_s)
                                     .toObject();
        QCOMPARE(mask.value(u"/Filter"_s).toString(), u"/FlateDecode"_s);
        QCOMPARE(mask.value(u"/ColorSpace"_s).toString(), u"/DeviceGray"_s);
        QCOMPARE(mask.value(u"/Width"_s).toInt(), 400);
    }

    void protectThenUnlock()
    {
        const Outcome locked = run(u"protect-pdf"_s, { pdf(u"secret.pdf"_s, 2) }, { { u"password"_s, u"s3cret"_s } });
        EXPECT_RESULTS(locked, 1);
        const QString lockedPath = locked.outputs[0].toLocalFile();
        QPdfDocument doc;
        QCOMPARE(doc.load(lockedPath), QPdfDocument::Error::IncorrectPassword);
        QCOMPARE(pageTexts(lockedPath, u"s3cret"_s).size(), 2);
        const QUrl copy = file(u"locked.pdf"_s, readAll(locked.outputs[0]));

        const Outcome wrong = run(u"unlock-pdf"_s, { copy }, { { u"password"_s, u"nope"_s } });
        QVERIFY(wrong.apiError);
        QCOMPARE(wrong.apiError->code(), u"wrongPassword"_s);
        const Outcome missing = run(u"unlock-pdf"_s, { copy }, { { u"password"_s, QString() } });
        QVERIFY(missing.apiError);
        QCOMPARE(missing.apiError->code(), u"passwordRequired"_s);

        const Outcome open = run(u"unlock-pdf"_s, { copy }, { { u"password"_s, u"s3cret"_s } });
        EXPECT_RESULTS(open, 1);
        QCOMPARE(pageTexts(open.outputs[0].toLocalFile()), (QStringList { u"secret page 1"_s, u"secret page 2"_s }));
    }

    // What another program says of a file; empty when it could not be run.
    static QString programOutput(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return {};
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    // The file opens with the user's password, whatever it looks like, gives only the
    // rights left ticked (the owner password is not the user's), and a password too
    // long for the format is refused.
    void protectPdf_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("allowPrint");
        QTest::addColumn<QString>("allowCopy");
        QTest::newRow("plain, nothing allowed") << u"s3cret"_s << u"false"_s << u"false"_s;
        QTest::newRow("a dash first, printing") << u"-dash"_s << u"true"_s << u"false"_s;
        QTest::newRow("two dashes, copying") << u"--double"_s << u"false"_s << u"true"_s;
        QTest::newRow("an at sign first") << u"@/etc/hostname"_s << u"true"_s << u"true"_s;
        QTest::newRow("127 bytes") << QString(127, u'p') << u"false"_s << u"false"_s;
        QTest::newRow("wide characters") << QString(42, QChar(0x5bc6)) << u"false"_s << u"false"_s;
    }
    void protectPdf()
    {
        QFETCH(QString, password);
        QFETCH(QString, allowPrint);
        QFETCH(QString, allowCopy);
        const Outcome locked
            = run(u"protect-pdf"_s, { pdf(u"rights.pdf"_s, 2) },
                  { { u"password"_s, password }, { u"allowPrint"_s, allowPrint }, { u"allowCopy"_s, allowCopy } },
                  { option(u"allowPrint"_s, u"checkbox"_s), option(u"allowCopy"_s, u"checkbox"_s) });
        EXPECT_RESULTS(locked, 1);
        const QString path = locked.outputs[0].toLocalFile();
        QCOMPARE(pageTexts(path), QStringList());
        QCOMPARE(pageTexts(path, password), (QStringList { u"rights page 1"_s, u"rights page 2"_s }));

        const QString qpdf = programOutput(u"qpdf"_s, { u"--show-encryption"_s, u"--password="_s + password, path });
        // The user's password opens the file as its user only, never as its owner.
        QVERIFY2(qpdf.contains(u"Supplied password is user password"_s), qPrintable(qpdf));
        QVERIFY2(!qpdf.contains(u"Supplied password is owner password"_s), qPrintable(qpdf));
        QVERIFY2(qpdf.contains(u"R = 6"_s), qPrintable(qpdf));
        QVERIFY2(
            qpdf.contains(u"print high resolution: "_s + (allowPrint == u"true"_s ? u"allowed"_s : u"not allowed"_s)),
            qPrintable(qpdf));
        QVERIFY2(
            qpdf.contains(u"extract for any purpose: "_s + (allowCopy == u"true"_s ? u"allowed"_s : u"not allowed"_s)),
            qPrintable(qpdf));
        const QString check = programOutput(u"qpdf"_s, { u"--check"_s, u"--password="_s + password, path });
        QVERIFY2(check.contains(u"No syntax or stream encoding errors"_s), qPrintable(check));
        // Poppler's own programs take passwords of up to 32 bytes.
        if (password.toUtf8().size() <= 32) {
            const QString info = programOutput(u"pdfinfo"_s, { u"-upw"_s, password, path });
            QVERIFY2(info.contains(u"print:"_s + (allowPrint == u"true"_s ? u"yes"_s : u"no"_s))
                         && info.contains(u"copy:"_s + (allowCopy == u"true"_s ? u"yes"_s : u"no"_s)),
                     qPrintable(info));
        }
    }

    void protectPdfRefusesAPasswordTooLong()
    {
        const Outcome outcome
            = run(u"protect-pdf"_s, { pdf(u"long.pdf"_s, 1) }, { { u"password"_s, QString(43, QChar(0x5bc6)) } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"passwordTooLong"_s);
        QVERIFY(!QFileInfo::exists(m_runFolders.last()));
    }

    // Page numbers sit at the foot of the page as it is shown, reading across it,
    // whatever its boxes and its turn.
    void pageNumbersOnTheShownPage_data()
    {
        pageGeometry_rows();
    }
    void pageNumbersOnTheShownPage()
    {
        QFETCH(QByteArray, entries);
        const Outcome outcome = run(u"add-page-numbers"_s, { file(u"boxes.pdf"_s, pagePdf(entries)) },
                                    { { u"format"_s, u"page-n"_s },
                                      { u"startAt"_s, u"7"_s },
                                      { u"fontSize"_s, u"30"_s },
                                      { u"position"_s, u"bottom-center"_s } },
                                    { option(u"startAt"_s, u"number"_s), option(u"fontSize"_s, u"range"_s) });
        EXPECT_RESULTS(outcome, 1);
        const QString output = outcome.outputs[0].toLocalFile();
        QCOMPARE(pageTexts(output), QStringList { u"Page 7"_s });
        const Ink ink = inkOf(output);
        QVERIFY2(!ink.box.isNull(), "nothing on the shown page");
        const QString seen = ink.text();
        QVERIFY2(ink.box.width() > 2 * ink.box.height(), qPrintable(seen));
        QVERIFY2(ink.box.top() > ink.page.height() * 3 / 4, qPrintable(seen));
        QVERIFY2(std::abs(ink.box.center().x() - ink.page.width() / 2) < ink.page.width() / 10, qPrintable(seen));
    }

    // A watermark across the middle of the page as it is shown.
    void watermarkOnTheShownPage_data()
    {
        pageGeometry_rows();
    }
    void watermarkOnTheShownPage()
    {
        QFETCH(QByteArray, entries);
        const Outcome outcome = run(u"watermark-pdf"_s, { file(u"boxes.pdf"_s, pagePdf(entries)) },
                                    { { u"text"_s, u"DRAFT"_s },
                                      { u"diagonal"_s, u"false"_s },
                                      { u"opacity"_s, u"100"_s },
                                      { u"color"_s, u"#000000"_s },
                                      { u"fontSize"_s, u"40"_s } },
                                    { option(u"diagonal"_s, u"checkbox"_s), option(u"opacity"_s, u"range"_s),
                                      option(u"fontSize"_s, u"range"_s) });
        EXPECT_RESULTS(outcome, 1);
        const Ink ink = inkOf(outcome.outputs[0].toLocalFile());
        QVERIFY2(!ink.box.isNull(), "nothing on the shown page");
        const QString seen = ink.text();
        QVERIFY2(ink.box.width() > 2 * ink.box.height(), qPrintable(seen));
        QVERIFY2(std::abs(ink.box.center().x() - ink.page.width() / 2) < ink.page.width() / 10, qPrintable(seen));
        QVERIFY2(std::abs(ink.box.center().y() - ink.page.height() / 2) < ink.page.height() / 10, qPrintable(seen));
    }

    // Text beyond the standard fonts is drawn in the bundled ones, and can be found
    // in the result; nothing of it goes into a report.
    void watermarkInAnyScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << u"机密"_s;
        QTest::newRow("mixed") << u"Secret – 机密 Ωmega Привет"_s;
    }
    void watermarkInAnyScript()
    {
        QFETCH(QString, text);
        m_reports.clear();
        const Outcome outcome
            = run(u"watermark-pdf"_s, { pdf(u"script.pdf"_s, 1) }, { { u"text"_s, text }, { u"opacity"_s, u"100"_s } },
                  { option(u"opacity"_s, u"range"_s) });
        EXPECT_RESULTS(outcome, 1);
        const QString output = outcome.outputs[0].toLocalFile();
        QCOMPARE(pageTexts(output).size(), 1);
        QVERIFY2(pageTexts(output)[0].contains(text), qPrintable(pageTexts(output)[0]));
        QVERIFY(m_reports.isEmpty());
        const QString fonts = programOutput(u"pdffonts"_s, { output });
        // Only the glyphs the text uses: the result stays small.
        QVERIFY2(QFileInfo(output).size() < 200 * 1024, qPrintable(fonts));
    }

    void watermarkThatNoFontCanDraw()
    {
        m_reports.clear();
        const Outcome outcome
            = run(u"watermark-pdf"_s, { pdf(u"private.pdf"_s, 1) }, { { u"text"_s, u"mark \uE000\uE001"_s } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"unsupportedText"_s);
        for (const EngineFailureReport &report : std::as_const(m_reports))
            QVERIFY(!report.message.contains(u"mark"_s));
    }

    // An error inside a tool may quote what the user typed; the report carries only
    // the kind of error.
    void aScriptErrorKeepsTheUsersTextOut()
    {
        m_reports.clear();
        const auto slot = m_engine->pool().first();
        QTRY_VERIFY(slot->loaded);
        auto answer = std::make_shared<QString>();
        const QString script = u"window.probe = null; LMEngine.run({ id: 'probe', slug: 'protect-pdf', files: [], "
                               "o: { password: { toString() { throw new Error('my secret words'); } } } })"
                               ".then(() => { window.probe = 'done'; }, (r) => { window.probe = String(r); }); 1"_s;
        slot->web->runJavaScript(script, QWebEngineScript::MainWorld);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                slot->web->runJavaScript(u"window.probe"_s, QWebEngineScript::MainWorld,
                                         [answer](const QVariant &value) { *answer = value.toString(); });
                return !answer->isEmpty();
            }(),
            10000);
        QVERIFY2(!answer->contains(u"secret"_s), qPrintable(*answer));
        QCOMPARE(*answer, u"Error in protect-pdf"_s);
    }

    void removePdfMetadata()
    {
        const auto field = [](const QString &path, QPdfDocument::MetaDataField which) {
            QPdfDocument doc;
            doc.load(path);
            return doc.metaData(which).toString();
        };
        const QUrl input = pdf(u"meta.pdf"_s, 1, u"Confidential Title"_s);
        QCOMPARE(field(input.toLocalFile(), QPdfDocument::MetaDataField::Title), u"Confidential Title"_s);
        QCOMPARE(field(input.toLocalFile(), QPdfDocument::MetaDataField::Creator), u"Lumaro fixture"_s);
        const Outcome outcome = run(u"remove-pdf-metadata"_s, { input });
        EXPECT_RESULTS(outcome, 1);
        const QString output = outcome.outputs[0].toLocalFile();
        QCOMPARE(field(output, QPdfDocument::MetaDataField::Title), QString());
        QCOMPARE(field(output, QPdfDocument::MetaDataField::Creator), QString());
        QCOMPARE(field(output, QPdfDocument::MetaDataField::Producer), QString());
        QCOMPARE(pageTexts(output), QStringList { u"meta page 1"_s });
    }

    // Metadata a page carries (an XMP stream, an application's private data) goes
    // as well as the document's.
    void removePdfMetadataOfPages()
    {
        const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><dc:creator>Ann Author</dc:creator></x:xmpmeta>";
        const QByteArray content = "BT /F1 24 Tf 100 700 Td (kept text) Tj ET";
        const QUrl input = file(
            u"pagemeta.pdf"_s,
            EngineFixtures::pdf(
                { "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Metadata 5 0 R "
                  "/PieceInfo << /Editor << /Private (Ann Author) /LastModified (D:20240101) >> >> "
                  "/Resources << /Font << /F1 6 0 R >> >> /Contents 7 0 R >>",
                  "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(xmp.size()) + " >>\nstream\n" + xmp
                      + "\nendstream",
                  "<< /Type /Metadata /Subtype /XML /Length " + QByteArray::number(xmp.size()) + " >>\nstream\n" + xmp
                      + "\nendstream",
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                  "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream" }));
        const Outcome outcome = run(u"remove-pdf-metadata"_s, { input });
        EXPECT_RESULTS(outcome, 1);
        const QString output = outcome.outputs[0].toLocalFile();
        QCOMPARE(pageTexts(output), QStringList { u"kept text"_s });
        // Every object written out plainly, so nothing hides in a compressed stream.
        const QString plain = programOutput(u"qpdf"_s, { u"--qdf"_s, u"--object-streams=disable"_s, output, u"-"_s });
        QVERIFY2(plain.contains(u"kept text"_s), qPrintable(plain.left(2000)));
        QVERIFY2(!plain.contains(u"Ann Author"_s), qPrintable(plain));
        QVERIFY(!plain.contains(u"/PieceInfo"_s));
        const QString check = programOutput(u"qpdf"_s, { u"--check"_s, output });
        QVERIFY2(check.contains(u"No syntax or stream encoding errors"_s), qPrintable(check));
    }

    void jpgToPdf()
    {
        const Outcome outcome = run(u"jpg-to-pdf"_s, { image(u"photo.jpg"_s, "JPEG"), image(u"pic.bmp"_s, "BMP") },
                                    { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        EXPECT_RESULTS(outcome, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(outcome.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(doc.pagePointSize(0), QSizeF(200, 100));
    }

    // A camera's photo stored on its side, with a mark that says how to turn it, is
    // placed the way it is shown.
    void jpgToPdfTurnsAPhotoAsItsMarkSays()
    {
        const QUrl photo = image(u"side.jpg"_s, "JPEG");
        QFile source(photo.toLocalFile());
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        source.close();
        // An Exif block, big-endian, whose one entry is the orientation 6 (turn a
        // quarter clockwise to show), right after the start of the image.
        const QByteArray exif = QByteArray::fromHex("ffe10022"
                                                    "457869660000"
                                                    "4d4d002a00000008"
                                                    "0001"
                                                    "011200030000000100060000"
                                                    "00000000");
        bytes.insert(2, exif);
        const QUrl marked = file(u"side-marked.jpg"_s, bytes);
        const Outcome outcome
            = run(u"jpg-to-pdf"_s, { marked }, { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        EXPECT_RESULTS(outcome, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(outcome.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pagePointSize(0), QSizeF(100, 200));
    }

    void pngToPdf()
    {
        const Outcome outcome = run(u"png-to-pdf"_s, { image(u"shot.png"_s, "PNG") }, { { u"pageSize"_s, u"a4"_s } });
        EXPECT_RESULTS(outcome, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(outcome.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.pagePointSize(0).toSize(), QSize(595, 842));
    }

    void convertImage()
    {
        const Outcome outcome
            = run(u"convert-image"_s, { image(u"tile.png"_s, "PNG", QSize(64, 48)) },
                  { { u"to"_s, u"jpg"_s }, { u"quality"_s, u"80"_s } }, { option(u"quality"_s, u"range"_s) });
        EXPECT_RESULTS(outcome, 1);
        QCOMPARE(outcome.outputs[0].fileName(), u"tile.jpg"_s);
        QImage converted;
        QVERIFY(converted.load(outcome.outputs[0].toLocalFile(), "JPEG"));
        QCOMPARE(converted.size(), QSize(64, 48));
    }

    // A JPEG keeps no transparency: what was see-through in the picture, by its alpha
    // or by a colour its tRNS chunk marks, comes out white; the rest keeps its colour.
    void convertImagePutsTransparencyOnWhite_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("markedColour");
        QTest::addColumn<QRgb>("right");
        QTest::newRow("opaque") << false << false << qRgb(0, 0, 255);
        QTest::newRow("alpha channel") << true << false << qRgb(255, 255, 255);
        QTest::newRow("colour marked transparent") << false << true << qRgb(255, 255, 255);
    }

    void convertImagePutsTransparencyOnWhite()
    {
        QFETCH(bool, alpha);
        QFETCH(bool, markedColour);
        QFETCH(QRgb, right);
        QImage picture(64, 32, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        picture.fill(qRgb(220, 30, 30));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 32; x < picture.width(); ++x)
                picture.setPixel(x, y, alpha ? qRgba(0, 0, 255, 0) : qRgb(0, 0, 255));
        // tRNS of a colour picture: the one colour, as three 16-bit samples, that is
        // see-through.
        const QByteArray chunks
            = markedColour ? EngineFixtures::pngChunk("tRNS", QByteArray::fromHex("0000000000ff")) : QByteArray();
        const QUrl input = file(u"see-through-%1.png"_s.arg(QTest::currentDataTag()).replace(u' ', u'-'),
                                EngineFixtures::pngWith(picture, chunks));
        const Outcome outcome = run(u"convert-image"_s, { input }, { { u"to"_s, u"jpg"_s } });
        EXPECT_RESULTS(outcome, 1);
        QImage converted;
        QVERIFY(converted.load(outcome.outputs[0].toLocalFile(), "JPEG"));
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24
                && std::abs(qBlue(a) - qBlue(b)) < 24;
        };
        const QRgb left = converted.pixel(8, 16);
        const QRgb shown = converted.pixel(56, 16);
        QVERIFY2(near(left, qRgb(220, 30, 30)), qPrintable(QColor(left).name()));
        QVERIFY2(near(shown, right), qPrintable(QColor(shown).name()));
    }

    // A format with transparency keeps it, and the colours under it: half see-through
    // blue stays half see-through blue, not darkened towards black.
    void convertImageKeepsTransparencyInPng()
    {
        QImage picture(64, 32, QImage::Format_ARGB32);
        picture.fill(qRgba(220, 30, 30, 255));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 32; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(0, 0, 255, 128));
        const Outcome outcome = run(u"convert-image"_s, { file(u"half.png"_s, EngineFixtures::pngWith(picture, {})) },
                                    { { u"to"_s, u"png"_s } });
        EXPECT_RESULTS(outcome, 1);
        QImage converted;
        QVERIFY(converted.load(outcome.outputs[0].toLocalFile(), "PNG"));
        converted = converted.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(converted.pixel(8, 16), qRgba(220, 30, 30, 255));
        const QRgb half = converted.pixel(56, 16);
        QVERIFY2(std::abs(qAlpha(half) - 128) <= 2 && qBlue(half) >= 250 && qRed(half) <= 4 && qGreen(half) <= 4,
                 qPrintable(u"%1 alpha %2"_s.arg(QColor(half).name()).arg(qAlpha(half))));
    }

    // A JPEG's colours are stored as brightness and colour difference; written as a PNG
    // they come out as any JPEG reader shows them, saturated ones and greys alike.
    void convertImageKeepsAJpegsColours_data()
    {
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("red") << qRgb(230, 20, 20);
        QTest::newRow("green") << qRgb(20, 200, 40);
        QTest::newRow("blue") << qRgb(30, 40, 220);
        QTest::newRow("dark grey") << qRgb(20, 20, 20);
        QTest::newRow("light grey") << qRgb(235, 235, 235);
    }

    void convertImageKeepsAJpegsColours()
    {
        QFETCH(QRgb, colour);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPEG", 95));
        QImage expected;
        QVERIFY(expected.loadFromData(jpeg, "JPEG"));
        const Outcome outcome
            = run(u"convert-image"_s, { file(u"patch-%1.jpg"_s.arg(colour, 0, 16), jpeg) }, { { u"to"_s, u"png"_s } });
        EXPECT_RESULTS(outcome, 1);
        QImage converted;
        QVERIFY(converted.load(outcome.outputs[0].toLocalFile(), "PNG"));
        QCOMPARE(converted.size(), picture.size());
        const QRgb want = expected.pixel(32, 24);
        const QRgb got = converted.pixel(32, 24);
        QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 3 && std::abs(qGreen(got) - qGreen(want)) <= 3
                     && std::abs(qBlue(got) - qBlue(want)) <= 3,
                 qPrintable(u"%1 read as %2, written as %3"_s.arg(QColor(colour).name(), QColor(want).name(),
                                                                  QColor(got).name())));
    }

    // Colours are converted only where the output would show them wrong: a PNG that
    // says sRGB in gAMA and cHRM keeps its samples (a gamma of 2.2 read as such would
    // turn a dark grey of 20 into 12), one that says its samples are linear is
    // brightened as sRGB needs.
    void convertImageConvertsColoursOnlyWhereNeeded_data()
    {
        QTest::addColumn<quint32>("gamma");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("no colour chunks") << 0u << 19 << 21;
        QTest::newRow("sRGB in gAMA and cHRM") << 45455u << 19 << 21;
        QTest::newRow("linear samples") << 100000u << 60 << 110;
    }

    void convertImageConvertsColoursOnlyWhereNeeded()
    {
        QFETCH(quint32, gamma);
        QFETCH(int, least);
        QFETCH(int, most);
        QImage grey(16, 16, QImage::Format_RGB32);
        grey.fill(qRgb(20, 20, 20));
        QByteArray chunks;
        if (gamma) {
            QByteArray chromaticities;
            for (const quint32 value : { 31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u })
                chromaticities += EngineFixtures::bigEndian32(value);
            chunks = EngineFixtures::pngChunk("gAMA", EngineFixtures::bigEndian32(gamma))
                + EngineFixtures::pngChunk("cHRM", chromaticities);
        }
        const QUrl input = file(u"grey-%1.png"_s.arg(gamma), EngineFixtures::pngWith(grey, chunks));
        const Outcome outcome = run(u"convert-image"_s, { input }, { { u"to"_s, u"png"_s } });
        EXPECT_RESULTS(outcome, 1);
        QImage converted;
        QVERIFY(converted.load(outcome.outputs[0].toLocalFile(), "PNG"));
        const int red = qRed(converted.pixel(8, 8));
        QVERIFY2(red >= least && red <= most, qPrintable(u"grey 20 became %1"_s.arg(red)));
    }

    // A baseline TIFF of one colour: one strip of RGB, uncompressed.
    static QByteArray plainTiff(QSize size, QRgb colour)
    {
        const quint32 w = size.width(), h = size.height();
        QByteArray pixels;
        pixels.reserve(qsizetype(w) * h * 3);
        for (quint32 i = 0; i < w * h; ++i)
            pixels.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
        QByteArray out = QByteArray("II*\0", 4);
        const auto put16 = [&out](quint32 v) {
            ZipFixture::put16(out, v);
        };
        const auto put32 = [&out](quint32 v) {
            ZipFixture::put32(out, v);
        };
        const quint16 count = 10;
        const quint32 ifd = 8, bits = ifd + 2 + count * 12 + 4, data = bits + 6;
        put32(ifd);
        put16(count);
        const auto entry = [&](quint16 tag, quint16 type, quint32 n, quint32 value) {
            put16(tag), put16(type), put32(n), put32(value);
        };
        entry(256, 4, 1, w);
        entry(257, 4, 1, h);
        entry(258, 3, 3, bits);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, 2);
        entry(273, 4, 1, data);
        entry(277, 3, 1, 3);
        entry(278, 4, 1, h);
        entry(279, 4, 1, w * h * 3);
        entry(284, 3, 1, 1);
        put32(0);
        put16(8), put16(8), put16(8);
        return out + pixels;
    }

    // HEIF and TIFF, made here by the usual tools, at a camera's size too: read, turned
    // into a PNG and placed on a page at their own size.
    void heifAndTiff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("HEIC, an icon") << u"heic"_s << QSize(64, 64);
        QTest::newRow("HEIC, 800×600") << u"heic"_s << QSize(800, 600);
        QTest::newRow("HEIC, a camera's 4032×3024") << u"heic"_s << QSize(4032, 3024);
        QTest::newRow("TIFF, uncompressed") << u"none"_s << QSize(64, 64);
        QTest::newRow("TIFF, LZW") << u"lzw"_s << QSize(800, 600);
        QTest::newRow("TIFF, ZIP") << u"zip"_s << QSize(800, 600);
        QTest::newRow("TIFF, JPEG") << u"jpeg"_s << QSize(800, 600);
    }
    void heifAndTiff()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        const QRgb colour = qRgb(200, 60, 40);
        const QString name = u"picture-%1-%2"_s.arg(kind).arg(size.width());
        QString path;
        if (kind == u"heic"_s) {
            QImage source(size, QImage::Format_RGB32);
            source.fill(colour);
            const QString png = m_dir.filePath(name + u".png"_s);
            QVERIFY(source.save(png));
            path = m_dir.filePath(name + u".heic"_s);
            QProcess encode;
            encode.start(u"heif-enc"_s, { u"-q"_s, u"90"_s, u"-o"_s, path, png });
            QVERIFY(encode.waitForFinished(120000) && encode.exitCode() == 0);
        } else {
            const QUrl plain = file(name + u"-plain.tif"_s, plainTiff(size, colour));
            path = plain.toLocalFile();
            if (kind != u"none"_s) {
                path = m_dir.filePath(name + u".tif"_s);
                QProcess compress;
                // Strips of 16 rows, as JPEG in TIFF asks.
                compress.start(u"tiffcp"_s, { u"-c"_s, kind, u"-r"_s, u"16"_s, plain.toLocalFile(), path });
                QVERIFY(compress.waitForFinished(30000) && compress.exitCode() == 0);
            }
        }
        const Outcome converted = run(u"convert-image"_s, { QUrl::fromLocalFile(path) }, { { u"to"_s, u"png"_s } });
        EXPECT_RESULTS(converted, 1);
        QImage result;
        QVERIFY(result.load(converted.outputs[0].toLocalFile(), "PNG"));
        QCOMPARE(result.size(), size);
        const QRgb seen = averageColour(result);
        QVERIFY2(std::abs(qRed(seen) - 200) < 16 && std::abs(qGreen(seen) - 60) < 16 && std::abs(qBlue(seen) - 40) < 16,
                 qPrintable(QColor(seen).name()));

        const Outcome placed = run(u"jpg-to-pdf"_s, { QUrl::fromLocalFile(path) },
                                   { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        EXPECT_RESULTS(placed, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(placed.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pagePointSize(0).toSize(), size);
    }

    // What no reader here takes says so; a known kind that does not decode is damaged.
    void imagesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        QTest::newRow("an unknown kind") << u"drawing.xyz"_s << QByteArray("not an image of any kind")
                                         << u"unsupportedImage"_s;
        QTest::newRow("a HEIC with nothing in it")
            << u"broken.heic"_s << QByteArray::fromHex("0000001866747970686569630000000068656963") << u"corrupt"_s;
        QTest::newRow("a TIFF with no picture")
            << u"broken.tif"_s << QByteArray("II*\0\x08\0\0\0\0\0", 10) << u"corrupt"_s;
    }
    void imagesThatCannotBeRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        const Outcome outcome = run(u"convert-image"_s, { file(name, content) }, { { u"to"_s, u"png"_s } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), code);
        QCOMPARE(outcome.apiError->message(), name + u": message for "_s + code);
    }

    // Sets the size of the pieces the pages save a streamed output in.
    void setPieceSize(qint64 bytes)
    {
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(m_engine->pool().cbegin(), m_engine->pool().cend(),
                                             [](const auto &slot) { return slot->web && slot->loaded; }),
                                 20000);
        auto set = std::make_shared<int>(0);
        for (const auto &slot : m_engine->pool())
            slot->web->runJavaScript(u"LMEngine.pieceSize = %1; LMEngine.pieceSize"_s.arg(bytes),
                                     QWebEngineScript::MainWorld, [set, bytes](const QVariant &value) {
                                         if (value.toLongLong() == bytes)
                                             ++*set;
                                     });
        QTRY_COMPARE(*set, int(m_engine->pool().size()));
    }

    // The archive comes to the app in pieces (made small here) as it is written.
    void zipRoundTrip()
    {
        setPieceSize(1 << 20);
        QStringList pieces;
        const auto watch = connect(m_engine->profile(), &QWebEngineProfile::downloadRequested, this,
                                   [&pieces](QWebEngineDownloadRequest *download) {
                                       if (download->suggestedFileName().count(u'.') == 2)
                                           pieces.append(download->suggestedFileName());
                                   });
        const QByteArray big = randomBytes(9 * 1024 * 1024 + 5);
        const QList<QUrl> inputs { file(u"data.bin"_s, big), file(u"notes.txt"_s, "some notes\n"),
                                   file(u"empty.txt"_s, QByteArray()) };
        const Outcome zipped = run(u"zip-files"_s, inputs, { { u"level"_s, u"normal"_s } });
        disconnect(watch);
        setPieceSize(64 << 20);
        EXPECT_RESULTS(zipped, 1);
        // The 8 MiB the tool reads at a time make a piece each.
        QVERIFY2(pieces.size() >= 2, qPrintable(pieces.join(u' ')));
        for (qsizetype n = 0; n < pieces.size(); ++n)
            QVERIFY(pieces[n].endsWith(u".0."_s + QString::number(n)));
        const QUrl archive = file(u"archive.zip"_s, readAll(zipped.outputs[0]));
        const Outcome unzipped = run(u"unzip-files"_s, { archive });
        EXPECT_RESULTS(unzipped, 3);
        QCOMPARE(names(unzipped.outputs), (QStringList { u"data.bin"_s, u"notes.txt"_s, u"empty.txt"_s }));
        QCOMPARE(readAll(unzipped.outputs[0]), big);
        QCOMPARE(readAll(unzipped.outputs[1]), QByteArray("some notes\n"));
        QCOMPARE(readAll(unzipped.outputs[2]), QByteArray());
    }

    // Files of one name from different folders, beside one already named like the
    // second's new name, each keep an entry of their own in the archive.
    void zipNamesStayApart()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(u"one"_s) && QDir(m_dir.path()).mkpath(u"two"_s));
        const QList<QUrl> inputs { file(u"one/a.txt"_s, "first"), file(u"two/a.txt"_s, "second"),
                                   file(u"a 2.txt"_s, "third") };
        const Outcome zipped = run(u"zip-files"_s, inputs, { { u"level"_s, u"normal"_s } });
        EXPECT_RESULTS(zipped, 1);
        const QUrl archive = file(u"names.zip"_s, readAll(zipped.outputs[0]));
        const Outcome unzipped = run(u"unzip-files"_s, { archive });
        EXPECT_RESULTS(unzipped, 3);
        QStringList contents;
        for (const QUrl &output : unzipped.outputs)
            contents.append(QString::fromUtf8(readAll(output)));
        QCOMPARE(contents, (QStringList { u"first"_s, u"second"_s, u"third"_s }));
        QCOMPARE(names(unzipped.outputs), (QStringList { u"a.txt"_s, u"a 2.txt"_s, u"a 2 2.txt"_s }));
    }

    // Names in other letters than English ones come back whole from the archive, by
    // unzip-files and by this desktop's unzip (which reads an entry's name by the
    // system it says it was made on), and unzip makes files everyone may read.
    void zipNamesInAnyScript()
    {
        const QStringList named { u"Tasses colorées été.jpg"_s, u"Καλημέρα κόσμε.txt"_s, u"日本語のファイル.txt"_s };
        QList<QUrl> inputs;
        for (const QString &name : named)
            inputs.append(file(name, name.toUtf8()));
        const Outcome zipped = run(u"zip-files"_s, inputs, { { u"level"_s, u"normal"_s } });
        EXPECT_RESULTS(zipped, 1);
        const QUrl archive = file(u"names.zip"_s, readAll(zipped.outputs[0]));
        const Outcome unzipped = run(u"unzip-files"_s, { archive });
        EXPECT_RESULTS(unzipped, 3);
        QCOMPARE(names(unzipped.outputs), named);

        const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
        if (unzip.isEmpty())
            QSKIP("unzip is not installed: the archive was not read back by it");
        QTemporaryDir into;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(into.path());
        process.start(unzip, { u"-q"_s, archive.toLocalFile() });
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QDir folder(into.path());
        QStringList found = folder.entryList(QDir::Files);
        QStringList expected = named;
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        for (const QString &name : named) {
            QFile unpacked(folder.filePath(name));
            QCOMPARE(unpacked.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            QVERIFY(unpacked.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(unpacked.readAll()), name);
        }
    }

    // What `unzip` with `arguments` writes, run in `folder`; nothing when it fails (a
    // warning, exit code 1, is no failure).
    static std::optional<QString> unzipSays(const QStringList &arguments, const QString &folder = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(QStandardPaths::findExecutable(u"unzip"_s), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Each entry is dated by its file's last change, in both its headers: the DOS date
    // and time in this machine's time zone (set in initTestCase), to the even second at
    // or after it, within the years DOS times hold; and the exact second, in UTC, in
    // the extended timestamp field where its four bytes hold it. unzip lists each
    // entry with its own date and gives it back to the file it makes.
    void zipDatesEachEntry_data()
    {
        QTest::addColumn<QList<QDateTime>>("changed");
        QTest::addColumn<QList<QDateTime>>("dos");
        QTest::addColumn<QList<bool>>("exact");
        const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        const auto local = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
        };
        // Newfoundland is 2 h 30 min behind UTC in summer, 3 h 30 min in winter.
        QTest::newRow("files of 2019 and 2020")
            << QList<QDateTime> { utc(2019, 6, 15, 10, 20, 30), utc(2020, 2, 29, 12, 0, 0) }
            << QList<QDateTime> { local(2019, 6, 15, 7, 50, 30), local(2020, 2, 29, 8, 30, 0) }
            << QList<bool> { true, true };
        QTest::newRow("an odd second and a fraction")
            << QList<QDateTime> { utc(2019, 11, 5, 8, 0, 7, 400) } << QList<QDateTime> { local(2019, 11, 5, 4, 30, 8) }
            << QList<bool> { true };
        QTest::newRow("the last second of a year")
            << QList<QDateTime> { utc(2020, 1, 1, 3, 29, 59) } << QList<QDateTime> { local(2020, 1, 1, 0, 0, 0) }
            << QList<bool> { true };
        QTest::newRow("before DOS times") << QList<QDateTime> { utc(1975, 3, 1, 0, 0, 1) }
                                          << QList<QDateTime> { local(1980, 1, 1, 0, 0, 0) } << QList<bool> { true };
        QTest::newRow("past what the extended field holds")
            << QList<QDateTime> { utc(2040, 7, 1, 12, 0, 0) } << QList<QDateTime> { local(2040, 7, 1, 9, 30, 0) }
            << QList<bool> { false };
        QTest::newRow("past DOS times") << QList<QDateTime> { utc(2100, 3, 1, 0, 0, 0) }
                                        << QList<QDateTime> { local(2099, 12, 31, 23, 59, 58) }
                                        << QList<bool> { false };
    }
    void zipDatesEachEntry()
    {
        QFETCH(QList<QDateTime>, changed);
        QFETCH(QList<QDateTime>, dos);
        QFETCH(QList<bool>, exact);
        QList<QUrl> inputs;
        for (qsizetype i = 0; i < changed.size(); ++i) {
            inputs.append(file(u"dated %1.txt"_s.arg(i), QByteArray::number(i)));
            QFile input(inputs.last().toLocalFile());
            QVERIFY(input.open(QIODevice::ReadWrite)
                    && input.setFileTime(changed[i], QFileDevice::FileModificationTime));
        }
        const Outcome zipped = run(u"zip-files"_s, inputs, { { u"level"_s, u"normal"_s } });
        EXPECT_RESULTS(zipped, 1);
        const QByteArray archive = readAll(zipped.outputs[0]);
        const QList<ZipFixture::Stamps> stamps = ZipFixture::stamps(archive);
        QCOMPARE(stamps.size(), changed.size());
        // Where unzip finds the date: the extended field when there is one.
        QList<QDateTime> shown;
        for (qsizetype i = 0; i < changed.size(); ++i) {
            const qint64 second = changed[i].toSecsSinceEpoch();
            const ZipFixture::Stamp expected { ZipFixture::dosTime(dos[i]),
                                               exact[i] ? std::optional<quint32>(quint32(second)) : std::nullopt };
            QCOMPARE(stamps[i].name, inputs[i].fileName().toUtf8());
            QCOMPARE(stamps[i].local, expected);
            QCOMPARE(stamps[i].central, expected);
            shown.append(exact[i] ? QDateTime::fromSecsSinceEpoch(second).toLocalTime() : dos[i]);
        }

        const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
        if (unzip.isEmpty())
            QSKIP("unzip is not installed: the archive's dates were not read back by it");
        const QString path = file(u"dated.zip"_s, archive).toLocalFile();
        const QString listed = unzipSays({ u"-l"_s, path }).value_or(QString());
        const QString detailed = unzipSays({ u"-Z"_s, u"-T"_s, path }).value_or(QString());
        QTemporaryDir into;
        QVERIFY(unzipSays({ u"-q"_s, path }, into.path()));
        for (qsizetype i = 0; i < changed.size(); ++i) {
            const QString name = inputs[i].fileName();
            QVERIFY2(listed.contains(shown[i].toString(u"yyyy-MM-dd HH:mm"_s) + u"   "_s + name), qPrintable(listed));
            QVERIFY2(detailed.contains(shown[i].toString(u"yyyyMMdd.HHmmss"_s) + u' ' + name), qPrintable(detailed));
            QCOMPARE(QFileInfo(QDir(into.path()).filePath(name)).lastModified().toSecsSinceEpoch(),
                     shown[i].toSecsSinceEpoch());
        }
    }

    // Archives that must not unpack, each beside a sound one: the run fails with a code
    // that says why and names the archive, and leaves no file behind, not even the
    // sound archive's entries.
    void unzipRefuses_data()
    {
        using ZipFixture::Entry;
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("code");
        const QByteArray text = QByteArray("the quick brown fox jumps over the lazy dog\n").repeated(50);
        QByteArray changed = text;
        changed[10] = 'X';
        QByteArray flipped = ZipFixture::deflated(text);
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
        const auto one = [](Entry entry) {
            return ZipFixture::archive({ std::move(entry) });
        };

        QTest::newRow("a changed byte in a stored entry")
            << one({ "a.txt", text, 0, 0x800, std::nullopt, std::nullopt, changed }) << u"corrupt"_s;
        {
            // Larger than the entries read many at a time: read on its own.
            const QByteArray large = randomBytes(90 * 1024);
            QByteArray largeChanged = large;
            largeChanged[50000] = char(largeChanged[50000] ^ 1);
            QTest::newRow("a changed byte in a large stored entry")
                << one({ "a.bin", large, 0, 0x800, std::nullopt, std::nullopt, largeChanged }) << u"corrupt"_s;
        }
        QTest::newRow("a flipped bit in a deflated entry")
            << one({ "a.txt", text, 8, 0x800, std::nullopt, std::nullopt, flipped }) << u"corrupt"_s;
        QTest::newRow("a CRC that does not match")
            << one({ "a.txt", text, 8, 0x800, ZipFixture::crc32(text) ^ 1 }) << u"corrupt"_s;
        {
            // Too little compressible to expand in one go: the browser's inflater
            // expands it, in a worker.
            const QByteArray noise = randomBytes(5 * 1024 * 1024);
            QByteArray damaged = ZipFixture::deflated(noise);
            damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
            QTest::newRow("a flipped bit in a large deflated entry")
                << one({ "noise.bin", noise, 8, 0x800, std::nullopt, std::nullopt, damaged }) << u"corrupt"_s;
        }
        {
            // Too large to expand whole: it expands on the page, a piece at a time.
            const QByteArray zeros(33 * 1024 * 1024, '\0');
            QTest::newRow("a CRC that does not match, in an entry too large to hold whole")
                << one({ "zeros.bin", zeros, 8, 0x800, ZipFixture::crc32(zeros) ^ 1 }) << u"corrupt"_s;
        }
        QTest::newRow("a deflated entry shorter than it says")
            << one({ "a.txt", text, 8, 0x800, std::nullopt, quint64(text.size() + 5) }) << u"corrupt"_s;
        QTest::newRow("a deflated entry longer than it says")
            << one({ "a.txt", text, 8, 0x800, std::nullopt, quint64(text.size() - 1) }) << u"corrupt"_s;
        QTest::newRow("deflated data that is no deflate stream")
            << one({ "a.txt", text, 8, 0x800, std::nullopt, std::nullopt, QByteArray("\xff\xfe not deflate data") })
            << u"corrupt"_s;
        QTest::newRow("a deflate stream cut short")
            << one({ "a.txt", text, 8, 0x800, std::nullopt, std::nullopt, ZipFixture::deflated(text).chopped(8) })
            << u"corrupt"_s;
        {
            // Declares 10 bytes and inflates to 200 MB.
            const QByteArray zeros(200 * 1024 * 1024, '\0');
            QTest::newRow("an entry far longer than it says")
                << one({ "big.bin", {}, 8, 0x800, 0u, 10u, ZipFixture::deflated(zeros) }) << u"corrupt"_s;
        }
        {
            // A bomb: many entries that all expand the same compressed bytes.
            const QByteArray zeros(4 * 1024 * 1024, '\0');
            const quint32 crc = ZipFixture::crc32(zeros);
            QList<Entry> entries { { "0.bin", zeros, 8 } };
            for (int i = 1; i <= 300; ++i)
                entries.append(
                    { QByteArray::number(i) + ".bin", {}, 8, 0x800, crc, quint64(zeros.size()), std::nullopt, 0 });
            QTest::newRow("entries sharing their bytes") << ZipFixture::archive(entries) << u"corrupt"_s;
        }
        {
            // Small entries, read with their local headers and expanded together.
            QList<Entry> entries { { "0.txt", text, 8 } };
            for (int i = 1; i <= 300; ++i)
                entries.append({ QByteArray::number(i) + ".txt",
                                 {},
                                 8,
                                 0x800,
                                 ZipFixture::crc32(text),
                                 quint64(text.size()),
                                 std::nullopt,
                                 0 });
            QTest::newRow("small entries sharing their bytes") << ZipFixture::archive(entries) << u"corrupt"_s;
            QByteArray damaged = ZipFixture::archive({ { "a.txt", text, 8 }, { "b.txt", text, 8 }, { "c/", {} } });
            const qsizetype second = 30 + 5 + ZipFixture::deflated(text).size();
            QCOMPARE(damaged.mid(second, 4), QByteArray("PK\x03\x04"));
            damaged[second + 2] = 'x';
            QTest::newRow("a small entry's local header damaged") << damaged << u"corrupt"_s;
            QByteArray folder = ZipFixture::archive({ { "a.txt", text, 8 }, { "c/", {} } });
            const qsizetype third = 30 + 5 + ZipFixture::deflated(text).size();
            QCOMPARE(folder.mid(third, 4), QByteArray("PK\x03\x04"));
            folder[third + 2] = 'x';
            QTest::newRow("a folder's local header damaged") << folder << u"corrupt"_s;
        }
        {
            // Entries too large to expand together, whose local headers are read with
            // their data in a worker.
            const QByteArray noise = randomBytes(100 * 1024);
            const QByteArray sound = ZipFixture::archive({ { "a.bin", noise, 8 }, { "b.bin", noise, 8 } });
            const qsizetype second = 30 + 5 + ZipFixture::deflated(noise).size();
            QCOMPARE(sound.mid(second, 4), QByteArray("PK\x03\x04"));
            QByteArray damaged = sound;
            damaged[second + 2] = 'x';
            QTest::newRow("a large entry's local header damaged") << damaged << u"corrupt"_s;
            // A name that runs the data past the next entry's header.
            QByteArray overrunning = sound;
            overrunning[30 + 26] = char(0xff);
            overrunning[30 + 27] = char(0xff);
            QTest::newRow("a large entry's local header reaching past its data") << overrunning << u"corrupt"_s;
        }
        {
            // Stored entries, which the app copies from the archive, reading their
            // local headers itself.
            const QByteArray noise = randomBytes(100 * 1024);
            const QByteArray sound = ZipFixture::archive({ { "a.bin", noise }, { "b.txt", text } });
            const qsizetype second = 30 + 5 + noise.size();
            QCOMPARE(sound.mid(second, 4), QByteArray("PK\x03\x04"));
            QByteArray damaged = sound;
            damaged[second + 2] = 'x';
            QTest::newRow("a stored entry's local header damaged") << damaged << u"corrupt"_s;
            QByteArray overrunning = sound;
            overrunning[26] = char(0xff);
            QTest::newRow("a large stored entry's local header reaching past its data") << overrunning << u"corrupt"_s;
        }
        QTest::newRow("more than a disk should take")
            << ZipFixture::archive({ { "huge.bin", "x", 0, 0x800, std::nullopt, 17ull << 30, QByteArray("x") } }, true)
            << u"unpackTooBig"_s;
        QTest::newRow("a password-protected entry") << one({ "a.txt", text, 8, 0x801 }) << u"encryptedEntry"_s;
        QTest::newRow("bzip2") << one({ "a.txt", text, 12, 0x800, std::nullopt, std::nullopt, text })
                               << u"unsupportedMethod"_s;
        QTest::newRow("LZMA") << one({ "a.txt", text, 14, 0x800, std::nullopt, std::nullopt, text })
                              << u"unsupportedMethod"_s;
        QTest::newRow("Deflate64") << one({ "a.txt", text, 9, 0x800, std::nullopt, std::nullopt, text })
                                   << u"unsupportedMethod"_s;
        QTest::newRow("nothing in it") << ZipFixture::archive({}) << u"emptyArchive"_s;
        QTest::newRow("only a folder") << one({ "folder/", {} }) << u"emptyArchive"_s;
        QTest::newRow("not an archive") << QByteArray("just some text, no archive") << u"corrupt"_s;
        QTest::newRow("cut short") << one({ "a.txt", text, 8 }).chopped(30) << u"corrupt"_s;
        {
            // Archives whose directory lies where its offset and the bytes before the
            // archive put it, and that are damaged all the same.
            const QList<Entry> two { { "a.txt", text, 8 }, { "b.txt", text, 0 } };
            const QByteArray jmod("JM\x01\x00", 4);
            QTest::newRow("bytes missing before the first entry") << ZipFixture::archive(two).mid(4) << u"corrupt"_s;
            QByteArray damaged = jmod + ZipFixture::archive(two);
            damaged[jmod.size() + 2] = 'x';
            QTest::newRow("a prefix, and a local header damaged") << damaged << u"corrupt"_s;
            QByteArray moved = jmod + ZipFixture::archive(two);
            const qsizetype end = moved.lastIndexOf(QByteArray("PK\x05\x06", 4));
            moved[end + 16] = char(moved[end + 16] + 1);
            QTest::newRow("a prefix, and a directory said to start a byte later") << moved << u"corrupt"_s;
            QByteArray lost = jmod + ZipFixture::archive(two, true);
            const qsizetype record = lost.lastIndexOf(QByteArray("PK\x06\x06", 4));
            lost[record + 2] = 'x';
            QTest::newRow("a prefix, and no zip64 record") << lost << u"corrupt"_s;
        }
        {
            // A stored entry whose compressed size is in a zip64 field that says it
            // holds 8 bytes, in an extra block of its 4-byte head alone, at the very
            // end of the directory.
            const auto le = [](quint64 value, int size) {
                QByteArray bytes;
                for (int i = 0; i < size; ++i)
                    bytes.append(char((value >> (8 * i)) & 0xff));
                return bytes;
            };
            const quint32 crc = ZipFixture::crc32("x");
            const QByteArray local = le(0x04034b50, 4) + le(20, 2) + le(0x800, 2) + le(0, 2) + le(0, 4) + le(crc, 4)
                + le(1, 4) + le(1, 4) + le(1, 2) + le(0, 2) + "a" + "x";
            const QByteArray central = le(0x02014b50, 4) + le(45, 2) + le(45, 2) + le(0x800, 2) + le(0, 2) + le(0, 4)
                + le(crc, 4) + le(0xffffffff, 4) + le(1, 4) + le(1, 2) + le(4, 2) + le(0, 2) + le(0, 2) + le(0, 2)
                + le(0, 4) + le(0, 4) + "a" + le(1, 2) + le(8, 2);
            const QByteArray end = le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(1, 2) + le(1, 2)
                + le(quint32(central.size()), 4) + le(quint32(local.size()), 4) + le(0, 2);
            QTest::newRow("a zip64 field past the end of the directory") << local + central + end << u"corrupt"_s;
        }
    }
    void unzipRefuses()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, code);
        const QUrl sound
            = file(u"sound.zip"_s, ZipFixture::archive({ { "kept.txt", QByteArray("kept").repeated(1000), 8 } }));
        const Outcome outcome = run(u"unzip-files"_s, { sound, file(u"bad archive.zip"_s, archive) });
        QVERIFY2(outcome.apiError, qPrintable(names(outcome.outputs).join(u", "_s)));
        QCOMPARE(outcome.apiError->code(), code);
        QCOMPARE(outcome.apiError->message(), u"bad archive.zip: message for "_s + code);
        QVERIFY(!QFileInfo::exists(m_runFolders.last()));
    }

    // What a run unpacks is bounded for the run as a whole, and by the room the disk
    // has, before anything is written: the last archive, which goes past either, is
    // named, and not even the first archive's entries are left.
    void unzipBoundsTheWholeRun_data()
    {
        QTest::addColumn<QList<QByteArray>>("archives");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("code");
        const QByteArray sound = ZipFixture::archive({ { "kept.txt", QByteArray("kept").repeated(1000), 8 } });
        const auto declaring = [](quint64 size) {
            return ZipFixture::archive({ { "huge.bin", "x", 0, 0x800, std::nullopt, size, QByteArray("x") } }, true);
        };
        QTest::newRow("archives within the bound each, past it together")
            << QList<QByteArray> { sound, declaring(9ull << 30), declaring(9ull << 30) } << (qint64(1) << 50)
            << u"unpackTooBig"_s;
        const QByteArray large
            = ZipFixture::archive({ { "a.bin", randomBytes(600 * 1024), 8 }, { "b.bin", randomBytes(600 * 1024), 8 } });
        QTest::newRow("more than the disk has room for")
            << QList<QByteArray> { sound, large } << qint64(1 << 20) << u"writeFailed"_s;
    }
    void unzipBoundsTheWholeRun()
    {
        QFETCH(QList<QByteArray>, archives);
        QFETCH(qint64, room);
        QFETCH(QString, code);
        QList<QUrl> inputs;
        for (qsizetype i = 0; i < archives.size(); ++i)
            inputs.append(file(u"archive %1.zip"_s.arg(i + 1), archives[i]));
        m_engine->setRoom([room](const QString &) { return room; });
        const Outcome outcome = run(u"unzip-files"_s, inputs);
        m_engine->setRoom({});
        QVERIFY2(outcome.apiError, qPrintable(names(outcome.outputs).join(u", "_s)));
        QCOMPARE(outcome.apiError->code(), code);
        QCOMPARE(outcome.apiError->message(), u"archive %1.zip: message for "_s.arg(archives.size()) + code);
        QVERIFY(!QFileInfo::exists(m_runFolders.last()));
    }

    // Every entry comes out, under a name of its own that the folder takes, from a
    // plain directory and from a zip64 one.
    void unzipKeepsEveryEntry_data()
    {
        QTest::addColumn<bool>("zip64");
        QTest::newRow("plain") << false;
        QTest::newRow("zip64") << true;
    }
    void unzipKeepsEveryEntry()
    {
        QFETCH(bool, zip64);
        const QByteArray longName = QByteArray(300, 'n') + ".txt";
        const QByteArray big = randomBytes(3 * 1024 * 1024 + 7);
        // Expanded on the page a piece at a time while the entries around it expand
        // in the workers.
        QByteArray huge(33 * 1024 * 1024, 'z');
        huge.replace(0, 4, "huge");
        // Entries whose local headers are found in every way: with a data descriptor
        // after the data, far from the next entry, one after another with nothing
        // small between them.
        const QByteArray described = randomBytes(100 * 1024);
        const QByteArray apart = randomBytes(200 * 1024);
        const QByteArray stored = randomBytes(90 * 1024);
        QByteArray descriptor;
        ZipFixture::put32(descriptor, 0x08074b50);
        ZipFixture::put32(descriptor, ZipFixture::crc32(described));
        ZipFixture::put32(descriptor, ZipFixture::deflated(described).size());
        ZipFixture::put32(descriptor, described.size());
        QList<ZipFixture::Entry> entries { { "a.txt", "one", 0 },       { "a.txt", "two", 8 },   { "dir/", {} },
                                           { "dir/a.txt", "three", 8 }, { longName, "four", 8 }, { "empty", {}, 0 },
                                           { "huge.bin", huge, 8 },     { "big.bin", big, 8 } };
        entries.append({ "described.bin", described, 8 });
        entries.last().flags |= 0x08;
        entries.last().trailing = descriptor;
        entries.append({ "apart.bin", apart, 8 });
        entries.last().trailing = randomBytes(300 * 1024);
        for (const char *name : { "stored 1.bin", "stored 2.bin", "stored 3.bin" })
            entries.append({ name, stored, 0 });
        const QByteArray archive = ZipFixture::archive(entries, zip64);
        const Outcome outcome = run(u"unzip-files"_s, { file(u"entries.zip"_s, archive) });
        EXPECT_RESULTS(outcome, 12);
        QCOMPARE(names(outcome.outputs),
                 (QStringList { u"a.txt"_s, u"a 2.txt"_s, u"dir-a.txt"_s, QString(243, u'n') + u".txt"_s, u"empty"_s,
                                u"huge.bin"_s, u"big.bin"_s, u"described.bin"_s, u"apart.bin"_s, u"stored 1.bin"_s,
                                u"stored 2.bin"_s, u"stored 3.bin"_s }));
        QStringList contents;
        for (qsizetype i = 0; i < 5; ++i)
            contents.append(QString::fromUtf8(readAll(outcome.outputs[i])));
        QCOMPARE(contents, (QStringList { u"one"_s, u"two"_s, u"three"_s, u"four"_s, QString() }));
        QCOMPARE(readAll(outcome.outputs[5]), huge);
        QCOMPARE(readAll(outcome.outputs[6]), big);
        QCOMPARE(readAll(outcome.outputs[7]), described);
        QCOMPARE(readAll(outcome.outputs[8]), apart);
        for (qsizetype i = 9; i < 12; ++i)
            QCOMPARE(readAll(outcome.outputs[i]), stored);
    }

    // An archive after bytes of another kind (a .jmod's header, a self-extracting
    // program), whose offsets count from its own start, unpacks whole, as unzip unpacks
    // it, entry for entry and byte for byte: entries read in every way, from a plain
    // directory and from a zip64 one.
    void unzipAfterAPrefix_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("zip64");
        const QByteArray jmod("JM\x01\x00", 4);
        QByteArray stub = randomBytes(150 * 1024);
        stub.replace(0, 4,
                     "\x7f"
                     "ELF");
        for (const bool zip64 : { false, true }) {
            const char *kind = zip64 ? "zip64" : "plain";
            QTest::addRow("a jmod's header, %s", kind) << jmod << zip64;
            QTest::addRow("a self-extractor's program, %s", kind) << stub << zip64;
        }
    }
    void unzipAfterAPrefix()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(bool, zip64);
        const QByteArray text = QByteArray("module-info and classes\n").repeated(40);
        const QByteArray described = randomBytes(100 * 1024);
        QByteArray descriptor;
        ZipFixture::put32(descriptor, 0x08074b50);
        ZipFixture::put32(descriptor, ZipFixture::crc32(described));
        ZipFixture::put32(descriptor, ZipFixture::deflated(described).size());
        ZipFixture::put32(descriptor, described.size());
        // Small entries expanded together, entries whose local headers the workers read
        // with their data, one whose header the page reads apart from its data, and a
        // stored one copied on the page.
        QList<ZipFixture::Entry> entries { { "classes/", {} },
                                           { "classes/module-info.class", text, 8 },
                                           { "classes/a.class", text + "a", 8 },
                                           { "lib/stored.so", randomBytes(90 * 1024), 0 },
                                           { "lib/noise.so", randomBytes(120 * 1024), 8 },
                                           { "lib/apart.so", randomBytes(200 * 1024), 8 },
                                           { "legal/big.txt", text.repeated(4000), 8 } };
        entries[5].trailing = randomBytes(300 * 1024);
        entries.append({ "conf/described.bin", described, 8 });
        entries.last().flags |= 0x08;
        entries.last().trailing = descriptor;
        const QByteArray archive = prefix + ZipFixture::archive(entries, zip64);
        const QString path = file(u"prefixed.jmod"_s, archive).toLocalFile();

        const Outcome outcome = run(u"unzip-files"_s, { QUrl::fromLocalFile(path) });
        EXPECT_RESULTS(outcome, entries.size() - 1);
        for (qsizetype i = 1; i < entries.size(); ++i) {
            QCOMPARE(outcome.outputs[i - 1].fileName(), QString::fromUtf8(entries[i].name).replace(u'/', u'-'));
            QCOMPARE(readAll(outcome.outputs[i - 1]), entries[i].data);
        }

        if (QStandardPaths::findExecutable(u"unzip"_s).isEmpty())
            QSKIP("unzip is not installed: the archive was not unpacked by it");
        QTemporaryDir into;
        QVERIFY(unzipSays({ u"-q"_s, path }, into.path()));
        for (qsizetype i = 1; i < entries.size(); ++i)
            QCOMPARE(readAll(outcome.outputs[i - 1]),
                     readAll(QUrl::fromLocalFile(QDir(into.path()).filePath(QString::fromUtf8(entries[i].name)))));
    }

    // An entry that cannot be saved (as on a full disk) fails the run with a sentence
    // that says so, and the entries saved before it go too, whether the entries go
    // over the loopback or as downloads.
    void unzipThatCannotSave_data()
    {
        QTest::addColumn<bool>("loopback");
        QTest::newRow("over the loopback") << true;
        QTest::newRow("as downloads") << false;
    }
    void unzipThatCannotSave()
    {
        QFETCH(bool, loopback);
        // The second entry is larger than this process may write a file.
        const QByteArray archive = ZipFixture::archive(
            { { "first.txt", "first", 8 }, { "second.bin", randomBytes(2 << 20), 8 }, { "third.txt", "third", 8 } });
        const QUrl input = file(u"save.zip"_s, archive);
        m_engine->setLoopbackOutputs(loopback);
        std::optional<Outcome> outcome;
        {
            const FileSizeLimit limit(1 << 20);
            QVERIFY(limit.isSet());
            outcome = run(u"unzip-files"_s, { input });
        }
        m_engine->setLoopbackOutputs(true);
        QVERIFY(outcome->apiError);
        QCOMPARE(outcome->apiError->code(), u"writeFailed"_s);
        QVERIFY(!QFileInfo::exists(m_runFolders.last()));
    }

    // A run cancelled while its entries still expand in the workers, and the next run
    // on the same page right after it: what the cancelled run's workers finish late
    // is dropped, and leaves the next run's sockets alone.
    void unzipRightAfterACancelledRun()
    {
        QList<ZipFixture::Entry> slow;
        for (int i = 0; i < 8; ++i)
            slow.append({ "slow-" + QByteArray::number(i), randomBytes(12 << 20), 8 });
        const QUrl first = file(u"slow.zip"_s, ZipFixture::archive(slow));
        QList<ZipFixture::Entry> quick;
        QList<QByteArray> contents;
        for (int i = 0; i < 40; ++i) {
            contents.append(randomBytes(400 * 1000));
            quick.append({ "quick-" + QByteArray::number(i), contents.last(), 8 });
        }
        const QUrl second = file(u"quick.zip"_s, ZipFixture::archive(quick));
        for (int round = 0; round < 3; ++round) {
            // Some entries are out, and the workers are busy with the next ones.
            QVERIFY(cancelledPartWay(u"unzip-files"_s, first, {}));
            const Outcome outcome = run(u"unzip-files"_s, { second });
            EXPECT_RESULTS(outcome, int(contents.size()));
            for (qsizetype i = 0; i < contents.size(); ++i)
                QVERIFY(readAll(outcome.outputs[i]) == contents[i]);
        }
    }

    // Parts of several megabytes each, more of them than the arrays a worker gathers
    // them in hold: each part comes out whole, the one written across the end of an
    // array too.
    void splitIntoLargeParts()
    {
        const Outcome outcome
            = run(u"split-pdf"_s, { pdf(u"heavy.pdf"_s, 9, {}, 2400) }, { { u"splitMode"_s, u"each"_s } });
        EXPECT_RESULTS(outcome, 9);
        for (int page = 1; page <= 9; ++page) {
            const QString part = outcome.outputs[page - 1].toLocalFile();
            // Three of them fill more than an array of 16 MB.
            QVERIFY(QFileInfo(part).size() > 11 << 19);
            int status = -1;
            EngineFixtures::qpdfOutput({ u"--check"_s, part }, &status);
            QCOMPARE(status, 0);
            QCOMPARE(pageTexts(part), QStringList { u"heavy page %1"_s.arg(page) });
        }
    }

    // A split cancelled while the workers still split and send its parts, and the next
    // split on the same page right after it: what the cancelled run's workers send late
    // is dropped, and each part of the next run is its own page.
    void splitRightAfterACancelledRun()
    {
        // The parts take the workers a while to send.
        const QUrl large = pdf(u"large.pdf"_s, 200, {}, 512);
        const QUrl small = pdf(u"small.pdf"_s, 9);
        const Values each { { u"splitMode"_s, u"each"_s } };
        for (int round = 0; round < 2; ++round) {
            // Some parts are out, and the workers are busy with the next ones.
            QVERIFY(cancelledPartWay(u"split-pdf"_s, large, each));
            const Outcome outcome = run(u"split-pdf"_s, { small }, each);
            EXPECT_RESULTS(outcome, 9);
            for (int page = 1; page <= 9; ++page)
                QCOMPARE(pageTexts(outcome.outputs[page - 1].toLocalFile()),
                         QStringList { u"small page %1"_s.arg(page) });
        }
    }

    // Another program floods the sink with connections while an archive unpacks: the
    // run completes all the same, and the app's descriptors stay few.
    void unzipBesideAFlood()
    {
        // The sink's port, from a job registered for the purpose.
        m_engine->io()->registerJob(u"flood-probe"_s, {}, m_dir.path());
        const auto access = m_engine->io()->sinkAccess(u"flood-probe"_s);
        m_engine->io()->unregisterJob(u"flood-probe"_s);
        QVERIFY(access);
        const auto port = quint16(QUrl(access->address).port());
        QList<ZipFixture::Entry> entries;
        QList<QByteArray> contents;
        for (int i = 0; i < 90; ++i) {
            contents.append(randomBytes(i % 3 == 0 ? 200 * 1024 : 2000));
            entries.append({ "entry-" + QByteArray::number(i), contents.last(), 8 });
        }
        const QUrl input = file(u"flooded.zip"_s, ZipFixture::archive(entries));
        const int before = openDescriptors();
        const pid_t flooder = ::fork();
        if (flooder == 0)
            floodPort(port);
        QVERIFY(flooder > 0);
        // The flood ends with the test, however the test ends.
        const auto stopFlood = qScopeGuard([flooder] {
            ::kill(flooder, SIGKILL);
            ::waitpid(flooder, nullptr, 0);
        });
        QTest::qWait(1000);
        int most = openDescriptors();
        QTimer sample;
        connect(&sample, &QTimer::timeout, this, [&most] { most = std::max(most, openDescriptors()); });
        sample.start(20);
        const Outcome outcome = run(u"unzip-files"_s, { input });
        sample.stop();
        EXPECT_RESULTS(outcome, int(contents.size()));
        for (qsizetype i = 0; i < contents.size(); ++i)
            QVERIFY(readAll(outcome.outputs[i]) == contents[i]);
        QVERIFY2(most - before <= 200, qPrintable(u"%1 descriptors at most, %2 before"_s.arg(most).arg(before)));
    }

    // Outputs the page or its workers hold as bytes go to the app over the loopback,
    // not as downloads: an archive's entries, a split's parts, a document pdf-lib
    // wrote. With the loopback closed they come as downloads, the same all the same.
    void outputsOverTheLoopback_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("loopback");
        for (const bool loopback : { true, false }) {
            const char *how = loopback ? "over the loopback" : "as downloads";
            QTest::addRow("unzip, %s", how) << u"unzip-files"_s << Values {} << loopback;
            QTest::addRow("split, %s", how) << u"split-pdf"_s << Values { { u"splitMode"_s, u"each"_s } } << loopback;
            QTest::addRow("watermark, %s", how)
                << u"watermark-pdf"_s << Values { { u"text"_s, u"MARK"_s } } << loopback;
        }
    }
    void outputsOverTheLoopback()
    {
        QFETCH(QString, slug);
        QFETCH(Values, values);
        QFETCH(bool, loopback);
        const QByteArray big = randomBytes(1 << 20);
        const QUrl input = slug == u"unzip-files"_s
            ? file(u"loopback.zip"_s,
                   ZipFixture::archive(
                       { { "a.txt", QByteArray(5000, 'a'), 8 }, { "big.bin", big, 8 }, { "c.txt", "see", 8 } }))
            : pdf(u"loopback.pdf"_s, 3);
        int downloads = 0;
        const auto count = connect(m_engine->profile(), &QWebEngineProfile::downloadRequested, this,
                                   [&downloads](QWebEngineDownloadRequest *) { ++downloads; });
        m_engine->setLoopbackOutputs(loopback);
        const Outcome outcome = run(slug, { input }, values);
        m_engine->setLoopbackOutputs(true);
        disconnect(count);
        if (slug == u"unzip-files"_s) {
            EXPECT_RESULTS(outcome, 3);
            QCOMPARE(readAll(outcome.outputs[0]), QByteArray(5000, 'a'));
            QCOMPARE(readAll(outcome.outputs[1]), big);
            QCOMPARE(readAll(outcome.outputs[2]), QByteArray("see"));
        } else if (slug == u"split-pdf"_s) {
            EXPECT_RESULTS(outcome, 3);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(pageTexts(outcome.outputs[i].toLocalFile()), QStringList { u"loopback page %1"_s.arg(i + 1) });
        } else {
            EXPECT_RESULTS(outcome, 1);
            const QStringList texts = pageTexts(outcome.outputs[0].toLocalFile());
            QCOMPARE(texts.size(), 3);
            for (const QString &text : texts)
                QVERIFY2(text.contains(u"MARK"_s), qPrintable(text));
        }
        if (loopback)
            QCOMPARE(downloads, 0);
        else
            QVERIFY(downloads > 0);
    }

    void checksums_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QCryptographicHash::Algorithm>("hash");
        QTest::newRow("sha256") << u"sha256"_s << QCryptographicHash::Sha256;
        QTest::newRow("sha512") << u"sha512"_s << QCryptographicHash::Sha512;
        QTest::newRow("sha1") << u"sha1"_s << QCryptographicHash::Sha1;
    }
    void checksums()
    {
        QFETCH(QString, algorithm);
        QFETCH(QCryptographicHash::Algorithm, hash);
        const QByteArray big = randomBytes(16 * 1024 * 1024);
        const QList<QUrl> inputs { file(u"big.dat"_s, big), file(u"small.txt"_s, "abc"), file(u"none"_s, {}) };
        const Outcome outcome = run(u"checksum"_s, inputs, { { u"algorithm"_s, algorithm } });
        EXPECT_RESULTS(outcome, 1);
        QCOMPARE(outcome.outputs[0].fileName(), u"checksums.txt"_s);
        const QByteArray expected = QCryptographicHash::hash(big, hash).toHex() + "  big.dat\n"
            + QCryptographicHash::hash("abc", hash).toHex() + "  small.txt\n"
            + QCryptographicHash::hash(QByteArray(), hash).toHex() + "  none\n";
        QCOMPARE(readAll(outcome.outputs[0]), expected);
    }

    void aDamagedPdfIsCorrupt()
    {
        const Outcome outcome = run(u"merge-pdf"_s, { file(u"bad.pdf"_s, "not a pdf at all"), pdf(u"fine.pdf"_s, 1) });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"corrupt"_s);
    }

    // A damaged or locked input beside a sound one: the run names it and says what
    // is wrong, and never fails as a fault of ours (which would send the files on).
    void aBrokenPdfIsNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        QTest::newRow("a header and nothing more") << QByteArray("%PDF-1.7\n") << u"corrupt"_s;
        QTest::newRow("a page tree that loops")
            << EngineFixtures::pdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>" })
            << u"corrupt"_s;
        QTest::newRow("no catalogue") << EngineFixtures::pdf({ "<< /Type /Nothing >>" }) << u"corrupt"_s;
        QTest::newRow("not a PDF") << QByteArray("not a pdf at all") << u"corrupt"_s;
        // A file that opens, and whose damage qpdf finds only when it copies the
        // pages, in a message that names no file.
        QTest::newRow("16 bytes flipped in an object stream") << damagedObjectStream() << u"corrupt"_s;
    }
    void aBrokenPdfIsNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        m_reports.clear();
        const Outcome outcome = run(u"merge-pdf"_s, { pdf(u"fine.pdf"_s, 1), file(u"broken one.pdf"_s, content) });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), code);
        QCOMPARE(outcome.apiError->message(), u"broken one.pdf: message for "_s + code);
        for (const EngineFailureReport &report : std::as_const(m_reports))
            QVERIFY(!report.message.contains(u"broken one"_s));
    }

    // A file locked with a password says so, for each tool that reads PDFs, with a code
    // of its own: these tools take no password, and the user is pointed to the tool
    // that unlocks it. One that opens without asking (an empty password, with its
    // owner's limits on what may be done with it) is refused alike: the lock and its
    // limits would be lost from what they write.
    void aLockedPdfAsksForItsPassword_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("password");
        for (const char *slug :
             { "merge-pdf", "watermark-pdf", "protect-pdf", "split-pdf", "rotate-pdf", "organize-pdf" }) {
            QTest::addRow("%s", slug) << QString::fromLatin1(slug) << u"u"_s;
            QTest::addRow("%s, empty password", slug) << QString::fromLatin1(slug) << QString();
        }
        QTest::newRow("merge-pdf, empty password, first") << u"merge-pdf"_s << QString();
    }
    void aLockedPdfAsksForItsPassword()
    {
        QFETCH(QString, slug);
        QFETCH(QString, password);
        const QUrl plain = pdf(u"open.pdf"_s, 1);
        const QString locked
            = lockedCopy(plain, u"locked with a password.pdf"_s, { password, u"o"_s, u"256"_s, u"--print=none"_s });
        QVERIFY(!locked.isEmpty());
        // Organizing reads one file.
        QList<QUrl> inputs { QUrl::fromLocalFile(locked) };
        if (slug != u"organize-pdf"_s)
            inputs.prepend(plain);
        if (QByteArray(QTest::currentDataTag()).endsWith("first"))
            std::reverse(inputs.begin(), inputs.end());
        const Outcome outcome = run(slug, inputs,
                                    { { u"text"_s, u"mark"_s },
                                      { u"password"_s, u"new"_s },
                                      { u"splitMode"_s, u"each"_s },
                                      { u"order"_s, u"1"_s } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"locked"_s);
        QCOMPARE(outcome.apiError->message(), u"locked with a password.pdf: message for locked"_s);
    }

    // A JPEG cut short is no photo to place: it fails as damaged, by name.
    void jpgToPdfRefusesATruncatedJpeg_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("placed as it is") << false;
        QTest::newRow("marked to be turned") << true;
    }
    void jpgToPdfRefusesATruncatedJpeg()
    {
        QFETCH(bool, marked);
        QByteArray bytes = readAll(image(u"whole.jpg"_s, "JPEG", QSize(400, 300)));
        if (marked)
            bytes.insert(2,
                         QByteArray::fromHex("ffe10022457869660000"
                                             "4d4d002a000000080001011200030000000100060000"
                                             "00000000"));
        const QUrl cut = file(u"cut short.jpg"_s, bytes.left(bytes.size() * 2 / 3));
        const Outcome outcome = run(u"jpg-to-pdf"_s, { image(u"fine.jpg"_s, "JPEG"), cut });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"corrupt"_s);
        QCOMPARE(outcome.apiError->message(), u"cut short.jpg: message for corrupt"_s);
    }

    // An animation would lose all but its first frame: the image tools refuse it, and
    // a still GIF or WebP still goes through.
    void animatedImagesAreRefused_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        // 1×1 pictures, a black one and a white one.
        const QByteArray frame = QByteArray::fromHex("21f90400"
                                                     "0a000000"
                                                     "2c000000000100010000"
                                                     "0202440100");
        const QByteArray still = QByteArray("GIF89a") + QByteArray::fromHex("01000100800000000000ffffff")
            + QByteArray::fromHex("2c000000000100010000"
                                  "0202440100")
            + "\x3b";
        const QByteArray animated = QByteArray("GIF89a") + QByteArray::fromHex("01000100800000000000ffffff")
            + QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000") + frame + frame
            + "\x3b";
        QByteArray webp = QByteArray("RIFF") + QByteArray::fromHex("24000000") + "WEBP" + "VP8X"
            + QByteArray::fromHex("0a000000"
                                  "02000000"
                                  "000000"
                                  "000000")
            + "ANIM"
            + QByteArray::fromHex("06000000"
                                  "ffffffff"
                                  "0000");
        for (const QString &slug : { u"convert-image"_s, u"jpg-to-pdf"_s }) {
            QTest::addRow("%s, an animated GIF", qPrintable(slug))
                << slug << u"moving.gif"_s << animated << u"animated"_s;
            QTest::addRow("%s, an animated WebP", qPrintable(slug))
                << slug << u"moving.webp"_s << webp << u"animated"_s;
            QTest::addRow("%s, a still GIF", qPrintable(slug)) << slug << u"still.gif"_s << still << QString();
        }
    }
    void animatedImagesAreRefused()
    {
        QFETCH(QString, slug);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        const Outcome outcome = run(slug, { file(name, content) }, { { u"to"_s, u"png"_s } });
        if (code.isEmpty()) {
            EXPECT_RESULTS(outcome, 1);
            return;
        }
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), code);
        QCOMPARE(outcome.apiError->message(), name + u": message for "_s + code);
    }

    // How far apart two pictures are, as ImageMagick measures it (0 to 1); -1 when it
    // cannot compare them.
    static double rmse(const QString &a, const QString &b)
    {
        const QString said = programOutput(u"compare"_s, { u"-metric"_s, u"RMSE"_s, a, b, u"null:"_s });
        const QRegularExpressionMatch match = QRegularExpression(u"\\(([0-9.e-]+)\\)"_s).match(said);
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }

    static bool runs(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // A smooth picture of several colours, and a see-through one whose opacity falls
    // from left to right.
    QString smoothPicture(const QString &name, bool seeThrough)
    {
        QImage img(96, 64, seeThrough ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgba(200 - x, 60 + y * 2, 40 + x + y, seeThrough ? 255 - x * 2 : 255));
        const QString path = m_dir.filePath(name);
        if (!img.save(path, "PNG"))
            qFatal("cannot write a test image");
        return path;
    }

    // A damaged picture fails as damaged at once, by name, beside a sound one: the
    // PDF writer's reader never finished a PNG cut short, and a JPEG whose header
    // claims a size its data does not fill was placed as a flat grey page.
    void aDamagedPictureFailsAtOnce_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("damage");
        for (const char *slug : { "jpg-to-pdf", "png-to-pdf" })
            QTest::addRow("%s, a PNG cut in half", slug) << QString::fromLatin1(slug) << u"half png"_s;
        QTest::newRow("jpg-to-pdf, a JPEG claiming 65000×65000") << u"jpg-to-pdf"_s << u"huge jpeg"_s;
    }
    void aDamagedPictureFailsAtOnce()
    {
        QFETCH(QString, slug);
        QFETCH(QString, damage);
        QByteArray bytes;
        QString name;
        if (damage == u"half png"_s) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(photo(QSize(300, 200)).save(&buffer, "PNG"));
            bytes.truncate(bytes.size() / 2);
            name = u"cut in half.png"_s;
        } else {
            bytes = readAll(image(u"small.jpg"_s, "JPEG", QSize(64, 48)));
            const qsizetype frame = bytes.indexOf("\xff\xc0");
            QVERIFY(frame > 0);
            // The frame's height and width, each two bytes.
            bytes.replace(frame + 5, 4, QByteArray::fromHex("fde8fde8"));
            name = u"claims too much.jpg"_s;
        }
        const Outcome outcome = run(slug, { image(u"fine.png"_s, "PNG"), file(name, bytes) });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"corrupt"_s);
        QCOMPARE(outcome.apiError->message(), name + u": message for corrupt"_s);
    }

    // The chunks of a sound PNG, in order.
    static QList<PngPart> pngParts(const QByteArray &png)
    {
        QList<PngPart> parts;
        for (qsizetype at = 8; at + 12 <= png.size();) {
            const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
            parts.append({ png.mid(at + 4, 4), png.mid(at + 8, length) });
            at += 12 + length;
        }
        return parts;
    }

    // A PNG of `parts`, each chunk with its right checksum.
    static QByteArray pngOf(const QList<PngPart> &parts)
    {
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        for (const PngPart &part : parts)
            png += EngineFixtures::pngChunk(part.type, part.data);
        return png;
    }

    // Where in `png` the checksum of its first chunk of `type` lies, or its data's
    // middle byte.
    static qsizetype pngChunkAt(const QByteArray &png, const QByteArray &type, bool checksum)
    {
        qsizetype at = 8;
        for (const PngPart &part : pngParts(png)) {
            if (part.type == type)
                return at + 8 + (checksum ? part.data.size() : part.data.size() / 2);
            at += 12 + part.data.size();
        }
        qFatal("a test PNG lacks a chunk");
    }

    // `png` with its picture data (the zlib stream its IDAT chunks hold) changed by
    // `change` and held in one IDAT chunk whose checksum is right.
    static QByteArray withPictureData(const QByteArray &png, const std::function<void(QByteArray &)> &change)
    {
        QList<PngPart> parts;
        QByteArray data;
        for (const PngPart &part : pngParts(png)) {
            if (part.type != "IDAT")
                parts.append(part);
            else if (data.isEmpty())
                parts.append(PngPart { "IDAT", {} });
            data += part.type == "IDAT" ? part.data : QByteArray();
        }
        change(data);
        for (PngPart &part : parts)
            if (part.type == "IDAT")
                part.data = data;
        return pngOf(parts);
    }

    // `image` as an interlaced PNG of 8-bit RGB: its seven passes, each row led by
    // filter 0. Qt's writer never interlaces.
    static QByteArray interlacedPng(const QImage &image)
    {
        static constexpr int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                              { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        QByteArray samples;
        for (const auto &[x0, y0, dx, dy] : passes) {
            for (int y = y0; y < image.height() && x0 < image.width(); y += dy) {
                samples += '\0';
                for (int x = x0; x < image.width(); x += dx) {
                    const QRgb pixel = image.pixel(x, y);
                    samples += char(qRed(pixel));
                    samples += char(qGreen(pixel));
                    samples += char(qBlue(pixel));
                }
            }
        }
        const QByteArray header = EngineFixtures::bigEndian32(image.width())
            + EngineFixtures::bigEndian32(image.height()) + QByteArray::fromHex("0802000001");
        return pngOf({ { "IHDR", header }, { "IDAT", EngineFixtures::flate(samples) }, { "IEND", {} } });
    }

    static QByteArray pngBytes(const QImage &image)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            qFatal("cannot write a test image");
        return png;
    }

    // A PNG whose chunks fail their checksums, or whose picture data is not one whole
    // zlib stream, is refused as damaged by both tools that place PNGs as they are,
    // beside a sound picture: it became a garbled page, and picture data cut short
    // kept the page busy for ever. Sound PNGs of every shape those tools meet are
    // placed pixel for pixel.
    void pngsAreReadWhole_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QImage>("shown"); // a null image for a PNG to refuse
        const QImage picture = photo(QSize(300, 200));
        const QByteArray sound = pngBytes(picture);
        QImage indexed(120, 80, QImage::Format_Indexed8);
        indexed.setColorTable({ qRgb(200, 30, 30), qRgb(30, 160, 60), qRgb(40, 60, 210), qRgb(240, 220, 40) });
        for (int y = 0; y < indexed.height(); ++y)
            for (int x = 0; x < indexed.width(); ++x)
                indexed.setPixel(x, y, uint((x / 10 + y / 10) % 4));
        const QByteArray palette = pngBytes(indexed);
        const QImage small = photo(QSize(37, 23));

        const auto flipped = [](QByteArray bytes, qsizetype at) {
            bytes[at] = char(bytes[at] ^ 0x11);
            return bytes;
        };
        const QList<std::pair<const char *, QByteArray>> damaged {
            { "a flipped picture byte", flipped(sound, pngChunkAt(sound, "IDAT", false)) },
            { "a bad IHDR checksum", flipped(sound, pngChunkAt(sound, "IHDR", true)) },
            { "a bad PLTE checksum", flipped(palette, pngChunkAt(palette, "PLTE", true)) },
            { "a flipped picture byte under a right checksum",
              withPictureData(sound,
                              [](QByteArray &data) { data[data.size() / 2] = char(data[data.size() / 2] ^ 0x11); }) },
            { "a zlib stream cut short", withPictureData(sound, [](QByteArray &data) { data.chop(data.size() / 3); }) },
            { "a flipped picture byte, bytes after the zlib stream's end",
              withPictureData(sound,
                              [](QByteArray &data) {
                                  data[data.size() / 2] = char(data[data.size() / 2] ^ 0x11);
                                  data += QByteArray(4, '\0');
                              }) },
            { "a bad Adler-32",
              withPictureData(sound, [](QByteArray &data) { data[data.size() - 1] = char(data.back() ^ 1); }) },
        };
        const QByteArray described = EngineFixtures::pngChunk("tEXt", QByteArray("Comment\0made here", 17))
            + EngineFixtures::pngChunk("pHYs", QByteArray::fromHex("00000b1300000b1301"))
            + EngineFixtures::pngChunk("tIME", QByteArray::fromHex("07e80c110c0000"));
        const QList<std::tuple<const char *, QByteArray, QImage>> whole {
            { "many IDAT chunks", sound, picture },
            { "ancillary chunks", EngineFixtures::pngWith(picture, described), picture },
            { "interlaced", interlacedPng(small), small },
            { "a palette", palette, indexed },
            // As libpng, ImageMagick and convert-image read it: the stream is whole and
            // its checksum right; what follows it is let be.
            { "bytes after the zlib stream's end",
              withPictureData(sound, [](QByteArray &data) { data += QByteArray(4, '\0'); }), picture },
        };
        for (const char *slug : { "jpg-to-pdf", "png-to-pdf" }) {
            for (const auto &[damage, bytes] : damaged)
                QTest::addRow("%s, %s", slug, damage) << QString::fromLatin1(slug) << bytes << QImage();
            for (const auto &[shape, bytes, shown] : whole)
                QTest::addRow("%s, sound, %s", slug, shape) << QString::fromLatin1(slug) << bytes << shown;
        }
    }
    void pngsAreReadWhole()
    {
        QFETCH(QString, slug);
        QFETCH(QByteArray, png);
        QFETCH(QImage, shown);
        const QString name = u"picture.png"_s;
        const Outcome outcome = run(slug, { image(u"fine.png"_s, "PNG"), file(name, png) },
                                    { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        if (shown.isNull()) {
            QVERIFY2(!outcome.timedOut, "the run did not end in time");
            QVERIFY2(outcome.apiError, "a damaged PNG was placed");
            QCOMPARE(outcome.apiError->code(), u"corrupt"_s);
            QCOMPARE(outcome.apiError->message(), name + u": message for corrupt"_s);
            return;
        }
        EXPECT_RESULTS(outcome, 1);
        // The picture the PDF holds for the second page.
        const QTemporaryDir pictures;
        const QString prefix = pictures.filePath(u"held"_s);
        QVERIFY(runs(u"pdfimages"_s, { u"-f"_s, u"2"_s, u"-png"_s, outcome.outputs[0].toLocalFile(), prefix }));
        QImage held;
        QVERIFY(held.load(prefix + u"-000.png"_s));
        QCOMPARE(held.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    }

    // A PNG written sample by sample, at any colour type and bit depth, plain or
    // interlaced, each row under another of the five filters; and what it shows. The
    // samples of 16-bit pictures repeat their high byte in their low one, so that any
    // reading of them at 8 bits shows the same.
    static SampledPng sampledPng(QSize size, int colourType, int depth, bool interlaced)
    {
        // The seven passes of an interlaced PNG: first column and row, then their steps.
        static constexpr int adam7[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                             { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        const int channels = QList<int> { 1, 0, 3, 1, 2, 0, 4 }.at(colourType);
        const int maximum = (1 << std::min(depth, 8)) - 1;
        const int entries = colourType == 3 ? 1 << depth : 0;
        // A sample of channel `c` at (x, y), at most `maximum`.
        const auto sample = [&](int x, int y, int c) {
            if (colourType == 3)
                return (x * 3 + y * 5 + x / 3) % entries;
            return (x * 37 + y * 71 + c * 113 + (x * y) % 7 * 19 + x / 3) % (maximum + 1);
        };
        const auto paletteColour = [](int i) {
            return qRgb((i * 53 + 17) & 255, (i * 101 + 40) & 255, (i * 29 + 200) & 255);
        };
        SampledPng made { {}, QImage(size, QImage::Format_RGB32), QImage(size, QImage::Format_Grayscale8) };
        bool seeThrough = false;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const auto shown = [&](int c) {
                    return sample(x, y, c) * 255 / maximum;
                };
                QRgb colour = qRgb(shown(0), shown(0), shown(0));
                if (colourType == 3)
                    colour = paletteColour(sample(x, y, 0));
                else if (colourType == 2 || colourType == 6)
                    colour = qRgb(shown(0), shown(1), shown(2));
                made.colours.setPixel(x, y, colour);
                const int alpha = colourType == 4 || colourType == 6 ? shown(channels - 1) : 255;
                made.opacity.setPixel(x, y, qRgb(alpha, alpha, alpha));
                seeThrough = seeThrough || alpha < 255;
            }
        }
        if (!seeThrough)
            made.opacity = QImage();

        const int bitsPerPixel = channels * depth;
        const int filterStep = std::max(1, bitsPerPixel / 8);
        QByteArray data;
        int rowsWritten = 0;
        // The rows of the picture, or of one pass, from (x0, y0) every (dx, dy).
        const auto writeRows = [&](int x0, int y0, int dx, int dy) {
            if (x0 >= size.width() || y0 >= size.height())
                return;
            const int width = (size.width() - x0 + dx - 1) / dx;
            QByteArray prior(int((qint64(width) * bitsPerPixel + 7) / 8), '\0');
            for (int y = y0; y < size.height(); y += dy) {
                QByteArray row(prior.size(), '\0');
                for (int i = 0; i < width; ++i) {
                    for (int c = 0; c < channels; ++c) {
                        const int value = sample(x0 + i * dx, y, c);
                        const qint64 bit = (qint64(i) * channels + c) * depth;
                        if (depth == 16) {
                            row[bit / 8] = char(value);
                            row[bit / 8 + 1] = char(value);
                        } else {
                            row[bit / 8] = char(uchar(row[bit / 8]) | value << (8 - depth - bit % 8));
                        }
                    }
                }
                const int filter = rowsWritten++ % 5;
                data += char(filter);
                for (int i = 0; i < row.size(); ++i) {
                    const int left = i >= filterStep ? uchar(row[i - filterStep]) : 0;
                    const int up = uchar(prior[i]);
                    const int upLeft = i >= filterStep ? uchar(prior[i - filterStep]) : 0;
                    int predicted = 0;
                    if (filter == 1)
                        predicted = left;
                    else if (filter == 2)
                        predicted = up;
                    else if (filter == 3)
                        predicted = (left + up) / 2;
                    else if (filter == 4) {
                        const int p = left + up - upLeft;
                        const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
                    }
                    data += char(uchar(row[i]) - predicted);
                }
                prior = row;
            }
        };
        if (interlaced) {
            for (const auto &[x0, y0, dx, dy] : adam7)
                writeRows(x0, y0, dx, dy);
        } else {
            writeRows(0, 0, 1, 1);
        }
        QByteArray header = EngineFixtures::bigEndian32(size.width()) + EngineFixtures::bigEndian32(size.height());
        header += char(depth);
        header += char(colourType);
        header += QByteArray(2, '\0');
        header += char(interlaced ? 1 : 0);
        QList<PngPart> parts { { "IHDR", header } };
        if (colourType == 3) {
            QByteArray palette;
            for (int i = 0; i < entries; ++i) {
                const QRgb colour = paletteColour(i);
                palette += char(qRed(colour));
                palette += char(qGreen(colour));
                palette += char(qBlue(colour));
            }
            parts.append(PngPart { "PLTE", palette });
        }
        parts.append(PngPart { "IDAT", EngineFixtures::flate(data) });
        parts.append(PngPart { "IEND", {} });
        made.png = pngOf(parts);
        return made;
    }

    // Every colour type at every bit depth it allows, plain and interlaced, is placed
    // pixel for pixel by both tools that place PNGs as they are, at sizes from 1×1 up
    // (with widths that end within a byte, and pictures too small for some passes):
    // interlaced pictures of 1, 2 or 4 bits were refused as damaged.
    void everyKindOfPngIsPlacedWhole_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("interlaced");
        const QList<std::tuple<const char *, int, QList<int>>> kinds {
            { "grey", 0, { 1, 2, 4, 8, 16 } },  { "RGB", 2, { 8, 16 } },           { "palette", 3, { 1, 2, 4, 8 } },
            { "grey and alpha", 4, { 8, 16 } }, { "RGB and alpha", 6, { 8, 16 } },
        };
        for (const char *slug : { "jpg-to-pdf", "png-to-pdf" })
            for (const auto &[name, colourType, depths] : kinds)
                for (const int depth : depths)
                    for (const bool interlaced : { false, true })
                        QTest::addRow("%s, %s, %d-bit%s", slug, name, depth, interlaced ? ", interlaced" : "")
                            << QString::fromLatin1(slug) << colourType << depth << interlaced;
    }
    void everyKindOfPngIsPlacedWhole()
    {
        QFETCH(QString, slug);
        QFETCH(int, colourType);
        QFETCH(int, depth);
        QFETCH(bool, interlaced);
        const QList<QSize> sizes { { 1, 1 }, { 2, 3 }, { 3, 2 },  { 5, 1 },   { 1, 6 },
                                   { 7, 5 }, { 9, 9 }, { 12, 4 }, { 33, 17 }, { 67, 45 } };
        QList<SampledPng> pictures;
        QList<QUrl> inputs;
        for (const QSize size : sizes) {
            pictures.append(sampledPng(size, colourType, depth, interlaced));
            inputs.append(file(u"sampled-%1x%2.png"_s.arg(size.width()).arg(size.height()), pictures.last().png));
        }
        const Outcome outcome = run(slug, inputs, { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        EXPECT_RESULTS(outcome, 1);
        // Each page's picture, followed by its opacity where it has one.
        const QTemporaryDir held;
        const QString prefix = held.filePath(u"held"_s);
        QVERIFY(runs(u"pdfimages"_s, { u"-png"_s, outcome.outputs[0].toLocalFile(), prefix }));
        int next = 0;
        const auto heldImage = [&] {
            QImage image;
            image.load(prefix + u"-%1.png"_s.arg(next++, 3, 10, QChar(u'0')));
            return image;
        };
        for (int i = 0; i < pictures.size(); ++i) {
            const QString page = u"the %1×%2 picture"_s.arg(sizes[i].width()).arg(sizes[i].height());
            const QImage colours = heldImage();
            QVERIFY2(!colours.isNull(), qPrintable(page + u" is missing"_s));
            QVERIFY2(colours.convertToFormat(QImage::Format_RGB32) == pictures[i].colours,
                     qPrintable(page + u"'s colours differ"_s));
            if (pictures[i].opacity.isNull())
                continue;
            const QImage opacity = heldImage();
            QVERIFY2(opacity.convertToFormat(QImage::Format_Grayscale8) == pictures[i].opacity,
                     qPrintable(page + u"'s opacity differs"_s));
        }
        QVERIFY2(heldImage().isNull(), "the PDF holds more pictures than were placed");
    }

    // The zlib streams the engine's pages have inflated, all told, into `told`.
    void countPageInflates(qint64 &told)
    {
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(m_engine->pool().cbegin(), m_engine->pool().cend(),
                                             [](const auto &slot) { return slot->web && slot->loaded; }),
                                 20000);
        auto counts = std::make_shared<QList<QVariant>>();
        for (const auto &slot : m_engine->pool())
            slot->web->runJavaScript(u"LMEngine.inflates"_s, QWebEngineScript::MainWorld,
                                     [counts](const QVariant &value) { counts->append(value); });
        QTRY_COMPARE(counts->size(), m_engine->pool().size());
        told = 0;
        for (const QVariant &count : std::as_const(*counts)) {
            QVERIFY2(count.isValid(), "a page does not count what it inflates");
            told += count.toLongLong();
        }
    }

    // A PNG whose picture data holds its own checksum's bytes all over, with a byte
    // after its zlib stream, is placed after one inflating of that data: each place
    // that held those bytes was inflated up to, which took minutes for a picture of 1 MiB.
    void aPngEchoingItsChecksumIsInflatedOnce_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::newRow("jpg-to-pdf") << u"jpg-to-pdf"_s;
        QTest::newRow("png-to-pdf") << u"png-to-pdf"_s;
    }
    void aPngEchoingItsChecksumIsInflatedOnce()
    {
        QFETCH(QString, slug);
        QImage picture;
        const QByteArray png = EngineFixtures::echoingPng(QSize(1024, 1024), &picture);
        QVERIFY(png.size() >= 1 << 20);
        qint64 before = 0;
        countPageInflates(before);
        const Outcome outcome
            = run(slug, { file(u"echoing.png"_s, png) }, { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        EXPECT_RESULTS(outcome, 1);
        qint64 after = 0;
        countPageInflates(after);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(after - before, 1);
        const QTemporaryDir pictures;
        const QString prefix = pictures.filePath(u"held"_s);
        QVERIFY(runs(u"pdfimages"_s, { u"-png"_s, outcome.outputs[0].toLocalFile(), prefix }));
        QImage held;
        QVERIFY(held.load(prefix + u"-000.png"_s));
        QCOMPARE(held.convertToFormat(QImage::Format_Grayscale8), picture);
    }

    // A size the chosen format cannot hold is refused; one it holds comes out whole.
    void convertImageWritesOnlyWholePictures_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("code");
        QTest::newRow("WebP, at most 16383 wide") << u"webp"_s << u"imageTooLarge"_s;
        QTest::newRow("JPEG") << u"jpg"_s << QString();
        QTest::newRow("PNG") << u"png"_s << QString();
    }
    void convertImageWritesOnlyWholePictures()
    {
        QFETCH(QString, to);
        QFETCH(QString, code);
        QImage line(65500, 1, QImage::Format_RGB32);
        for (int x = 0; x < line.width(); ++x)
            line.setPixel(x, 0, qRgb(x * 255 / line.width(), 80, 160));
        const QUrl wide = file(u"a line.png"_s, EngineFixtures::pngWith(line, {}));
        const Outcome outcome = run(u"convert-image"_s, { wide }, { { u"to"_s, to } });
        if (!code.isEmpty()) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->code(), code);
            QCOMPARE(outcome.apiError->message(), u"a line.png: message for "_s + code);
            return;
        }
        EXPECT_RESULTS(outcome, 1);
        QImage written;
        QVERIFY(written.load(outcome.outputs[0].toLocalFile()));
        QCOMPARE(written.size(), line.size());
        QVERIFY(std::abs(qRed(written.pixel(60000, 0)) - 233) < 8);
    }

    // Every page of a TIFF is kept: a result of its own, or a page of the PDF.
    void everyPageOfATiff()
    {
        const QList<QRgb> colours { qRgb(200, 40, 40), qRgb(40, 160, 60), qRgb(40, 60, 200) };
        QStringList pages;
        for (int i = 0; i < colours.size(); ++i)
            pages.append(file(u"page-%1.tif"_s.arg(i), plainTiff(QSize(80, 60), colours[i])).toLocalFile());
        const QString path = m_dir.filePath(u"three pages.tif"_s);
        QFile::remove(path);
        QVERIFY(runs(u"tiffcp"_s, pages + QStringList { path }));

        const Outcome converted = run(u"convert-image"_s, { QUrl::fromLocalFile(path) }, { { u"to"_s, u"png"_s } });
        EXPECT_RESULTS(converted, 3);
        QCOMPARE(names(converted.outputs),
                 (QStringList { u"three pages-1.png"_s, u"three pages-2.png"_s, u"three pages-3.png"_s }));
        for (int i = 0; i < colours.size(); ++i) {
            QImage page;
            QVERIFY(page.load(converted.outputs[i].toLocalFile(), "PNG"));
            QCOMPARE(page.pixel(40, 30), colours[i]);
        }

        const Outcome placed = run(u"jpg-to-pdf"_s, { QUrl::fromLocalFile(path) },
                                   { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
        EXPECT_RESULTS(placed, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(placed.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 3);
        for (int i = 0; i < colours.size(); ++i) {
            const QRgb seen = averageColour(renderPage(placed.outputs[0].toLocalFile(), i));
            QVERIFY2(std::abs(qRed(seen) - qRed(colours[i])) < 8 && std::abs(qGreen(seen) - qGreen(colours[i])) < 8
                         && std::abs(qBlue(seen) - qBlue(colours[i])) < 8,
                     qPrintable(u"page %1: %2"_s.arg(i + 1).arg(QColor(seen).name())));
        }
    }

    // Kinds of picture whose colours came out wrong, made here by the usual tools: each
    // comes out within 0.02 of what ImageMagick reads in the input (or, for a PDF, of
    // the input on white), by the picture the PDF holds.
    void picturesKeepTheirColours_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("kind");
        for (const char *slug : { "convert-image", "jpg-to-pdf" }) {
            QTest::addRow("%s, TIFF with JPEG compression", slug) << QString::fromLatin1(slug) << u"tiff-jpeg"_s;
            QTest::addRow("%s, TIFF of floating-point samples", slug) << QString::fromLatin1(slug) << u"tiff-float"_s;
            QTest::addRow("%s, TIFF of floating-point samples, no predictor", slug)
                << QString::fromLatin1(slug) << u"tiff-float-plain"_s;
            QTest::addRow("%s, HEIC of premultiplied see-through colours", slug)
                << QString::fromLatin1(slug) << u"heic-premultiplied"_s;
        }
        QTest::newRow("jpg-to-pdf, CMYK JPEG") << u"jpg-to-pdf"_s << u"cmyk"_s;
        QTest::newRow("png-to-pdf, palette PNG with a see-through colour") << u"png-to-pdf"_s << u"palette"_s;
    }
    void picturesKeepTheirColours()
    {
        QFETCH(QString, slug);
        QFETCH(QString, kind);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
        const bool seeThrough = kind == u"heic-premultiplied"_s;
        const QString source = smoothPicture(tag + u"-source.png"_s, seeThrough);
        QString input;
        QString reference = source;
        if (kind.startsWith(u"tiff"_s)) {
            input = m_dir.filePath(tag + u".tif"_s);
            QStringList arguments { source };
            if (kind == u"tiff-jpeg"_s)
                arguments << u"-compress"_s << u"jpeg"_s;
            else
                arguments << u"-depth"_s << u"32"_s << u"-define"_s << u"quantum:format=floating-point"_s;
            QVERIFY(runs(u"convert"_s, arguments << input));
            if (kind == u"tiff-float-plain"_s) {
                const QString compressed = m_dir.filePath(tag + u"-compressed.tif"_s);
                QFile::remove(compressed);
                QVERIFY(QFile::rename(input, compressed));
                QVERIFY(runs(u"tiffcp"_s, { u"-c"_s, u"none"_s, compressed, input }));
            }
            reference = input;
        } else if (kind == u"heic-premultiplied"_s) {
            const QString premultiplied = m_dir.filePath(tag + u"-premultiplied.png"_s);
            QVERIFY(runs(u"convert"_s,
                         { source, u"-channel"_s, u"RGB"_s, u"-fx"_s, u"u*u.a"_s, u"+channel"_s, premultiplied }));
            input = m_dir.filePath(tag + u".heic"_s);
            QVERIFY(
                runs(u"heif-enc"_s, { u"-q"_s, u"95"_s, u"--premultiplied-alpha"_s, u"-o"_s, input, premultiplied }));
        } else if (kind == u"cmyk"_s) {
            input = m_dir.filePath(tag + u".jpg"_s);
            QVERIFY(runs(u"convert"_s, { source, u"-colorspace"_s, u"CMYK"_s, u"-quality"_s, u"95"_s, input }));
            reference = m_dir.filePath(tag + u"-as-shown.png"_s);
            QVERIFY(runs(u"convert"_s, { input, u"-colorspace"_s, u"sRGB"_s, reference }));
        } else {
            input = m_dir.filePath(tag + u".png"_s);
            QVERIFY(runs(u"convert"_s,
                         { source, u"-colors"_s, u"32"_s, u"-transparent"_s, u"white"_s, u"-fill"_s, u"none"_s,
                           u"-draw"_s, u"rectangle 0,0 20,20"_s, u"PNG8:"_s + input }));
            reference = input;
        }
        QString output;
        if (slug == u"convert-image"_s) {
            const Outcome converted = run(slug, { QUrl::fromLocalFile(input) }, { { u"to"_s, u"png"_s } });
            EXPECT_RESULTS(converted, 1);
            output = converted.outputs[0].toLocalFile();
        } else {
            const Outcome placed = run(slug, { QUrl::fromLocalFile(input) },
                                       { { u"pageSize"_s, u"fit"_s }, { u"margin"_s, u"none"_s } });
            EXPECT_RESULTS(placed, 1);
            // The picture of the page, with its mask when it has one, on white.
            const QString prefix = m_dir.filePath(tag + u"-held"_s);
            QVERIFY(runs(u"pdfimages"_s, { u"-png"_s, placed.outputs[0].toLocalFile(), prefix }));
            output = prefix + u"-000.png"_s;
            QStringList flatten { output };
            if (QFile::exists(prefix + u"-001.png"_s))
                flatten << prefix + u"-001.png"_s << u"-alpha"_s << u"off"_s << u"-compose"_s << u"CopyOpacity"_s
                        << u"-composite"_s;
            flatten << u"-background"_s << u"white"_s << u"-alpha"_s << u"remove"_s << u"-alpha"_s << u"off"_s
                    << prefix + u"-shown.png"_s;
            QVERIFY(runs(u"convert"_s, flatten));
            output = prefix + u"-shown.png"_s;
            const QString flatReference = m_dir.filePath(tag + u"-reference-on-white.png"_s);
            QVERIFY(runs(u"convert"_s,
                         { reference + u"[0]"_s, u"-background"_s, u"white"_s, u"-alpha"_s, u"remove"_s, u"-alpha"_s,
                           u"off"_s, flatReference }));
            reference = flatReference;
        }
        const double distance = rmse(reference, output);
        QVERIFY2(distance >= 0 && distance <= 0.02, qPrintable(u"RMSE %1"_s.arg(distance)));
    }

    // What a picture is comes from its content, not its name: an animated PNG is an
    // animation, and a JPEG named .png is placed as the JPEG it is.
    void picturesAreKnownByTheirContent_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        // Two frames of 1×1: the picture, then one more frame after it.
        const QByteArray pixels = EngineFixtures::flate(QByteArray::fromHex("00ff0000"));
        const QByteArray frame = [](quint32 sequence) {
            return EngineFixtures::bigEndian32(sequence) + EngineFixtures::bigEndian32(1)
                + EngineFixtures::bigEndian32(1) + QByteArray(8, '\0') + QByteArray::fromHex("000a00640000");
        }(0);
        const QByteArray secondFrame = EngineFixtures::bigEndian32(1) + frame.mid(4);
        const QByteArray apng = QByteArray("\x89PNG\r\n\x1a\n", 8)
            + EngineFixtures::pngChunk("IHDR", QByteArray::fromHex("00000001000000010802000000"))
            + EngineFixtures::pngChunk("acTL", EngineFixtures::bigEndian32(2) + EngineFixtures::bigEndian32(0))
            + EngineFixtures::pngChunk("fcTL", frame) + EngineFixtures::pngChunk("IDAT", pixels)
            + EngineFixtures::pngChunk("fcTL", secondFrame)
            + EngineFixtures::pngChunk("fdAT", EngineFixtures::bigEndian32(2) + pixels)
            + EngineFixtures::pngChunk("IEND", {});
        const QByteArray jpeg = readAll(image(u"really a jpeg.jpg"_s, "JPEG", QSize(40, 30)));
        for (const char *slug : { "convert-image", "jpg-to-pdf", "png-to-pdf" })
            QTest::addRow("%s, an animated PNG", slug)
                << QString::fromLatin1(slug) << u"moving.png"_s << apng << u"animated"_s;
        for (const char *slug : { "png-to-pdf", "jpg-to-pdf" })
            QTest::addRow("%s, a JPEG named .png", slug)
                << QString::fromLatin1(slug) << u"named wrongly.png"_s << jpeg << QString();
    }
    void picturesAreKnownByTheirContent()
    {
        QFETCH(QString, slug);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        const Outcome outcome = run(slug, { file(name, content) }, { { u"to"_s, u"png"_s } });
        if (!code.isEmpty()) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->code(), code);
            QCOMPARE(outcome.apiError->message(), name + u": message for "_s + code);
            return;
        }
        EXPECT_RESULTS(outcome, 1);
        QPdfDocument doc;
        QCOMPARE(doc.load(outcome.outputs[0].toLocalFile()), QPdfDocument::Error::None);
        QCOMPARE(doc.pageCount(), 1);
    }

    // A checksum list reads back with sha256sum -c where it is saved, beside the first
    // file, and holds what sha256sum itself writes there for the same names: a name
    // with a line break or a backslash is escaped, and files of one name from two
    // folders are named by their path from there.
    void checksumListReadsBack_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a line feed") << QStringList { u"a/one\nline.txt"_s, u"a/plain.txt"_s }
                                     << QStringList { u"one\nline.txt"_s, u"plain.txt"_s };
        QTest::newRow("a carriage return")
            << QStringList { u"a/carriage\rreturn.txt"_s } << QStringList { u"carriage\rreturn.txt"_s };
        QTest::newRow("a backslash") << QStringList { u"a/back\\slash.txt"_s } << QStringList { u"back\\slash.txt"_s };
        QTest::newRow("one name in two folders") << QStringList { u"a/data.txt"_s, u"b/data.txt"_s, u"a/other.txt"_s }
                                                 << QStringList { u"data.txt"_s, u"../b/data.txt"_s, u"other.txt"_s };
        QTest::newRow("one name, once in a folder below")
            << QStringList { u"a/sub/data.txt"_s, u"a/data.txt"_s } << QStringList { u"data.txt"_s, u"../data.txt"_s };
    }
    void checksumListReadsBack()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, listed);
        const QString root
            = m_dir.filePath(u"sums-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QList<QUrl> inputs;
        for (int i = 0; i < paths.size(); ++i) {
            const QString path = root + u'/' + paths[i];
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("content " + QByteArray::number(i));
            f.close();
            inputs.append(QUrl::fromLocalFile(path));
        }
        const Outcome outcome = run(u"checksum"_s, inputs, { { u"algorithm"_s, u"sha256"_s } });
        EXPECT_RESULTS(outcome, 1);
        const QString folder = QFileInfo(inputs[0].toLocalFile()).path();
        QVERIFY(QFile::copy(outcome.outputs[0].toLocalFile(), folder + u"/checksums.txt"_s));
        QProcess sums;
        sums.setWorkingDirectory(folder);
        sums.start(u"sha256sum"_s, QStringList { u"--"_s } + listed);
        QVERIFY(sums.waitForFinished(30000) && sums.exitCode() == 0);
        QCOMPARE(readAll(QUrl::fromLocalFile(folder + u"/checksums.txt"_s)), sums.readAllStandardOutput());
        QProcess check;
        check.setWorkingDirectory(folder);
        check.start(u"sha256sum"_s, { u"--check"_s, u"--strict"_s, u"checksums.txt"_s });
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput() + check.readAllStandardError());
    }

    // A page larger than readers are made for is shown scaled down to fit: the mark
    // is drawn large enough to be seen on it. A page of no area shows nothing, and
    // the file is refused rather than marked where nobody sees it.
    void marksOnPagesOfOddSizes_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("code");
        for (const QString &slug : { u"add-page-numbers"_s, u"watermark-pdf"_s }) {
            QTest::addRow("%s, a huge media box", qPrintable(slug))
                << slug << QByteArray("/MediaBox [0 0 200000 200000]") << QString();
            QTest::addRow("%s, a media box of no size", qPrintable(slug))
                << slug << QByteArray("/MediaBox [0 0 0 0]") << u"corrupt"_s;
            QTest::addRow("%s, a crop box off the media box", qPrintable(slug))
                << slug << QByteArray("/MediaBox [0 0 612 792] /CropBox [700 800 900 900]") << u"corrupt"_s;
        }
    }
    void marksOnPagesOfOddSizes()
    {
        QFETCH(QString, slug);
        QFETCH(QByteArray, entries);
        QFETCH(QString, code);
        const Outcome outcome = run(slug, { file(u"odd box.pdf"_s, pagePdf(entries)) },
                                    { { u"text"_s, u"DRAFT"_s },
                                      { u"diagonal"_s, u"false"_s },
                                      { u"opacity"_s, u"100"_s },
                                      { u"color"_s, u"#000000"_s } },
                                    { option(u"diagonal"_s, u"checkbox"_s), option(u"opacity"_s, u"range"_s) });
        if (!code.isEmpty()) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->code(), code);
            QCOMPARE(outcome.apiError->message(), u"odd box.pdf: message for "_s + code);
            return;
        }
        EXPECT_RESULTS(outcome, 1);
        const QString output = outcome.outputs[0].toLocalFile();
        const Ink ink = inkOf(output, QSize(600, 600));
        QVERIFY2(!ink.box.isNull(), "nothing on the shown page");
        QVERIFY2(ink.box.height() >= 3, qPrintable(ink.text()));
        QVERIFY2(std::abs(ink.box.center().x() - 300) < 60, qPrintable(ink.text()));
        QVERIFY(readStructure(output).checks);
    }

    // A document of no pages is refused by every PDF tool, by name, with a sentence
    // that says so: numbering or marking it would add a page, splitting it would end
    // with nothing.
    void aPdfWithNoPagesIsRefused_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<Values>("values");
        const Values none;
        QTest::newRow("add-page-numbers") << u"add-page-numbers"_s << none;
        QTest::newRow("watermark-pdf") << u"watermark-pdf"_s << Values { { u"text"_s, u"mark"_s } };
        QTest::newRow("remove-pdf-metadata") << u"remove-pdf-metadata"_s << none;
        QTest::newRow("compress-pdf") << u"compress-pdf"_s << none;
        QTest::newRow("split-pdf, each page") << u"split-pdf"_s << Values { { u"splitMode"_s, u"each"_s } };
        QTest::newRow("split-pdf, ranges")
            << u"split-pdf"_s << Values { { u"splitMode"_s, u"ranges"_s }, { u"ranges"_s, u"1"_s } };
        QTest::newRow("merge-pdf") << u"merge-pdf"_s << none;
        QTest::newRow("organize-pdf") << u"organize-pdf"_s << Values { { u"order"_s, u"1"_s } };
        QTest::newRow("rotate-pdf") << u"rotate-pdf"_s << none;
        QTest::newRow("protect-pdf") << u"protect-pdf"_s << Values { { u"password"_s, u"pw"_s } };
        QTest::newRow("unlock-pdf") << u"unlock-pdf"_s << none;
    }
    void aPdfWithNoPagesIsRefused()
    {
        QFETCH(QString, slug);
        QFETCH(Values, values);
        const QUrl empty = file(
            u"no pages.pdf"_s,
            EngineFixtures::pdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>" }));
        QList<QUrl> inputs { empty };
        if (slug == u"merge-pdf"_s)
            inputs.prepend(pdf(u"some pages.pdf"_s, 2));
        const Outcome outcome = run(slug, inputs, values);
        QVERIFY2(outcome.apiError, qPrintable(names(outcome.outputs).join(u", "_s)));
        QCOMPARE(outcome.apiError->code(), u"noPages"_s);
        QCOMPARE(outcome.apiError->message(), u"no pages.pdf: message for noPages"_s);
    }

    // A name too long for the folder is cut in its stem: each part keeps the pages
    // it holds in its name, and no two parts end up with the same one.
    void splitPartsOfALongNameKeepTheirPages_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain letters") << QString(250, u'a');
        QTest::newRow("letters of two bytes") << QString(125, QChar(0xe9));
        QTest::newRow("a letter with an accent of its own")
            << QString(120, u'b') + QString(32, QChar(0x0301)).prepend(u'e') + QString(60, u'c');
    }
    void splitPartsOfALongNameKeepTheirPages()
    {
        QFETCH(QString, stem);
        const QString input = stem.toUtf8().size() > 250 ? stem.left(stem.size() - 40) : stem;
        const Outcome outcome = run(u"split-pdf"_s, { pdf(input + u".pdf"_s, 3) }, { { u"splitMode"_s, u"each"_s } });
        EXPECT_RESULTS(outcome, 3);
        for (int i = 0; i < 3; ++i) {
            const QString name = outcome.outputs[i].fileName();
            QVERIFY2(name.endsWith(u"-%1.pdf"_s.arg(i + 1)), qPrintable(name));
            QVERIFY2(input.startsWith(name.left(name.size() - 6)), qPrintable(name));
            QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
            QCOMPARE(pageTexts(outcome.outputs[i].toLocalFile()).size(), 1);
        }
    }

    // compress-pdf says the same true thing of every file: made smaller, already as
    // small as it gets, or stored in a way it cannot compress.
    void compressPdfSaysWhatBecameOfAFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        const QByteArray noise = randomBytes(64 * 1024);
        const auto picture = [&](const QByteArray &dict, const QByteArray &data) {
            const QByteArray content = "q 400 0 0 300 0 0 cm /Im0 Do Q BT /F1 12 Tf 20 20 Td (caption) Tj ET";
            return EngineFixtures::pdf(
                { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /XObject << /Im0 4 0 R >> "
                  "/Font << /F1 6 0 R >> >> /Contents 5 0 R >>",
                  EngineFixtures::pdfStream("/Type /XObject /Subtype /Image " + dict, data),
                  EngineFixtures::pdfStream({}, content), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" });
        };
        QTest::newRow("a CMYK JPEG") << picture(
            "/Width 128 /Height 128 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode", noise)
                                     << u"picturesNotCompressible"_s;
        QTest::newRow("16-bit samples") << picture(
            "/Width 128 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 16 /Filter /FlateDecode",
            EngineFixtures::flate(randomBytes(128 * 64 * 6)))
                                        << u"picturesNotCompressible"_s;
        QTest::newRow("JPEG 2000") << picture("/Width 128 /Height 128 /Filter /JPXDecode", noise)
                                   << u"picturesNotCompressible"_s;
        QTest::newRow("CCITT G4") << picture("/Width 1024 /Height 512 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                                             "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 1024 >>",
                                             noise)
                                  << u"picturesNotCompressible"_s;
        QTest::newRow("LZW") << picture(
            "/Width 128 /Height 128 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /LZWDecode", noise)
                             << u"picturesNotCompressible"_s;
        QTest::newRow("RunLength") << picture("/Width 128 /Height 128 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                              "/Filter /RunLengthDecode",
                                              noise)
                                   << u"picturesNotCompressible"_s;
        // Samples are expanded into the size the picture's dictionary gives them, and
        // no further; a size beyond what may be decoded is refused before any is made.
        QTest::newRow("samples that expand far past a 1x1 picture")
            << picture("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                       EngineFixtures::flate(QByteArray(64 << 20, '\0')))
            << u"picturesNotCompressible"_s;
        QTest::newRow("samples short of their picture")
            << picture("/Width 400 /Height 300 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                       EngineFixtures::flate(randomBytes(400 * 299 * 3)))
            << u"picturesNotCompressible"_s;
        QTest::newRow("a picture of 100000x100000")
            << picture("/Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                       EngineFixtures::flate(randomBytes(400 * 300 * 3)))
            << u"picturesNotCompressible"_s;
        QByteArray noRoot = pagePdf("/MediaBox [0 0 612 792]");
        noRoot.replace(" /Root 1 0 R", "");
        QTest::newRow("text only, no /Root") << noRoot << u"alreadySmall"_s;
        QTest::newRow("text only, PDF 2.0 with object streams") << rewritten(
            pagePdf("/MediaBox [0 0 612 792]"), { u"--object-streams=generate"_s, u"--force-version=2.0"_s })
                                                                << u"alreadySmall"_s;
        // Nested deeper than readers take: what a reader shows of it is not what it holds.
        QTest::newRow("deeply nested arrays")
            << pagePdf("/MediaBox [0 0 612 792] /Nested " + QByteArray(3000, '[') + QByteArray(3000, ']'))
            << u"corrupt"_s;
    }
    void compressPdfSaysWhatBecameOfAFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        const Outcome outcome = run(u"compress-pdf"_s, { file(u"kept as it is.pdf"_s, content) });
        QVERIFY2(outcome.apiError, qPrintable(names(outcome.outputs).join(u", "_s)));
        QCOMPARE(outcome.apiError->code(), code);
        if (code != u"alreadySmall"_s)
            QCOMPARE(outcome.apiError->message(), u"kept as it is.pdf: message for "_s + code);
    }

    // Files locked with RC4 or AES-128 take their password in the format's own
    // one-byte encoding: a password with accents opens them as it opens AES-256 ones.
    void unlockAPasswordWithAccents_data()
    {
        QTest::addColumn<QStringList>("how");
        QTest::addColumn<QString>("password");
        QTest::newRow("RC4, 128 bits") << QStringList { u"128"_s, u"--use-aes=n"_s } << u"café crème"_s;
        QTest::newRow("RC4, 40 bits") << QStringList { u"40"_s } << u"Ærø"_s;
        QTest::newRow("AES, 128 bits") << QStringList { u"128"_s, u"--use-aes=y"_s } << u"naïve"_s;
        QTest::newRow("AES, 256 bits") << QStringList { u"256"_s } << u"café crème"_s;
    }
    void unlockAPasswordWithAccents()
    {
        QFETCH(QStringList, how);
        QFETCH(QString, password);
        const QUrl plain = pdf(u"accents.pdf"_s, 1);
        const QString locked = lockedCopy(plain, u"accented lock.pdf"_s, QStringList { password, u"owner"_s } + how);
        QVERIFY(!locked.isEmpty());
        QCOMPARE(pageTexts(locked, password), QStringList { u"accents page 1"_s });

        const Outcome wrong = run(u"unlock-pdf"_s, { QUrl::fromLocalFile(locked) }, { { u"password"_s, u"cafe"_s } });
        QVERIFY(wrong.apiError);
        QCOMPARE(wrong.apiError->code(), u"wrongPassword"_s);
        const Outcome open = run(u"unlock-pdf"_s, { QUrl::fromLocalFile(locked) }, { { u"password"_s, password } });
        EXPECT_RESULTS(open, 1);
        QCOMPARE(pageTexts(open.outputs[0].toLocalFile()), QStringList { u"accents page 1"_s });
        QVERIFY(readStructure(open.outputs[0].toLocalFile()).checks);
    }

    // An order that names pages many times over is refused before qpdf copies them.
    void organizeRefusesAnOrderTooLong()
    {
        QStringList order(100000, u"1"_s);
        const Outcome outcome = run(u"organize-pdf"_s, { pdf(u"two.pdf"_s, 2) }, { { u"order"_s, order.join(u',') } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"badOptions"_s);
        // Each page twice still goes.
        const Outcome twice = run(u"organize-pdf"_s, { pdf(u"two.pdf"_s, 2) }, { { u"order"_s, u"2, 1, 2, 1"_s } });
        EXPECT_RESULTS(twice, 1);
        QCOMPARE(pageTexts(twice.outputs[0].toLocalFile()).size(), 4);
    }

    // One damaged file gets one answer from every PDF tool: each reads it as the
    // others do, and what it writes is sound.
    void everyToolReadsADamagedPdfAlike_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Values>("values");
        // Empty: the tool reads the file.
        QTest::addColumn<QString>("code");
        // A page of text with a photograph, which compress-pdf has something to do with.
        const QImage picture = photo(QSize(400, 300));
        QByteArray samples;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                samples += char(qRed(p));
                samples += char(qGreen(p));
                samples += char(qBlue(p));
            }
        const QByteArray content = "q 400 0 0 300 100 300 cm /Im0 Do Q BT /F1 24 Tf 100 700 Td (damaged page 1) Tj ET";
        const QByteArray sound = EngineFixtures::pdf(
            { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 4 0 R >> "
              "/Font << /F1 6 0 R >> >> /Contents 5 0 R >>",
              EngineFixtures::pdfStream("/Type /XObject /Subtype /Image /Width 400 /Height 300 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8 /Filter /FlateDecode",
                                        EngineFixtures::flate(samples)),
              EngineFixtures::pdfStream({}, content), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>" });
        const qsizetype xref = sound.lastIndexOf("\nxref\n") + 1;
        const qsizetype trailer = sound.lastIndexOf("trailer\n");
        QByteArray shifted = sound;
        shifted.insert(sound.indexOf("3 0 obj"), "% a comment that moves every later object\n");
        QByteArray noTable = sound.left(xref) + sound.mid(trailer, sound.indexOf("startxref") - trailer) + "%%EOF\n";
        QByteArray noRoot = sound;
        noRoot.replace(" /Root 1 0 R", "");
        QByteArray nested = sound;
        nested.insert(nested.indexOf("/MediaBox"), "/Nested " + QByteArray(3000, '[') + QByteArray(3000, ']') + ' ');
        const QList<std::tuple<const char *, QByteArray, QString>> damages {
            { "a cross-reference table that points wrong", shifted, {} },
            { "no cross-reference table", noTable, {} },
            { "no /Root", noRoot, {} },
            { "1 KB before the header", QByteArray(1024, 'J') + sound, {} },
            { "5 KB after the end", sound + QByteArray("JUNK\n").repeated(1024), {} },
            // qpdf drops the page that holds it, and so do readers like it.
            { "a page nested deeper than readers take", nested, u"corrupt"_s },
        };
        const QList<std::pair<QString, Values>> tools {
            { u"add-page-numbers"_s, {} },
            { u"watermark-pdf"_s, { { u"text"_s, u"mark"_s } } },
            { u"compress-pdf"_s, {} },
            { u"remove-pdf-metadata"_s, {} },
            { u"merge-pdf"_s, {} },
            { u"split-pdf"_s, { { u"splitMode"_s, u"each"_s } } },
            { u"organize-pdf"_s, { { u"order"_s, u"1"_s } } },
            { u"rotate-pdf"_s, {} },
            { u"protect-pdf"_s, { { u"password"_s, u"pw"_s } } },
            { u"unlock-pdf"_s, {} },
        };
        for (const auto &[damage, bytes, code] : damages)
            for (const auto &[slug, values] : tools)
                QTest::addRow("%s, %s", damage, qPrintable(slug)) << slug << bytes << values << code;
    }
    void everyToolReadsADamagedPdfAlike()
    {
        QFETCH(QString, slug);
        QFETCH(QByteArray, content);
        QFETCH(Values, values);
        QFETCH(QString, code);
        const Outcome outcome = run(slug, { file(u"damaged.pdf"_s, content) }, values);
        if (!code.isEmpty()) {
            QVERIFY2(outcome.apiError, qPrintable(names(outcome.outputs).join(u", "_s)));
            QCOMPARE(outcome.apiError->message(), u"damaged.pdf: message for "_s + code);
            return;
        }
        EXPECT_RESULTS(outcome, 1);
        const QString output = outcome.outputs[0].toLocalFile();
        const QString password = values.value(u"password"_s);
        const QString check = programOutput(u"qpdf"_s, { u"--check"_s, u"--password="_s + password, output });
        QVERIFY2(check.contains(u"No syntax or stream encoding errors"_s) && !check.contains(u"WARNING"_s),
                 qPrintable(check));
        const QString text = programOutput(u"pdftotext"_s, { u"-upw"_s, password, output, u"-"_s });
        QVERIFY2(text.contains(u"damaged page 1"_s), qPrintable(text));
    }

    void thePageLoadsNothingFromElsewhere()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const auto slot = m_engine->pool().first();
        QTRY_VERIFY(slot->loaded);
        const QString script = u"(function () { var x = new XMLHttpRequest(); x.open('GET', 'http://127.0.0.1:%1/'); "
                               "x.send(); var i = new Image(); i.src = 'http://127.0.0.1:%1/i.png'; "
                               "document.body.appendChild(i); return 1; })()"_s.arg(server.serverPort());
        slot->web->runJavaScript(script, QWebEngineScript::MainWorld);
        QTest::qWait(1500);
        QVERIFY(!server.hasPendingConnections());
    }
};

LUMARO_TEST_MAIN_ON(EngineTestApp, EngineBundleTest)
#include "enginebundletest.moc"
