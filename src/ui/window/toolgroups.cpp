#include "toolgroups.h"

#include "palette.h"
#include "texts.h"

QString ToolGroup::titleText() const
{
    return Texts::tr(title);
}

QString ToolGroup::tabText() const
{
    return Texts::tr(tab);
}

QString ToolGroup::noteText() const
{
    return Texts::tr(note);
}

const QList<ToolGroup> &ToolGroup::all()
{
    // The sentences are marked here so that the translation tables list them.
    static const QList<ToolGroup> groups {
        { QStringLiteral("organize"), QT_TRANSLATE_NOOP("Lumaro", "Organize pages"),
          QT_TRANSLATE_NOOP("Lumaro", "Organize"), QT_TRANSLATE_NOOP("Lumaro", "Order, split, trim"),
          QStringLiteral("pdf") },
        { QStringLiteral("edit"), QT_TRANSLATE_NOOP("Lumaro", "Edit and fill"), QT_TRANSLATE_NOOP("Lumaro", "Edit"),
          QT_TRANSLATE_NOOP("Lumaro", "Write on them"), QStringLiteral("pdf") },
        { QStringLiteral("optimize"), QT_TRANSLATE_NOOP("Lumaro", "Optimize and fix"),
          QT_TRANSLATE_NOOP("Lumaro", "Optimize"), QT_TRANSLATE_NOOP("Lumaro", "Lighter, cleaner"),
          QStringLiteral("pdf") },
        { QStringLiteral("protect"), QT_TRANSLATE_NOOP("Lumaro", "Protect"), QT_TRANSLATE_NOOP("Lumaro", "Protect"),
          QT_TRANSLATE_NOOP("Lumaro", "Lock, redact, check"), QStringLiteral("archive") },
        { QStringLiteral("convert"), QT_TRANSLATE_NOOP("Lumaro", "Convert"), QT_TRANSLATE_NOOP("Lumaro", "Convert"),
          QT_TRANSLATE_NOOP("Lumaro", "Into other formats"), QStringLiteral("word") },
        { QStringLiteral("images"), QT_TRANSLATE_NOOP("Lumaro", "Images"), QT_TRANSLATE_NOOP("Lumaro", "Images"),
          QT_TRANSLATE_NOOP("Lumaro", "Resize, retouch, create"), QStringLiteral("image") },
        { QStringLiteral("media"), QT_TRANSLATE_NOOP("Lumaro", "Video and audio"), QT_TRANSLATE_NOOP("Lumaro", "Media"),
          QT_TRANSLATE_NOOP("Lumaro", "Cut, compress, convert"), QStringLiteral("video") },
        { QStringLiteral("documents"), QT_TRANSLATE_NOOP("Lumaro", "Documents and files"),
          QT_TRANSLATE_NOOP("Lumaro", "Documents"), QT_TRANSLATE_NOOP("Lumaro", "Word, sheets, archives"),
          QStringLiteral("word") },
        { QStringLiteral("ai"), QT_TRANSLATE_NOOP("Lumaro", "Ask the AI"), QT_TRANSLATE_NOOP("Lumaro", "AI"),
          QT_TRANSLATE_NOOP("Lumaro", "It reads, you skim"), QStringLiteral("ai") },
    };
    return groups;
}

std::optional<ToolGroup> ToolGroup::find(const QString &key)
{
    for (const ToolGroup &group : all()) {
        if (group.key == key)
            return group;
    }
    return std::nullopt;
}

