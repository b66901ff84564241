/*
 * Sorts files into kinds by their extension and derives from that how a selection is grouped,
 * titled and offered conversions. Extensions come from the last part of the URL's path and are
 * lower-cased before they are looked up in the fixed sets; file contents are not read. Other
 * functions classify tools by family or slug and word the notices about files that exceed a run's
 * limit. A separate hand-written parser reads ISO timestamps into UTC times.
 */
#include "filekinds.h"

#include "config.h"
#include "filenames.h"
#include "texts.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
// Entries in these sets are lower case without a dot, so callers must lower-case an extension
// before looking it up.
const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("avif"), QStringLiteral("bmp"), QStringLiteral("svg"),
    };
    return set;
}

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> set {
        QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("m4v"),
        QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"),
    };
    return set;
}

const QSet<QString> &audioExtensions()
{
    static const QSet<QString> set {
        QStringLiteral("mp3"),  QStringLiteral("wav"), QStringLiteral("m4a"),  QStringLiteral("aac"),
        QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("aiff"),
    };
    return set;
}

const QSet<QString> &documentExtensions()
{
    static const QSet<QString> set {
        QStringLiteral("doc"),   QStringLiteral("docx"), QStringLiteral("odt"), QStringLiteral("rtf"),
        QStringLiteral("pages"), QStringLiteral("txt"),  QStringLiteral("md"),
    };
    return set;
}

