/*
 * Runs one function per tool slug: `JobTools::find` hands out the function, and it turns a list of
 * stored inputs into result files in the job's folder. The image tools decode, change and write
 * pictures back under the same format, the PDF and text tools work on pages of text or rendered
 * pages, and the audio and video tools pass through to the media library. Inputs are handled in
 * order and the first failure ends the whole job by exception, so no partial list of outputs is
 * returned. Only the media tools pass `stopped` on; the others run to their end.
 */
#include "jobtools.h"

#include "servertools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

// Debug messages are off by default at this level, so the reason a media tool failed shows only
// once the category is enabled.
Q_LOGGING_CATEGORY(lcJobTools, "lumaro.devservice.tools", QtWarningMsg)

namespace {

using JobTools::Failure;
using JobTools::Input;
using JobTools::Options;
using JobTools::Output;
using JobTools::Progress;
using JobTools::Stopped;

// An option as a number; unset (absent or empty) gives nothing, anything else that is
// not a number fails the job.
std::optional<double> number(const Options &options, const QString &key)
{
    const QString text = options.value(key).trimmed();
    // The literal text "null" counts as unset too, just as resizedSize treats it for the mode.
    if (text.isEmpty() || text == QLatin1String("null"))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw Failure { QStringLiteral("badOptions") };
    return value;
}

// Only the exact texts "true" and "false" count; anything else, such as "True" or "1", gives the
// fallback instead of failing the job as number() would.
bool flag(const Options &options, const QString &key, bool fallback)
{
    const QString text = options.value(key);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

QString suffixOf(const QString &name)
{
    return QFileInfo(name).suffix().toLower();
}

// Cuts only the last suffix and its dot: "scan.v2.pdf" becomes "scan.v2". A name without a suffix
// comes back whole.
QString baseOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
}

// A result file in the job's folder; the index keeps two results of the same name apart.
QString outPath(const QString &folder, int index, const QString &name)
{
    return QDir(folder).filePath(QString::number(index) + QLatin1Char('-') + name);
}

// The manager has to stay the first member: libjpeg hands back only a pointer to it, and
// stopDecoding casts that pointer to the whole struct to reach the jump buffer.
struct StrictJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

// Serves as libjpeg's error_exit, which must not return, and as the way out for the warnings
// stopOnWarning rejects. The jump lands at the setjmp in jpegDecodesCleanly, so that frame must
// still be active.
[[noreturn]] void stopDecoding(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<StrictJpegErrors *>(info->err)->failed, 1);
}

// libjpeg answers damaged image data (a file cut short, a bad code) with a warning
// (level -1) and fills in what it lacks with grey; here such a warning ends the decode.
// Warnings about metadata alone (an unknown JFIF revision, a bad ICC marker, stray
// bytes between markers) leave the picture whole and pass.
void stopOnWarning(j_common_ptr info, int level)
{
    // Levels from 0 up are trace messages, not warnings.
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        stopDecoding(info);
    default:
        return;
    }
}

// Whether the whole JPEG decodes without an error or a sign of damage. Qt's reader hands
// back the filled-in picture of a damaged file as if it were whole. Only plain C
// objects live in this frame, since an error leaves it by longjmp.
bool jpegDecodesCleanly(const QByteArray &data)
{
    // Zeroed so that the destroy after a jump has no stray memory manager pointer to follow, even
    // when creating the decoder is what failed.
    jpeg_decompress_struct info {};
    StrictJpegErrors errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = stopDecoding;
    errors.manager.emit_message = stopOnWarning;
    // Has to be set before the first libjpeg call that can fail. A jump comes back here with the
    // value 1, and the destroy then frees all the decoder had allocated.
    if (setjmp(errors.failed)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg reads straight from the caller's bytes without a copy, so `data` must outlive the
    // decode.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The row comes from the decoder's own image pool, so it is released with the decoder even
    // when an error jumps out of the loop. The one row is overwritten each time, since the pixels
    // themselves are not wanted.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    // Finishing reads on to the end marker, so a file that was cut after its last row of pixels
    // still raises the end-of-file warning and counts as damaged.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Gives the decoded picture or throws "corrupt"; callers never see a null image. A JPEG is decoded
// twice, first by the strict check and then by Qt.
QImage readImage(const QString &path)
{
    QImageReader reader(path);
    if (reader.format() == "jpeg") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !jpegDecodesCleanly(file.readAll()))
            throw Failure { QStringLiteral("corrupt") };
    }
    // Applies the orientation kept in the metadata to the pixels, so the width and height that the
    // tools compute with are those of the picture as it is viewed.
    reader.setAutoTransform(true);
    // The limit is in megabytes: at 4 bytes a pixel, 16384 x 16384 pixels fill it exactly. A
    // larger picture reads as null and so also ends as "corrupt".
    reader.setAllocationLimit(1024);
    const QImage image = reader.read();
    if (image.isNull())
        throw Failure { QStringLiteral("corrupt") };
    return image;
}