const QMap<QString, QSet<QString>> &ToolGroup::family()
{
    static const QMap<QString, QSet<QString>> sets {
        { QStringLiteral("organize"),
          { QStringLiteral("merge-pdf"), QStringLiteral("split-pdf"), QStringLiteral("organize-pdf"),
            QStringLiteral("delete-pdf-pages"), QStringLiteral("extract-pdf-pages"), QStringLiteral("rotate-pdf"),
            QStringLiteral("crop-pdf"), QStringLiteral("n-up-pdf"), QStringLiteral("interleave-pdf"),
            QStringLiteral("reverse-pdf"), QStringLiteral("remove-blank-pages"), QStringLiteral("pdf-booklet"),
            QStringLiteral("insert-pdf-pages"), QStringLiteral("split-pdf-by-size"),
            QStringLiteral("alternate-mix-pdf") } },
        { QStringLiteral("edit"),
          { QStringLiteral("edit-pdf"), QStringLiteral("sign-pdf"), QStringLiteral("annotate-pdf"),
            QStringLiteral("add-page-numbers"), QStringLiteral("watermark-pdf"), QStringLiteral("header-footer-pdf"),
            QStringLiteral("fill-pdf-form"), QStringLiteral("ocr-pdf"), QStringLiteral("stamp-pdf"),
            QStringLiteral("find-replace-pdf"), QStringLiteral("bates-numbering"), QStringLiteral("add-image-to-pdf"),
            QStringLiteral("add-text-to-pdf"), QStringLiteral("pdf-bookmarks") } },
        { QStringLiteral("optimize"),
          { QStringLiteral("compress-pdf"), QStringLiteral("compress-pdf-to-size"), QStringLiteral("repair-pdf"),
            QStringLiteral("flatten-pdf"), QStringLiteral("grayscale-pdf"), QStringLiteral("compare-pdf"),
            QStringLiteral("auto-rotate-pdf"), QStringLiteral("pdf-preflight"), QStringLiteral("pdf-to-pdfa"),
            QStringLiteral("clean-scan"), QStringLiteral("deskew-pdf"), QStringLiteral("linearize-pdf") } },
        { QStringLiteral("protect"),
          { QStringLiteral("protect-pdf"), QStringLiteral("unlock-pdf"), QStringLiteral("redact-pdf"),
            QStringLiteral("sanitize-pdf"), QStringLiteral("remove-pdf-metadata"), QStringLiteral("leak-watermark-pdf"),
            QStringLiteral("scan-pdf-malware"), QStringLiteral("tamper-check-pdf"), QStringLiteral("pdf-permissions"),
            QStringLiteral("verify-pdf-signature"), QStringLiteral("remove-pdf-restrictions"),
            QStringLiteral("checksum"), QStringLiteral("encrypt-file"), QStringLiteral("decrypt-file") } },
    };
    return sets;
}

QString ToolGroup::keyForTool(const Tool &tool)
{
    // The slug sets come first, so an AI tool such as "ocr-pdf" stays in its group.
    static const QStringList setOrder { QStringLiteral("organize"), QStringLiteral("edit"), QStringLiteral("optimize"),
                                        QStringLiteral("protect") };
    for (const QString &key : setOrder) {
        if (family().value(key).contains(tool.slug))
            return key;
    }
    if (tool.family == QLatin1String("ai") || tool.mode == QLatin1String("ai"))
        return QStringLiteral("ai");
    if (tool.slug.contains(QLatin1String("-to-")) || tool.slug.endsWith(QLatin1String("converter"))
        || tool.slug.startsWith(QLatin1String("convert-")))
        return QStringLiteral("convert");
    if (tool.family == QLatin1String("image"))
        return QStringLiteral("images");
    if (tool.family == QLatin1String("video") || tool.family == QLatin1String("audio"))
        return QStringLiteral("media");
    if (tool.family == QLatin1String("pdf") || tool.family == QLatin1String("sign"))
        return QStringLiteral("edit");
    return QStringLiteral("documents");
}

QMap<QString, int> groupCounts(const QList<Tool> &tools)
{
    QMap<QString, int> counts;
    for (const Tool &tool : tools)
        ++counts[ToolGroup::keyForTool(tool)];
    return counts;
}

QString groupSymbol(const QString &key)
{
    static const QMap<QString, QString> symbols {
        { QStringLiteral("organize"), QStringLiteral("doc.on.doc") },
        { QStringLiteral("edit"), QStringLiteral("pencil.line") },
        { QStringLiteral("optimize"), QStringLiteral("arrow.down.right.and.arrow.up.left") },
        { QStringLiteral("protect"), QStringLiteral("lock") },
        { QStringLiteral("convert"), QStringLiteral("arrow.triangle.2.circlepath") },
        { QStringLiteral("images"), QStringLiteral("photo") },
        { QStringLiteral("media"), QStringLiteral("film") },
        { QStringLiteral("documents"), QStringLiteral("doc.text") },
        { QStringLiteral("ai"), QStringLiteral("sparkles") },
    };
    return symbols.value(key, QStringLiteral("folder"));
}

