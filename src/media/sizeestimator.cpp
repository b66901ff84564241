/*
 * Turns a tool's presets and the chosen files into predicted result sizes that follow the user's
 * changes. An update compares text signatures of files and values, cancels the estimate in
 * progress and starts a coroutine that owns its own Run. That coroutine waits briefly, sends the
 * model calls to worker threads and publishes figures after each examined file, so numbers sharpen
 * as it goes. Figures and the working flag change on the main thread only; the coroutine must
 * check for cancellation after an await before it writes to them.
 */
#include "sizeestimator.h"

#include "files.h"
#include "optioncheck.h"
#include "tasks.h"
#include "texts.h"

#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A compress result needs to be more than 3% smaller to count as a saving: from 1000 bytes, 960
// does and 980 reads as already small. Tools whose results can grow pass regardless.
bool showsSaving(const SizeFigure &figure)
{
    return figure.canGrow || double(figure.after) < 0.97 * double(figure.before);
}

// The map yields its keys in sorted order, so equal values give equal text whatever order they
// were set in; update() relies on this when it compares signatures.
QString valuesText(const OptionValues &values)
{
    QStringList pairs;
    for (auto it = values.cbegin(), end = values.cend(); it != end; ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    return pairs.join(QLatin1Char(','));
}

}

QString SizeFigure::shortText() const
{
    if (text)
        return *text;
    if (showsSaving(*this))
        return QString::fromUtf8("\u2248 ") + byteCountText(after);
    return Texts::tr("Already small");
}

QString SizeFigure::longText() const
{
    if (text)
        return *text;
    if (showsSaving(*this)) {
        if (files == 1)
            return Texts::tr("1 file · %1 → ≈ %2").arg(byteCountText(before), byteCountText(after));
        return Texts::tr("%1 files · %2 → ≈ %3")
            .arg(QString::number(files), byteCountText(before), byteCountText(after));
    }
    if (files == 1)
        return Texts::tr("1 file · %1, already small").arg(byteCountText(before));
    return Texts::tr("%1 files · %2, already small").arg(QString::number(files), byteCountText(before));
}

// One estimate: what it works from, and whether a newer one replaced it.
struct SizeEstimator::Run {
    QString slug;
    QString kind;
    QList<QUrl> files;
    QList<Item> items;
    // Shared with the estimator, so a model still working on a thread has a live cache even after
    // the estimator is destroyed.
    std::shared_ptr<EstimateCache> cache;
    // Set by stopRun() and read by the coroutine, both on the main thread; the workers are not
    // given it, so a plain bool is enough.
    bool cancelled = false;
};

SizeEstimator::SizeEstimator(QObject *parent)
    : QObject(parent)
    , m_cache(std::make_shared<EstimateCache>())
{
}

SizeEstimator::~SizeEstimator()
{
    // The task runs on to its next check and then finds nobody to write to.
    stopRun();
}

void SizeEstimator::setFigures(QHash<QString, SizeFigure> figures)
{
    if (figures == m_figures)
        return;
    m_figures = std::move(figures);
    Q_EMIT figuresChanged();
}

void SizeEstimator::setWorking(bool working)
{
    if (working == m_working)
        return;
    m_working = working;
    Q_EMIT workingChanged();
}

void SizeEstimator::stopRun()
{
    // The coroutine holds its own reference to the Run, so the flag must be set before this one is
    // dropped.
    if (m_run)
        m_run->cancelled = true;
    m_run.reset();
}

void SizeEstimator::update(const Tool &tool, const QList<QUrl> &files, const OptionValues &values)
{
    if (!tool.presets || !tool.presets->estimate || files.isEmpty()) {
        stopRun();
        setFigures({});
        // With the signatures emptied, choosing the same files again later counts as a change and
        // starts a new estimate.
        m_signature.clear();
        m_fileSignature.clear();
        setWorking(false);
        return;
    }
    const ToolPresets &presets = *tool.presets;

    QList<Item> items;
    for (const ToolPresets::Item &item : presets.items) {
        OptionValues chosen = values;
        chosen.insert(presets.key, item.id);
        items.append(Item { item.id, tool.applyPreset(chosen) });
    }
    if (presets.custom) {
        OptionValues custom = values;
        // Custom values are used as they stand, without applyPreset().
        custom.insert(presets.key, QStringLiteral("custom"));
        items.append(Item { QStringLiteral("custom"), custom });
    }

    QStringList fileParts;
    for (const QUrl &file : files)
        fileParts.append(file.path() + QLatin1Char('#') + QString::number(fileSize(file)));
    const QString fileSignature = fileParts.join(QLatin1Char('|'));
    QStringList itemParts;
    for (const Item &item : std::as_const(items))
        itemParts.append(item.id + QLatin1Char(':') + valuesText(item.values));
    // Reads like "/a.jpg#500|/b.jpg#700@small:quality=low;custom:quality=high": path and size of
    // each file, then each item's values.
    const QString signature = fileSignature + QLatin1Char('@') + itemParts.join(QLatin1Char(';'));

    if (signature == m_signature)
        return;
    m_signature = signature;
    // Other files make the old figures meaningless. When only options changed, they stay visible
    // until new ones replace them.
    if (fileSignature != m_fileSignature) {
        setFigures({});
        m_fileSignature = fileSignature;
    }

    stopRun();
    // Values the run would refuse (a number with a blank before it) have no size to
    // give: a figure for them would be that of values the run never uses.
    QHash<QString, SizeFigure> kept = m_figures;
    // Runs backwards so that removeAt() does not shift items still to be visited.
    for (qsizetype k = items.size() - 1; k >= 0; --k) {
        if (OptionCheck::firstInvalid(tool, items.at(k).values)) {
            kept.remove(items.at(k).id);
            items.removeAt(k);
        }
    }
    setFigures(kept);
    setWorking(true);
    auto run = std::make_shared<Run>();
    run->slug = tool.slug;
    run->kind = *presets.estimate;
    run->files = files;
    run->items = items;
    run->cache = m_cache;
    m_run = run;
    Tasks::start(estimateAll(QPointer<SizeEstimator>(this), run), "estimate result sizes");
}