// Picks the format to write from the client's file name, not from the contents, so a result
// matches the suffix it keeps. "jpg" and "jpeg" both become "jpeg", which mimeOf needs to form
// "image/jpeg".
QByteArray formatOf(const QString &name)
{
    const QString suffix = suffixOf(name);
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp"))
        return suffix.toLatin1();
    throw Failure { QStringLiteral("unsupported") };
}

QString mimeOf(const QByteArray &format)
{
    return QStringLiteral("image/") + QString::fromLatin1(format);
}

void writeImage(const QImage &image, const QString &path, const QByteArray &format, int quality)
{
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    // Not a Failure, since no failure code fits a problem with the output; whoever calls a tool
    // has to expect both kinds of exception.
    if (!writer.write(image))
        throw std::runtime_error("the image could not be written");
}

// Tells whether a pixel is neither fully clear nor fully opaque. The conversion to ARGB32 lets
// each pixel be read as one QRgb whatever the source layout was, and the scan stops at the first
// hit.
bool hasPartialAlpha(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha != 0 && alpha != 255)
                return true;
        }
    }
    return false;
}

QList<Output> compressImage(const QList<Input> &inputs, const Options &options, const QString &folder,
                            const Progress &progress, const Stopped &)
{
    // The clamp comes before the rounding, so 0 becomes 1, 250 becomes 100, and an unset quality
    // is 72.
    const int quality = int(std::lround(qBound(1.0, number(options, QStringLiteral("quality")).value_or(72), 100.0)));
    const double maxSide = number(options, QStringLiteral("maxSide")).value_or(0);
    QList<Output> outputs;
    for (int i = 0; i < inputs.size(); ++i) {
        const Input &input = inputs.at(i);
        const QByteArray format = formatOf(input.name);
        QImage image = readImage(input.path);
        // Only ever shrinks: with a maxSide of 2000, a 4000 x 3000 picture becomes 2000 x 1500 and
        // a 1200 x 800 one is left alone. Unset, zero or negative values mean no limit.
        if (maxSide > 0 && std::max(image.width(), image.height()) > maxSide)
            image = image.scaled(QSize(int(maxSide), int(maxSide)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString path = outPath(folder, i, input.name);
        if (format == "png") {
            // A palette is where PNG saves most; above 90 the colours are kept. Qt's
            // palettes carry only opaque or clear pixels, so a picture with partly
            // transparent pixels keeps its full colours and alpha.
            if (quality < 90 && !hasPartialAlpha(image))
                image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
            // For PNG this value steers only the compression effort, and 0 asks for the smallest
            // file without changing a pixel. The job's own quality has already acted through the
            // palette step, which a quality of exactly 90 skips.
            writeImage(image, path, format, 0);
        } else {
            writeImage(image, path, format, quality);
        }
        outputs.append({ path, input.name, mimeOf(format) });
        progress(100.0 * (i + 1) / inputs.size());
    }
    return outputs;
}

// Works out the target size for one picture. A named mode uses its own value only; without a mode,
// the first of these that is set wins: width with height, percent, maxSide, width, height. The
// result has sides from 1 to 20000 unless it falls back to the original size.
QSize resizedSize(QSize original, const Options &options)
{
    const QString mode = options.value(QStringLiteral("mode"));
    const auto percent = number(options, QStringLiteral("percent"));
    const auto width = number(options, QStringLiteral("width"));
    const auto height = number(options, QStringLiteral("height"));
    const auto maxSide = number(options, QStringLiteral("maxSide"));
    const double w0 = original.width();
    const double h0 = original.height();
    QSizeF target;
    const auto byPercent = [&](double p) {
        return QSizeF(w0 * p / 100.0, h0 * p / 100.0);
    };
    const auto byWidth = [&](double w) {
        return QSizeF(w, h0 * w / w0);
    };
    const auto byHeight = [&](double h) {
        return QSizeF(w0 * h / h0, h);
    };
    if (mode == QLatin1String("percent") && percent)
        target = byPercent(*percent);
    else if (mode == QLatin1String("width") && width)
        target = byWidth(*width);
    else if (mode == QLatin1String("height") && height)
        target = byHeight(*height);
    else if (mode == QLatin1String("exact") && width && height)
        target = QSizeF(*width, *height);
    else if (mode.isEmpty() || mode == QLatin1String("null")) {
        if (width && height)
            target = QSizeF(*width, *height);
        else if (percent)
            target = byPercent(*percent);
        else if (maxSide) {
            // The scale may exceed 1: a maxSide of 1000 turns 4000 x 2000 into 1000 x 500, but 500
            // x 250 into the same 1000 x 500, which the shrinkOnly step below then undoes by
            // default.
            const double scale = *maxSide / std::max(w0, h0);
            target = QSizeF(w0 * scale, h0 * scale);
        } else if (width)
            target = byWidth(*width);
        else if (height)
            target = byHeight(*height);
    }
    // A default QSizeF is invalid and counts as empty, so this catches an unknown mode, a mode
    // whose value is missing, and zero or negative sizes alike.
    if (target.isEmpty())
        throw Failure { QStringLiteral("badOptions") };
    // Thin pictures keep at least one pixel: 4000 x 1 at 10 percent gives 400 x 0.1, which becomes
    // 400 x 1.
    QSize size(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    if (size.width() > 20000 || size.height() > 20000)
        throw Failure { QStringLiteral("badOptions") };
    // Shrinking only is the default, and the level "custom" overrides it. If just one side would
    // grow, the whole original size returns: 800 x 600 asked for as 1000 x 300 stays 800 x 600,
    // not 800 x 300.
    const bool custom = options.value(QStringLiteral("level")) == QLatin1String("custom");
    if (flag(options, QStringLiteral("shrinkOnly"), true) && !custom
        && (size.width() > original.width() || size.height() > original.height()))
        size = original;
    return size;
}

QList<Output> resizeImage(const QList<Input> &inputs, const Options &options, const QString &folder,
                          const Progress &progress, const Stopped &)
{
    QList<Output> outputs;
    for (int i = 0; i < inputs.size(); ++i) {
        const Input &input = inputs.at(i);
        const QByteArray format = formatOf(input.name);
        const QImage image = readImage(input.path);
        // Computed for each input, because percentages and single sides depend on that picture's
        // own size.
        const QSize size = resizedSize(image.size(), options);
        // The aspect ratio is ignored because resizedSize has already settled both sides; an exact
        // size may stretch the picture on purpose. An unchanged size skips the scaling, yet the
        // file is still encoded anew below.
        const QImage resized
            = size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString path = outPath(folder, i, input.name);
        writeImage(resized, path, format, 90);
        outputs.append({ path, input.name, mimeOf(format) });
        progress(100.0 * (i + 1) / inputs.size());
    }
    return outputs;
}

void openPdf(QPdfDocument &document, const QString &path, const Options &options)
{
    // The password must be set before the load, which is when the document is decrypted.
    if (options.contains(QStringLiteral("password")))
        document.setPassword(options.value(QStringLiteral("password")));
    switch (document.load(path)) {
    case QPdfDocument::Error::None:
        return;
    case QPdfDocument::Error::IncorrectPassword:
        // Goes by whether the option was sent, not by its content, so an empty password that does
        // not open the file is reported as wrong rather than as required.
        throw Failure { options.contains(QStringLiteral("password")) ? QStringLiteral("wrongPassword")
                                                                     : QStringLiteral("passwordRequired") };
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        throw Failure { QStringLiteral("encrypted") };
    default:
        throw Failure { QStringLiteral("corrupt") };
    }
}

QList<Output> pdfToJpg(const QList<Input> &inputs, const Options &options, const QString &folder,
                       const Progress &progress, const Stopped &)
{
    const double dpi = qBound(36.0, number(options, QStringLiteral("dpi")).value_or(150), 300.0);
    const int quality = int(std::lround(qBound(1.0, number(options, QStringLiteral("quality")).value_or(85), 100.0)));
    QList<Output> outputs;
    for (int i = 0; i < inputs.size(); ++i) {
        QPdfDocument document;
        openPdf(document, inputs.at(i).path, options);
        const int pages = document.pageCount();
        if (pages <= 0)
            throw Failure { QStringLiteral("corrupt") };
        for (int page = 0; page < pages; ++page) {
            // Page sizes are in points, 72 to the inch: a 612 x 792 page at 150 dpi becomes 1275 x
            // 1650 pixels.
            QSizeF points = document.pagePointSize(page) * dpi / 72.0;
            // A page may declare any size; the picture of one stays within 10,000 pixels a side.
            const double longest = std::max(points.width(), points.height());
            if (longest > 10000)
                points *= 10000 / longest;
            const QSize size = points.toSize().expandedTo(QSize(1, 1));
            const QImage rendered = document.render(page, size);
            // JPEG has no alpha, so the page is painted over white; otherwise its transparent
            // background would turn black.
            QImage white(size, QImage::Format_RGB32);
            white.fill(Qt::white);
            {
                // The inner block ends the painter before the picture it paints on is written.
                QPainter painter(&white);
                painter.drawImage(0, 0, rendered);
            }
            const QString name = QStringLiteral("%1-%2.jpg").arg(baseOf(inputs.at(i).name)).arg(page + 1);
            // The index counts results across all inputs, not pages: with two uploads named
            // "a.pdf" of two pages each, the second one's first page is stored as "2-a-1.jpg" and
            // does not overwrite "0-a-1.jpg".
            const QString path = outPath(folder, outputs.size(), name);
            writeImage(white, path, "jpeg", quality);
            outputs.append({ path, name, QStringLiteral("image/jpeg") });
            // Each file has an equal share, split over its pages: the first of 4 pages in the
            // first of 2 files reports 12.5.
            progress(100.0 * (i + double(page + 1) / pages) / inputs.size());
        }
    }
    return outputs;
}

// The text of each page of a file: PDF pages through QtPdf, a text file as one page.
QStringList pagesOf(const Input &input, const Options &options)
{
    const QString suffix = suffixOf(input.name);
    if (suffix == QLatin1String("pdf")) {
        QPdfDocument document;
        openPdf(document, input.path, options);
        QStringList pages;
        for (int page = 0; page < document.pageCount(); ++page)
            pages.append(document.getAllText(page).text());
        return pages;
    }
    if (suffix == QLatin1String("txt") || suffix == QLatin1String("md")) {
        QFile file(input.path);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure { QStringLiteral("unreadable") };
        // Reads at most 16 MB; text beyond that is ignored.
        return { QString::fromUtf8(file.read(16 * 1024 * 1024)) };
    }
    throw Failure { QStringLiteral("unsupported") };
}

// Common English and French words that say nothing about a topic. Entries must be lower case and
// at least three characters long, since wordsOf lowers the text and drops shorter words itself;
// any other entry would never match.
const QSet<QString> &stopWords()
{
    static const QSet<QString> words { QStringLiteral("the"),   QStringLiteral("and"),  QStringLiteral("for"),
                                       QStringLiteral("that"),  QStringLiteral("this"), QStringLiteral("with"),
                                       QStringLiteral("are"),   QStringLiteral("was"),  QStringLiteral("what"),
                                       QStringLiteral("which"), QStringLiteral("from"), QStringLiteral("have"),
                                       QStringLiteral("les"),   QStringLiteral("des"),  QStringLiteral("une"),
                                       QStringLiteral("est"),   QStringLiteral("pour"), QStringLiteral("dans"),
                                       QStringLiteral("que"),   QStringLiteral("qui"),  QStringLiteral("how"),
                                       QStringLiteral("does"),  QStringLiteral("who"),  QStringLiteral("when") };
    return words;
}

// Splits at everything but letters and digits, so accented words stay whole: "What does the
// Contract cost?" gives "contract" and "cost". Repeated words are kept, because the scores count
// them.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words;
    for (const QString &word : text.toLower().split(separator, Qt::SkipEmptyParts)) {
        if (word.size() >= 3 && !stopWords().contains(word))
            words.append(word);
    }
    return words;
}

// Line breaks are folded into spaces first, so a sentence wrapped over several lines stays in one
// piece. The split needs white space after the mark, which leaves "3.5" whole, and the lookbehind
// keeps the mark with its sentence.
QStringList sentencesOf(const QString &text)
{
    static const QRegularExpression end(QStringLiteral("(?<=[.!?])\\s+"));
    QStringList sentences;
    for (QString sentence : text.simplified().split(end, Qt::SkipEmptyParts)) {
        sentence = sentence.trimmed();
        if (!sentence.isEmpty())
            sentences.append(sentence);
    }
    return sentences;
}

QList<Output> summarizePdf(const QList<Input> &inputs, const Options &options, const QString &folder,
                           const Progress &progress, const Stopped &)
{
    QList<Output> outputs;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString text = pagesOf(inputs.at(i), options).join(QLatin1Char('\n'));
        // A PDF made only of scanned pictures opens well but has no text, and ends here.
        if (text.trimmed().isEmpty())
            throw Failure { QStringLiteral("noText") };
        const QString name = baseOf(inputs.at(i).name) + QStringLiteral(" summary.txt");
        const QString path = outPath(folder, i, name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write((JobTools::summarize(text, 5) + QLatin1Char('\n')).toUtf8()) < 0)
            throw std::runtime_error("the summary could not be written");
        outputs.append({ path, name, QStringLiteral("text/plain") });
        progress(100.0 * (i + 1) / inputs.size());
    }
    return outputs;
}

QList<Output> askManyFiles(const QList<Input> &inputs, const Options &options, const QString &folder,
                           const Progress &progress, const Stopped &)
{
    const QString question = options.value(QStringLiteral("question")).trimmed();
    const QStringList asked = wordsOf(question);
    // A question made up only of short or common words, such as "Who is it?", leaves nothing to
    // search for.
    if (asked.isEmpty())
        throw Failure { QStringLiteral("badOptions") };
    struct Passage {
        QString file;
        int page;
        QString text;
        int score;
        int order;
    };
    QList<Passage> passages;
    for (int i = 0; i < inputs.size(); ++i) {
        const QStringList pages = pagesOf(inputs.at(i), options);
        for (int page = 0; page < pages.size(); ++page) {
            const QStringList sentences = sentencesOf(pages.at(page));
            // Passages of three sentences: enough to carry an answer, short enough to read.
            for (qsizetype s = 0; s < sentences.size(); s += 3) {
                const QString text = sentences.mid(s, 3).join(QLatin1Char(' '));
                const QStringList words = wordsOf(text);
                // Adds up how often each asked word occurs, as an exact match: for "contract" and
                // "cost", the passage "The contract sets the cost. The cost is fixed." scores 1 +
                // 2 = 3, while "costs" would add nothing.
                int score = 0;
                for (const QString &word : asked)
                    score += int(words.count(word));
                if (score > 0)
                    passages.append({ inputs.at(i).name, page + 1, text, score, int(passages.size()) });
            }
        }
        progress(100.0 * (i + 1) / inputs.size());
    }
    // Also reached when the files do have text but no passage shares a word with the question.
    if (passages.isEmpty())
        throw Failure { QStringLiteral("noText") };
    // The sort must be stable so that equal scores stay in the order of files and pages; the five
    // best then make up the answer.
    std::stable_sort(passages.begin(), passages.end(),
                     [](const Passage &a, const Passage &b) { return a.score > b.score; });
    QString answer = question + QStringLiteral("\n\n");
    for (const Passage &passage : passages.mid(0, 5))
        answer += QStringLiteral("%1, page %2:\n%3\n\n").arg(passage.file).arg(passage.page).arg(passage.text);
    const QString name = QStringLiteral("answer.txt");
    const QString path = outPath(folder, 0, name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(answer.toUtf8()) < 0)
        throw std::runtime_error("the answer could not be written");
    return { { path, name, QStringLiteral("text/plain") } };
}

// The audio and video tools, with the media library's encode code that the app's
// native runs use too.
QList<Output> mediaTool(const QString &slug, const QList<Input> &inputs, const Options &options, const QString &folder,
                        const Progress &progress, const Stopped &stopped)
{
    QList<QString> paths;
    for (const Input &input : inputs)
        paths.append(input.path);
    // The encoders report every frame; the job's view needs whole percents only.
    auto last = std::make_shared<int>(-1);
    const auto fraction = [progress, last](double f) {
        // Truncates, so 0.421 and 0.429 are both 42 and the second is dropped, and 100 is reported
        // only when the fraction reaches 1.
        const int percent = int(100 * f);
        if (percent == *last)
            return;
        *last = percent;
        progress(percent);
    };
    const Media::ServerToolResult result = Media::runServerTool(slug, paths, options, folder, stopped, fraction);
    if (!result.ok()) {
        qCDebug(lcJobTools) << slug << "failed:" << result.message;
        throw Failure { result.failureCode };
    }
    QList<Output> outputs;
    // Pairs results with inputs by position, so the media library has to return them in input
    // order and no more of them than there are inputs.
    for (qsizetype i = 0; i < result.outputs.size(); ++i) {
        // The stored input is named after its index; the result is named after the
        // file the client sent, with the tool's ending ("-compressed.mp3", ".mp4").
        const QString path = result.outputs.at(i);
        const QString stored = QFileInfo(inputs.at(i).path).completeBaseName();
        // Relies on the result's file name starting with the stored input's base name:
        // "0-compressed.mp3" made from "0.wav" leaves "-compressed.mp3", and a client's "talk.wav"
        // becomes "talk-compressed.mp3".
        const QString ending = QFileInfo(path).fileName().mid(stored.size());
        const QString type
            = suffixOf(path) == QLatin1String("mp3") ? QStringLiteral("audio/mpeg") : QStringLiteral("video/mp4");
        outputs.append({ path, baseOf(inputs.at(i).name) + ending, type });
    }
    return outputs;
}

}

