/*
 * Matches tools to staged files by the endings of their names and derives the home page's lists
 * from that. The free functions filter the catalogue by `accept` and file limits, then rank the
 * result by a fixed list for the first file's type. Query keeps the inputs of one state and builds
 * its answers on each other: suggestions decide whether the deck is mixed, that decides the picks,
 * and the picks are left out of the top suggestions. The answers fill mutable slots without a
 * lock, so a Query belongs to one thread at a time.
 */
#include "suggestions.h"

#include "filekinds.h"
#include "runner.h"

#include <QSet>

#include <algorithm>

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) takes the whole path. For "/tmp/Scan.PDF" the
// result is "scan.pdf". Entries in `accept` are compared as stored, so they match only if they are
// lower case.
QString lowerName(const QUrl &file)
{
    const QString path = file.path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
}

// A deck's names, lower-cased, and the distinct parts of them from their first dot:
// a name ends with an ending that starts with a dot exactly when that part does, and
// a deck of a thousand files has only a few such parts.
struct LowerNames {
    QStringList names;
    QStringList tails;
};

LowerNames lowerNames(const QList<QUrl> &files)
{
    LowerNames lower;
    lower.names.reserve(files.size());
    QSet<QString> seen;
    for (const QUrl &file : files) {
        QString name = lowerName(file);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // "archive.tar.gz" gives the tail ".tar.gz", cut at the first dot, so that both ".gz" and
        // ".tar.gz" can still match. A name without a dot gives an empty tail, which must stay in
        // the list: it makes every dotted ending fail, as the full name would.
        const QString tail = dot < 0 ? QString() : name.mid(dot);
        if (!seen.contains(tail)) {
            seen.insert(tail);
            lower.tails.append(tail);
        }
        lower.names.append(std::move(name));
    }
    return lower;
}

bool takesName(const Tool &tool, const QString &lowerName)
{
    return std::any_of(tool.accept.begin(), tool.accept.end(),
                       [&](const QString &ending) { return lowerName.endsWith(ending); });
}

bool takesAllNames(const Tool &tool, const LowerNames &lower)
{
    if (tool.accept.contains(QStringLiteral("*")))
        return true;
    // Tails can stand in for names only when each ending starts with a dot. An ending such as
    // "pdf" also matches "mypdf", which has no dot, so one such entry sends the test back to the
    // full names. With an empty `accept`, no name is taken.
    const bool dotted = std::all_of(tool.accept.begin(), tool.accept.end(),
                                    [](const QString &ending) { return ending.startsWith(QLatin1Char('.')); });
    const QStringList &names = dotted ? lower.tails : lower.names;
    return std::all_of(names.begin(), names.end(), [&](const QString &name) { return takesName(tool, name); });
}

// The answer in `slot`, worked out by `make` on the first read.
template<typename T, typename Make> T memo(std::optional<T> &slot, Make make)
{
    // An empty list or false also fills the slot, so those answers are not worked out again.
    // `make` runs before the slot is filled, so it must not lead back to the same query, or the
    // calls would recurse without end.
    if (!slot)
        slot = make();
    return *slot;
}

QString lowerExtension(const QUrl &file)
{
    return pathExtension(file).toLower();
}

QStringList slugsOf(const QList<Tool> &tools)
{
    QStringList slugs;
    slugs.reserve(tools.size());
    for (const Tool &tool : tools)
        slugs.append(tool.slug);
    return slugs;
}

QList<Tool> firstN(QList<Tool> tools, qsizetype n)
{
    if (tools.size() > n)
        tools.resize(n);
    return tools;
}

}

const QStringList &Suggestions::popularSlugs()
{
    static const QStringList slugs {
        QStringLiteral("compress-pdf"), QStringLiteral("merge-pdf"),      QStringLiteral("pdf-to-word"),
        QStringLiteral("jpg-to-pdf"),   QStringLiteral("compress-image"), QStringLiteral("remove-background"),
        QStringLiteral("word-to-pdf"),  QStringLiteral("split-pdf"),      QStringLiteral("compress-video"),
        QStringLiteral("sign-pdf"),
    };
    return slugs;
}