namespace ModeStyles {

ModeStyle forTool(const Tool &tool, const QSet<QString> &engineTools, const QSet<QString> &nativeSlugs)
{
    if (tool.mode == QLatin1String("ai"))
        return ModeStyle::ai;
    if (tool.editor.value_or(false) || engineTools.contains(tool.slug) || nativeSlugs.contains(tool.slug))
        return ModeStyle::mac;
    return ModeStyle::server;
}

QString symbol(ModeStyle mode)
{
    switch (mode) {
    case ModeStyle::mac:
        return QStringLiteral("laptopcomputer");
    case ModeStyle::server:
        return QStringLiteral("icloud");
    case ModeStyle::ai:
        return QStringLiteral("sparkles");
    }
    return {};
}

const char *caption(ModeStyle mode)
{
    switch (mode) {
    case ModeStyle::mac:
        return QT_TRANSLATE_NOOP("Lumaro", "On this computer");
    case ModeStyle::server:
        return QT_TRANSLATE_NOOP("Lumaro", "Server");
    case ModeStyle::ai:
        return QT_TRANSLATE_NOOP("Lumaro", "AI");
    }
    return "";
}

Colors colors(ModeStyle mode)
{
    switch (mode) {
    case ModeStyle::mac:
        return { 0x0B7A43, 0x6FDC9C, 0xE9F7EF, 0x13301F };
    case ModeStyle::server:
        return { 0x4A4F5C, 0xC2C6D0, 0xF1F3F7, 0x26282E };
    case ModeStyle::ai:
        return { 0x0E6178, 0x5FC4DC, 0xE2F3F6, 0x12303A };
    }
    return {};
}

}