// Scores each sentence by how frequent its words are in the whole text, then keeps the best
// `count`. Fewer sentences come back when the text has fewer, and an empty string when no sentence
// holds a word that wordsOf keeps.
QString JobTools::summarize(const QString &text, int count)
{
    const QStringList sentences = sentencesOf(text);
    QHash<QString, int> frequency;
    for (const QString &sentence : sentences) {
        for (const QString &word : wordsOf(sentence))
            ++frequency[word];
    }
    QList<std::pair<double, qsizetype>> scored;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const QStringList words = wordsOf(sentences.at(i));
        if (words.isEmpty())
            continue;
        double score = 0;
        for (const QString &word : words)
            score += frequency.value(word);
        // Dividing by the root of the word count keeps long sentences from winning by length
        // alone: four words of frequency 2 score 8 / 2 = 4, nine words of frequency 1 only 9 / 3 =
        // 3.
        scored.append({ score / std::sqrt(double(words.size())), i });
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<qsizetype> chosen;
    for (const auto &[score, index] : scored.mid(0, count))
        chosen.append(index);
    // Back from score order to reading order.
    std::sort(chosen.begin(), chosen.end());
    QStringList summary;
    for (const qsizetype index : chosen)
        summary.append(sentences.at(index));
    return summary.join(QLatin1Char(' '));
}