const QStringList &Suggestions::featuredSlugs()
{
    static const QStringList slugs {
        QStringLiteral("add-music-to-video"), QStringLiteral("slideshow-maker"), QStringLiteral("audio-to-text"),
        QStringLiteral("summarize-pdf"),      QStringLiteral("ask-many-files"),  QStringLiteral("translate-document"),
    };
    return slugs;
}

bool Suggestions::takes(const Tool &tool, const QUrl &file)
{
    if (tool.accept.contains(QStringLiteral("*")))
        return true;
    return takesName(tool, lowerName(file));
}

bool Suggestions::takesAll(const Tool &tool, const QList<QUrl> &files)
{
    // For an empty list this is true, so callers that need at least one file must check for that
    // themselves.
    return std::all_of(files.begin(), files.end(), [&](const QUrl &file) { return takes(tool, file); });
}

QStringList Suggestions::suggestedSlugs(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return {};
    // Only the first file counts here, so a JPG followed by a PDF gets the image list. The slugs
    // are mere candidates: whether the catalogue has them and they take the files is settled
    // elsewhere.
    const QString extension = lowerExtension(files.first());
    auto is = [&](std::initializer_list<const char *> extensions) {
        return std::any_of(extensions.begin(), extensions.end(),
                           [&](const char *e) { return extension == QLatin1String(e); });
    };
    auto list = [](std::initializer_list<const char *> slugs) {
        QStringList result;
        for (const char *slug : slugs)
            result.append(QString::fromLatin1(slug));
        return result;
    };
    // A single PDF and several PDFs get separate lists, because merging is the likeliest wish for
    // several and has no place in the list for one.
    if (extension == QLatin1String("pdf") && files.size() == 1)
        return list({ "compress-pdf", "pdf-to-word", "summarize-pdf", "split-pdf", "sign-pdf", "edit-pdf",
                      "organize-pdf", "pdf-to-jpg", "protect-pdf", "rotate-pdf", "ocr-pdf", "add-page-numbers" });
    if (extension == QLatin1String("pdf"))
        return list({ "merge-pdf", "compress-pdf", "ask-many-files", "protect-pdf", "sign-pdf", "pdf-to-word",
                      "pdf-to-jpg", "rotate-pdf", "add-page-numbers", "ocr-pdf", "watermark-pdf", "unlock-pdf" });
    if (is({ "jpg", "jpeg", "png", "heic", "webp" }))
        return list({ "compress-image", "resize-image", "jpg-to-pdf", "remove-background", "convert-image",
                      "crop-image", "heic-to-jpg", "upscale-image", "rotate-image", "watermark-image" });
    if (is({ "doc", "docx" }))
        return list({ "word-to-pdf", "compress-office", "summarize-document", "translate-document" });
    if (is({ "mov", "mp4", "m4v" }))
        return list({ "compress-video", "video-to-mp3", "video-to-gif", "video-to-text", "convert-video", "trim-video",
                      "auto-subtitles", "mute-video" });
    if (is({ "mp3", "wav", "m4a" }))
        return list({ "audio-to-text", "convert-audio", "compress-audio", "trim-audio" });
    return {};
}

QList<Tool> Suggestions::suggestions(const QList<Tool> &catalogue, const QList<QUrl> &files)
{
    if (files.isEmpty())
        return {};
    // Each name once, not once per tool: a deck can hold thousands of files.
    const LowerNames names = lowerNames(files);
    QList<Tool> kept;
    for (const Tool &tool : catalogue) {
        // A tool that takes anything says nothing about these files in particular.
        if (tool.accept.contains(QStringLiteral("*")))
            continue;
        if (!takesAllNames(tool, names))
            continue;
        // A small limit rules a tool out, a limit of 20 or more does not: with 12 files a tool for
        // 10 is dropped, while with 25 files a tool for 20 is still offered. Code that runs a
        // suggested tool can therefore meet more files than `maxFiles`.
        if (tool.maxFiles < files.size() && tool.maxFiles < 20)
            continue;
        // Tools that ask for no file at all are not answers to a set of files.
        if (tool.minFiles < 1)
            continue;
        kept.append(tool);
    }
    const QStringList order = suggestedSlugs(files);
    auto rank = [&](const Tool &tool) {
        const qsizetype at = order.indexOf(tool.slug);
        // Unlisted tools share rank 99 and so follow the listed ones. The longest list in
        // suggestedSlugs has 12 entries; 99 must stay above any list's last index.
        return at < 0 ? qsizetype(99) : at;
    };
    // Ties, in practice the unlisted tools, are ordered by title with a case-sensitive comparison;
    // equal titles keep their catalogue order.
    std::stable_sort(kept.begin(), kept.end(), [&](const Tool &a, const Tool &b) {
        const qsizetype ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return a.title() < b.title();
    });
    return kept;
}