// The image formats the quick conversions read: every image kind but SVG.
const QSet<QString> &convertibleImageExtensions()
{
    static const QSet<QString> set {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("gif"), QStringLiteral("avif"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("bmp"),
    };
    return set;
}

// Trailing slashes are cut first, so "/a/b/" gives "b" rather than an empty name. The root path
// "/" gives an empty text.
QString lastPathComponent(const QUrl &url)
{
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// JPEG and JPG are one format to the user.
QSet<QString> formatsOf(const QList<QUrl> &files)
{
    QSet<QString> formats;
    for (const QUrl &file : files) {
        const QString extension = pathExtension(file).toLower();
        formats.insert(extension == QLatin1String("jpeg") ? QStringLiteral("jpg") : extension);
    }
    return formats;
}

// Each accept entry is compared as a plain ending of the lower-cased file name, so it matches only
// when written in lower case. A tool with an empty accept list takes no file.
bool takes(const Tool &tool, const QUrl &file)
{
    if (tool.accept.contains(QStringLiteral("*")))
        return true;
    const QString name = lastPathComponent(file).toLower();
    for (const QString &ending : tool.accept) {
        if (name.endsWith(ending))
            return true;
    }
    return false;
}
}

// Keeps the letter case of the file name; code that compares extensions lowers it first.
QString pathExtension(const QUrl &url)
{
    return FileNames::extension(lastPathComponent(url));
}

QString fileKind(const QUrl &url)
{
    const QString extension = pathExtension(url).toLower();
    if (imageExtensions().contains(extension))
        return QStringLiteral("image");
    if (videoExtensions().contains(extension))
        return QStringLiteral("video");
    if (audioExtensions().contains(extension))
        return QStringLiteral("audio");
    if (documentExtensions().contains(extension))
        return QStringLiteral("doc");
    // An extension outside the four sets is a kind of its own, so two zip files belong together
    // but a zip and a pdf are mixed.
    return extension;
}

bool isMixedKinds(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return false;
    const QString first = fileKind(files.first());
    for (const QUrl &file : files) {
        if (fileKind(file) != first)
            return true;
    }
    return false;
}

// Groups appear in the order in which their kind is first met, and files keep their order within a
// group: a.jpg, b.pdf, c.png gives [a.jpg, c.png] and [b.pdf].
QList<QList<QUrl>> kindsOf(const QList<QUrl> &files)
{
    QList<QList<QUrl>> groups;
    QHash<QString, qsizetype> groupOfKind;
    for (const QUrl &file : files) {
        const QString kind = fileKind(file);
        auto it = groupOfKind.constFind(kind);
        if (it == groupOfKind.cend()) {
            // The size before the append is the index of the new group. The hash keeps indexes
            // because appending may move the groups in memory.
            it = groupOfKind.insert(kind, groups.size());
            groups.append(QList<QUrl>());
        }
        groups[*it].append(file);
    }
    return groups;
}

QString batchKind(const QString &family)
{
    if (family == QLatin1String("image") || family == QLatin1String("video") || family == QLatin1String("audio"))
        return family;
    if (family == QLatin1String("pdf") || family == QLatin1String("word") || family == QLatin1String("sign"))
        return QStringLiteral("pdf");
    return QStringLiteral("other");
}

// The words are looked for anywhere in the slug, so adding one here changes the answer for every
// slug that contains it.
bool isJoinTool(const Tool &tool)
{
    static const char *const joinWords[] = {
        "merge",     "combine", "images-to",  "jpg-to-pdf", "png-to-pdf", "heic-to-pdf",
        "slideshow", "collage", "interleave", "alternate",  "mix",
    };
    for (const char *word : joinWords) {
        if (tool.slug.contains(QLatin1StringView(word)))
            return true;
    }
    return false;
}

QString batchNotice(const Tool &tool, qint64 limit, qint64 waiting)
{
    // The limit is passed as the count, not through arg(), so that a translation can choose its
    // plural form.
    const QString first = Texts::tr("Up to %n files at once.", nullptr, int(limit));
    QString second;
    if (isJoinTool(tool)) {
        second = waiting == 1 ? Texts::tr("1 more can't join this file on your plan.")
                              : Texts::tr("%1 more can't join this file on your plan.").arg(waiting);
    } else {
        second = waiting == 1 ? Texts::tr("1 more is waiting for the next run.")
                              : Texts::tr("%1 more are waiting for the next run.").arg(waiting);
    }
    return first + QLatin1Char(' ') + second;
}

QString runNextLabel(qint64 waiting)
{
    if (waiting == 1)
        return Texts::tr("Run the last one");
    return Texts::tr("Run the next %1").arg(waiting);
}

QString kindSectionTitle(const QList<QUrl> &files)
{
    if (files.size() == 1)
        return Texts::tr("For %1").arg(lastPathComponent(files.first()));
    const QSet<QString> formats = formatsOf(files);
    // Files without an extension share the empty one; naming it would leave a gap in
    // the sentence, so they get the general wording.
    if (formats.size() == 1 && !formats.begin()->isEmpty()) {
        // Since jpg and jpeg count as one format, the label comes from the first file: b.jpeg
        // followed by a.jpg reads "JPEG". Passing both values in one arg() call keeps a percent
        // sign in the extension from being taken as a placeholder.
        return Texts::tr("For the %1 %2 files")
            .arg(QString::number(files.size()), pathExtension(files.first()).toUpper());
    }
    return Texts::tr("For these %1 files").arg(files.size());
}

// Returns nothing unless the whole text fits. For example, 1970-01-02T01:00:00+02:00 is one day
// (86400000 ms) plus 3600000 ms, less an offset of 7200000 ms: 82800000, or 23:00 UTC on the first
// of January.
std::optional<QDateTime> parseISODate(const QString &text)
{
    // Full date, "T", full time with optional fractional seconds, and a zone, read by
    // hand: a listing of My Files reads thousands of these, and a pattern match with its
    // captured texts costs as much as decoding the rest of the answer.
    const QStringView in(text);
    qsizetype at = 0;
    const auto isDigit = [&in](qsizetype i) {
        return i < in.size() && in[i].unicode() >= u'0' && in[i].unicode() <= u'9';
    };
    // Reads exactly `count` ASCII digits. On failure the cursor may already have moved, so a
    // caller has to give up the parse.
    const auto digits = [&](int count, int &value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit(at))
                return false;
            value = value * 10 + (in[at++].unicode() - u'0');
        }
        return true;
    };
    // Moves the cursor only on a match, which lets the optional fraction and the alternatives for
    // the zone be tried one after another.
    const auto mark = [&](char16_t c) {
        if (at >= in.size() || in[at].unicode() != c)
            return false;
        ++at;
        return true;
    };

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, year) || !mark(u'-') || !digits(2, month) || !mark(u'-') || !digits(2, day) || !mark(u'T')
        || !digits(2, hour) || !mark(u':') || !digits(2, minute) || !mark(u':') || !digits(2, second))
        return std::nullopt;
    // Time keeps milliseconds; finer digits are dropped.
    int milliseconds = 0;
    if (mark(u'.')) {
        const qsizetype first = at;
        for (; isDigit(at); ++at) {
            if (at - first < 3)
                milliseconds = milliseconds * 10 + (in[at].unicode() - u'0');
        }
        // A dot must be followed by at least one digit.
        if (at == first)
            return std::nullopt;
        // Short fractions are scaled up to milliseconds: ".5" reads 5 and becomes 500, while
        // ".1234567" stops at 123 and needs no scaling.
        for (qsizetype read = at - first; read < 3; ++read)
            milliseconds *= 10;
    }
    qint64 offsetSeconds = 0;
    if (!mark(u'Z')) {
        const int sign = mark(u'+') ? 1 : (mark(u'-') ? -1 : 0);
        int hours = 0, minutes = 0;
        if (sign == 0 || !digits(2, hours) || !mark(u':') || !digits(2, minutes) || hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    // Text left over after the zone makes the whole value unreadable.
    if (at != in.size())
        return std::nullopt;

    // Digits were only counted so far; QDate and QTime refuse values out of range, such as month
    // 13, 30 February or second 60.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    constexpr qint64 dayMs = 86400000;
    // Local time is ahead of UTC for a positive offset, so the offset is subtracted. Julian days
    // give whole days without consulting a time zone.
    const qint64 sinceEpoch = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * dayMs
        + time.msecsSinceStartOfDay() - offsetSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(sinceEpoch, Qt::UTC);
}

// Offers conversions for the selection as a whole: one file that is not a convertible image
// empties the list. The offers keep the order of ConvertTarget::all().
QList<QPair<ConvertTarget, Tool>>
convertTargetsFor(const QList<QUrl> &files, const std::function<std::optional<Tool>(const QString &slug)> &toolWithSlug)
{
    QList<QPair<ConvertTarget, Tool>> offered;
    if (files.isEmpty())
        return offered;
    for (const QUrl &file : files) {
        if (!convertibleImageExtensions().contains(pathExtension(file).toLower()))
            return offered;
    }
    const QSet<QString> formats = formatsOf(files);
    for (const ConvertTarget &target : ConvertTarget::all()) {
        // Converting to the format every file already has would change nothing.
        if (formats.size() == 1 && *formats.begin() == target.id)
            continue;
        const std::optional<Tool> tool = toolWithSlug(target.slug);
        // A target whose tool the lookup does not find is left out, not treated as an error.
        if (!tool)
            continue;
        // The tool's own accept list has the last word, and it must take every file.
        if (!std::all_of(files.cbegin(), files.cend(), [&tool](const QUrl &file) { return takes(*tool, file); }))
            continue;
        offered.append({ target, *tool });
    }
    return offered;
}