std::optional<JobTools::Run> JobTools::find(const QString &slug)
{
    // Built once, on the first call, and only read afterwards, so worker threads can look tools up
    // at the same time.
    static const QHash<QString, Run> tools = [] {
        QHash<QString, Run> table {
            { QStringLiteral("compress-image"), compressImage }, { QStringLiteral("resize-image"), resizeImage },
            { QStringLiteral("pdf-to-jpg"), pdfToJpg },          { QStringLiteral("summarize-pdf"), summarizePdf },
            { QStringLiteral("ask-many-files"), askManyFiles },
        };
        for (const QString &media :
             { QStringLiteral("compress-audio"), QStringLiteral("video-to-mp3"), QStringLiteral("compress-video"),
               QStringLiteral("mov-to-mp4"), QStringLiteral("mute-video"), QStringLiteral("trim-video") }) {
            // The slug is captured by value, since the list it comes from is gone once the loop
            // ends while the function stays in the table.
            table.insert(media,
                         [media](const QList<Input> &inputs, const Options &options, const QString &folder,
                                 const Progress &progress, const Stopped &stopped) {
                             return mediaTool(media, inputs, options, folder, progress, stopped);
                         });
        }
        return table;
    }();
    const auto it = tools.constFind(slug);
    if (it == tools.cend())
        return std::nullopt;
    return *it;
}