namespace ToolLooks {

QString colorFamily(const Tool &tool)
{
    if (tool.slug == QLatin1String("sign-pdf") || tool.slug.startsWith(QLatin1String("sign")))
        return QStringLiteral("sign");
    const QString key = ToolGroup::keyForTool(tool);
    if (key == QLatin1String("convert")) {
        static const char *const imageWords[] = { "jpg", "png", "image", "webp", "tiff", "svg", "gif", "heic" };
        const QString output = tool.output.toLower();
        for (const char *word : imageWords) {
            if (output.contains(QLatin1String(word)))
                return QStringLiteral("image");
        }
    }
    if (key == QLatin1String("media"))
        return tool.family == QLatin1String("audio") ? QStringLiteral("audio") : QStringLiteral("video");
    if (const auto group = ToolGroup::find(key))
        return group->fam;
    return tool.family;
}

QColor colors(const Tool &tool, bool dark)
{
    return Palette::familyColors(colorFamily(tool), dark);
}

QString symbol(const Tool &tool)
{
    struct Row {
        const char *keyword;
        const char *symbol;
    };
    // The first keyword found in the slug decides, so the order matters.
    static constexpr Row rows[] = {
        { "ask", "bubble.left.and.text.bubble.right" },
        { "chat", "bubble.left.and.text.bubble.right" },
        { "summar", "sparkles" },
        { "translat", "character.bubble" },
        { "explain", "info.circle" },
        { "plain-language", "text.quote" },
        { "contract", "doc.text.magnifyingglass" },
        { "mind-map", "point.3.connected.trianglepath.dotted" },
        { "study", "book.closed" },
        { "statement", "tablecells" },
        { "invoice-to", "tablecells" },
        { "interleave", "arrow.triangle.merge" },
        { "merge", "arrow.triangle.merge" },
        { "combine", "arrow.triangle.merge" },
        { "compress", "arrow.down.right.and.arrow.up.left" },
        { "split", "square.split.2x1" },
        { "n-up", "square.grid.2x2" },
        { "organize", "square.grid.2x2" },
        { "collage", "square.grid.2x2" },
        { "delete", "trash" },
        { "remove-blank", "eraser" },
        { "extract-pdf", "square.3.layers.3d" },
        { "flatten", "square.3.layers.3d" },
        { "rotate", "arrow.clockwise" },
        { "crop", "crop" },
        { "reverse", "list.bullet" },
        { "booklet", "book.closed" },
        { "epub", "book.closed" },
        { "sign", "signature" },
        { "annotate", "highlighter" },
        { "number", "number" },
        { "bates", "number" },
        { "leak-watermark", "drop" },
        { "watermark", "drop" },
        { "header", "textformat" },
        { "form", "list.bullet.rectangle" },
        { "ocr", "doc.viewfinder" },
        { "scan", "doc.viewfinder" },
        { "deskew", "doc.viewfinder" },
        { "stamp", "seal" },
        { "find-replace", "magnifyingglass" },
        { "repair", "wrench.adjustable" },
        { "grayscale", "paintpalette" },
        { "color", "paintpalette" },
        { "compare", "rectangle.split.2x1" },
        { "preflight", "checkmark.seal" },
        { "verify", "checkmark.seal" },
        { "tamper", "checkmark.seal" },
        { "checksum", "checkmark.seal" },
        { "pdfa", "archivebox" },
        { "zip", "archivebox" },
        { "archive", "archivebox" },
        { "linearize", "link" },
        { "unlock", "lock.open" },
        { "restriction", "lock.open" },
        { "protect", "lock" },
        { "permission", "lock" },
        { "encrypt", "lock" },
        { "redact", "eye.slash" },
        { "blur", "eye.slash" },
        { "sanitize", "checkmark.shield" },
        { "malware", "checkmark.shield" },
        { "metadata", "eraser" },
        { "exif", "info.circle" },
        { "edit", "pencil.line" },
        { "background", "person.crop.rectangle" },
        { "resize", "arrow.up.left.and.arrow.down.right" },
        { "qr", "qrcode" },
        { "font", "textformat.alt" },
        { "gif", "photo.stack" },
        { "to-word", "doc.text" },
        { "word", "doc.text" },
        { "excel", "tablecells" },
        { "csv", "tablecells" },
        { "powerpoint", "rectangle.on.rectangle" },
        { "markdown", "chevron.left.forwardslash.chevron.right" },
        { "html", "chevron.left.forwardslash.chevron.right" },
        { "json", "chevron.left.forwardslash.chevron.right" },
        { "code", "chevron.left.forwardslash.chevron.right" },
        { "text", "textformat" },
        { "trim", "scissors" },
        { "mute", "speaker.slash" },
        { "video", "film" },
        { "mp4", "film" },
        { "mov", "film" },
        { "audio", "waveform" },
        { "mp3", "waveform" },
        { "voice", "mic" },
        { "jpg", "photo" },
        { "png", "photo" },
        { "image", "photo" },
        { "heic", "photo" },
        { "webp", "photo" },
        { "svg", "photo" },
        { "tiff", "photo" },
        { "photo", "photo" },
    };
    static_assert(std::size(rows) == 96);
    for (const Row &row : rows) {
        if (tool.slug.contains(QLatin1String(row.keyword)))
            return QLatin1String(row.symbol);
    }
    static const QMap<QString, QString> byFamily {
        { QStringLiteral("image"), QStringLiteral("photo") },
        { QStringLiteral("video"), QStringLiteral("film") },
        { QStringLiteral("audio"), QStringLiteral("waveform") },
        { QStringLiteral("ai"), QStringLiteral("sparkles") },
        { QStringLiteral("archive"), QStringLiteral("archivebox") },
        { QStringLiteral("sign"), QStringLiteral("signature") },
    };
    return byFamily.value(tool.family, QStringLiteral("doc"));
}

QString extensionFamily(const QString &extension)
{
    const QString ext = extension.toLower();
    static const QList<QPair<QString, QStringList>> rows {
        { QStringLiteral("pdf"), { QStringLiteral("pdf") } },
        { QStringLiteral("word"),
          { QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("odt"), QStringLiteral("rtf"),
            QStringLiteral("txt"), QStringLiteral("pages") } },
        { QStringLiteral("image"),
          { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"),
            QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("tif"), QStringLiteral("tiff"),
            QStringLiteral("avif"), QStringLiteral("bmp"), QStringLiteral("svg") } },
        { QStringLiteral("video"),
          { QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
            QStringLiteral("mkv"), QStringLiteral("avi") } },
        { QStringLiteral("audio"),
          { QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"), QStringLiteral("aac"),
            QStringLiteral("flac"), QStringLiteral("ogg") } },
    };
    for (const auto &row : rows) {
        if (row.second.contains(ext))
            return row.first;
    }
    return QStringLiteral("archive");
}

}