std::optional<SizeFigure> SizeEstimator::figure(const Tool &tool, const OptionValues &values) const
{
    if (!tool.presets)
        return std::nullopt;
    const QString id = values.value(tool.presets->key, tool.presets->defaultValue);
    const auto it = m_figures.constFind(id);
    if (it == m_figures.cend())
        return std::nullopt;
    return *it;
}

// Static, with a guarded pointer: the estimator may be destroyed during any await, so members are
// reached through self and only after a check.
QCoro::Task<> SizeEstimator::estimateAll(QPointer<SizeEstimator> self, std::shared_ptr<Run> run)
{
    // Typing in an option field changes the values at every key; only the last change
    // of a burst gets estimated.
    co_await QCoro::sleepFor(120ms);
    if (run->cancelled)
        co_return;

    const bool compress = run->slug.startsWith(QLatin1String("compress"));
    const qint64 n = run->files.size();
    QList<qint64> sizes;
    qint64 before = 0;
    for (const QUrl &file : std::as_const(run->files)) {
        sizes.append(fileSize(file));
        before += sizes.last();
    }

    if (run->kind == QLatin1String("dimensions")) {
        QList<OptionValues> values;
        for (const Item &item : std::as_const(run->items))
            values.append(item.values);
        const QList<std::optional<QString>> texts
            = co_await QtConcurrent::run(Estimate::dimensionTexts, run->files.first(), values);
        if (run->cancelled || !self)
            co_return;
        QHash<QString, SizeFigure> figures = self->m_figures;
        for (qsizetype k = 0; k < run->items.size() && k < texts.size(); ++k) {
            if (!texts.at(k))
                continue;
            // The text is what gets displayed; the byte fields merely repeat the input total. Only
            // the first file was measured, hence a count of 1.
            figures.insert(run->items.at(k).id, SizeFigure { before, before, 1, n, texts.at(k), false });
        }
        self->setFigures(figures);
        self->setWorking(false);
        co_return;
    }

    QList<qint64> samples;
    if (run->kind == QLatin1String("image") && n > 8) {
        // Six evenly spread images stand for a larger set, first and last included: 11 files give
        // indexes 0, 2, 4, 6, 8 and 10.
        for (qint64 k = 0; k <= 5; ++k)
            samples.append((n - 1) * k / 5);
    } else {
        for (qint64 i = 0; i < n; ++i)
            samples.append(i);
    }

    const qsizetype itemCount = run->items.size();
    QList<qint64> sampledOut(itemCount, 0);
    QList<qint64> sampledIn(itemCount, 0);
    // Once an item is in here it gets no figure for the rest of the run, even if later files can
    // be predicted.
    QSet<QString> failed;
    for (qsizetype j = 0; j < samples.size(); ++j) {
        const qint64 i = samples.at(j);
        QList<std::optional<qint64>> answers;
        for (const Item &item : std::as_const(run->items)) {
            // std::ref is needed because QtConcurrent copies its arguments and the cache holds a
            // mutex, which cannot be copied. The coroutine's hold on run keeps the cache alive
            // during the call.
            answers.append(co_await QtConcurrent::run(Estimate::outputBytes, run->kind, run->files.at(i), item.values,
                                                      std::ref(*run->cache)));
        }
        if (run->cancelled)
            co_return;

        const qint64 size = sizes.at(i);
        QHash<QString, SizeFigure> figures = self ? self->m_figures : QHash<QString, SizeFigure>();
        for (qsizetype k = 0; k < itemCount; ++k) {
            const QString &id = run->items.at(k).id;
            // An image the model cannot predict counts at its own size; for other kinds a missing
            // answer fails the item.
            qint64 out = size;
            if (!answers.at(k)) {
                if (run->kind != QLatin1String("image"))
                    failed.insert(id);
            } else {
                out = *answers.at(k);
                // The runner keeps an original that a compress tool barely shrinks.
                if (compress && double(out) >= 0.98 * double(size))
                    out = size;
            }
            sampledOut[k] += out;
            sampledIn[k] += size;
            // Files not yet examined are assumed to shrink like those that were. With 1000 bytes
            // in all and 400 examined giving 100, the ratio is 0.25 and the prediction 100 + 0.25
            // × 600 = 250. Empty inputs use 1 to avoid dividing by zero.
            const double ratio = sampledIn[k] == 0 ? 1.0 : double(sampledOut[k]) / double(sampledIn[k]);
            const std::optional<qint64> after
                = Estimate::byteCount(double(sampledOut[k]) + ratio * double(before - sampledIn[k]));
            if (!after)
                failed.insert(id);
            // A missing total has just put the item in failed, so *after is read only when it
            // holds a value.
            if (failed.contains(id))
                figures.remove(id);
            else
                figures.insert(id, SizeFigure { before, *after, j + 1, n, std::nullopt, !compress });
        }
        if (self)
            self->setFigures(figures);
    }
    // A cancelled run returns earlier, so it cannot clear the flag while its successor is working.
    if (self)
        self->setWorking(false);
}