QList<Tool> Suggestions::toolsFor(const QList<Tool> &catalogue, const QStringList &slugs)
{
    QList<Tool> tools;
    for (const QString &slug : slugs) {
        // The first catalogue entry with the slug wins. A slug given twice yields its tool twice,
        // as nothing here removes duplicates.
        const auto found
            = std::find_if(catalogue.begin(), catalogue.end(), [&](const Tool &tool) { return tool.slug == slug; });
        if (found != catalogue.end())
            tools.append(*found);
    }
    return tools;
}

Suggestions::Query::Query(QList<Tool> catalogue, QList<QUrl> staged, QStringList recentSlugs)
    : m_catalogue(std::move(catalogue))
    , m_staged(std::move(staged))
    , m_recentSlugs(std::move(recentSlugs))
{
}

QList<Tool> Suggestions::Query::suggestions() const
{
    return memo(m_suggestions, [&] { return Suggestions::suggestions(m_catalogue, m_staged); });
}

QList<Tool> Suggestions::Query::topSuggestions() const
{
    return memo(m_topSuggestions, [&]() -> QList<Tool> {
        if (m_staged.isEmpty())
            return {};
        // The home page shows these below the picks as more tools, so a pick never repeats.
        const QStringList listed = suggestedSlugs(m_staged);
        // With one PDF on an unmixed deck, and a catalogue whose tools fit, the picks are
        // compress-pdf, pdf-to-word and summarize-pdf, and this list goes on with split-pdf,
        // sign-pdf and edit-pdf. Unlisted suggestions are left out even if fewer than three
        // remain.
        const QStringList picked = slugsOf(picks());
        QList<Tool> result;
        for (const Tool &tool : suggestions()) {
            if (listed.contains(tool.slug) && !picked.contains(tool.slug))
                result.append(tool);
        }
        return firstN(result, 3);
    });
}

bool Suggestions::Query::deckIsMixed() const
{
    return memo(m_deckIsMixed, [&] {
        if (m_staged.isEmpty())
            return false;
        // A deck of one kind also counts as mixed when no suggestion fits all of it, such as
        // photos in two formats that no tool takes together. The page then falls back to groups
        // instead of showing an empty list.
        return isMixedKinds(m_staged) || suggestions().isEmpty();
    });
}

QList<Tool> Suggestions::Query::deckTools() const
{
    // An empty or mixed deck gets the whole catalogue, as there is no narrower list that would
    // suit it.
    if (m_staged.isEmpty() || deckIsMixed())
        return m_catalogue;
    return suggestions();
}

QList<Tool> Suggestions::Query::picks() const
{
    // The source depends on the deck: popular tools when it is empty, featured tools when it is
    // mixed, otherwise the best suggestions. topSuggestions() and this must not call each other in
    // a circle, so picks never reads the top suggestions.
    return memo(m_picks, [&] {
        if (m_staged.isEmpty())
            return firstN(popularTools(), 3);
        if (deckIsMixed())
            return firstN(featuredTools(), 3);
        return firstN(suggestions(), 3);
    });
}

QList<Tool> Suggestions::Query::popularTools() const
{
    return toolsFor(m_catalogue, popularSlugs());
}

QList<Tool> Suggestions::Query::featuredTools() const
{
    return memo(m_featuredTools, [&]() -> QList<Tool> {
        if (m_staged.isEmpty())
            return {};
        const QStringList suggested = slugsOf(suggestions());
        QStringList slugs;
        // Filtering the fixed list keeps its order, whatever the rank among the suggestions. If no
        // tool fits the whole deck, this is empty, and so are the picks of that deck.
        for (const QString &slug : featuredSlugs()) {
            if (suggested.contains(slug))
                slugs.append(slug);
        }
        return toolsFor(m_catalogue, slugs);
    });
}

QList<Tool> Suggestions::Query::recentTools() const
{
    return memo(m_recentTools, [&] { return toolsFor(m_catalogue, m_recentSlugs); });
}

QList<Tool> Suggestions::Query::recentToolsForDeck() const
{
    return memo(m_recentToolsForDeck, [&] {
        const QList<Tool> recent = recentTools();
        if (m_staged.isEmpty())
            return recent;
        QList<Tool> result;
        // On a mixed deck a recent tool stays if it can take one whole group. Here `maxFiles` is
        // applied strictly, without the allowance for limits of 20 and more in suggestions(): for
        // a group of three PDFs, a PDF tool for one file is dropped and one for five is kept. A
        // tool that accepts "*" can qualify here too.
        if (deckIsMixed()) {
            QList<LowerNames> groups;
            // The names are prepared once per group, before the loop over the tools, to avoid
            // lower-casing them again for each tool.
            for (const QList<QUrl> &group : kindsOf(m_staged))
                groups.append(lowerNames(group));
            for (const Tool &tool : recent) {
                const bool fits = std::any_of(groups.begin(), groups.end(), [&](const LowerNames &names) {
                    return names.names.size() <= tool.maxFiles && takesAllNames(tool, names);
                });
                if (fits)
                    result.append(tool);
            }
            return result;
        }
        const QStringList listed = slugsOf(deckTools());
        for (const Tool &tool : recent) {
            if (listed.contains(tool.slug))
                result.append(tool);
        }
        return result;
    });
}

QList<Suggestions::DeckGroup> Suggestions::Query::deckGroups() const
{
    return memo(m_deckGroups, [&] { return makeDeckGroups(); });
}

QList<Suggestions::DeckGroup> Suggestions::Query::makeDeckGroups() const
{
    // These are the tools that picks() shows for a mixed deck, so the groups below do not repeat
    // them.
    const QStringList excluded = slugsOf(firstN(featuredTools(), 3));
    auto toolsForFiles = [&](const QList<QUrl> &files) {
        QList<Tool> tools;
        for (const Tool &tool : Suggestions::suggestions(m_catalogue, files)) {
            if (!excluded.contains(tool.slug))
                tools.append(tool);
        }
        return firstN(tools, 6);
    };

    QList<DeckGroup> groups;
    for (const QList<QUrl> &kind : kindsOf(m_staged)) {
        const QList<Tool> tools = toolsForFiles(kind);
        // A group without tools is never emitted, but a kind can also end up here because its only
        // tools were excluded as picks.
        if (!tools.isEmpty()) {
            groups.append(DeckGroup { kind, tools });
            continue;
        }
        // No tool takes the whole kind (say PNG and HEIC photos): offer what fits
        // each format on its own.
        QStringList extensions;
        QList<QList<QUrl>> byExtension;
        for (const QUrl &file : kind) {
            QString extension = lowerExtension(file);
            // Both spellings name one format, so "a.jpg" and "b.jpeg" must land in the same group.
            if (extension == QLatin1String("jpeg"))
                extension = QStringLiteral("jpg");
            // `extensions` and `byExtension` run in parallel: an extension's index is also the
            // index of its files. Both must be appended to together; this also keeps the groups in
            // order of first appearance.
            qsizetype at = extensions.indexOf(extension);
            if (at < 0) {
                extensions.append(extension);
                byExtension.append(QList<QUrl>());
                at = extensions.size() - 1;
            }
            byExtension[at].append(file);
        }
        for (const QList<QUrl> &files : byExtension) {
            const QList<Tool> subTools = toolsForFiles(files);
            // Files whose format has no tool of its own are left out, so the groups together need
            // not cover the deck.
            if (!subTools.isEmpty())
                groups.append(DeckGroup { files, subTools });
        }
    }
    return groups;
}

bool Suggestions::orderMatters(const std::optional<Tool> &tool)
{
    return tool && Runner::joinsFiles(*tool);
}
