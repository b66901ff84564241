// How close the size estimates come to the real results: for generated pictures, clips
// and sound files, each preset's estimate beside the size of the file the tool then
// makes. Prints every case, then the median and worst relative error per model.
//
// The video results come from the native video code and the audio results from the
// stand-in's MP3 tool. Pictures are compressed the way the stand-in's compress-image
// does it (scale the longest side to maxSide, JPEG at the quality; PNG to a 256-colour
// palette below quality 90), written out here since that tool lives in the stand-in.

#include "estimate.h"
#include "mediafixtures.h"
#include "records.h"
#include "servertools.h"
#include "videoencode.h"
#include "videotools.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Indexes the catalogue's tools by slug. A file that can't be opened, or that doesn't parse to an
// object with a "tools" array, gives an empty map instead of an error; the lookup check in main
// turns that into exit code 1.
std::map<QString, Tool> catalogueTools()
{
    std::map<QString, Tool> tools;
    QFile file(QStringLiteral(LUMARO_CATALOGUE));
    if (!file.open(QIODevice::ReadOnly))
        return tools;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("tools")).toArray();
    for (const QJsonValue &entry : list) {
        const Tool tool = Tool::fromJson(entry);
        // emplace keeps the first entry when two tools share a slug; later ones are dropped.
        tools.emplace(tool.slug, tool);
    }
    return tools;
}

// A photo-like picture: smooth light with fine grain.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The global generator is seeded afresh for each run, so the grain, and with it the picture
    // sizes, varies a little between runs.
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            // bounded(24) gives 0 to 23, so the grain runs from -12 to 11. One value is shared by
            // the three channels of a pixel, which varies brightness more than colour.
            const int grain = int(random->bounded(24)) - 12;
            // The clamp is needed because the sums leave the byte range: at the right edge red can
            // reach 180 + 60 + 40 = 280 before grain, which becomes 255.
            const int r = std::clamp(int(180 * u + 60 * std::sin(v * 9) + 40) + grain, 0, 255);
            const int g = std::clamp(int(120 + 90 * std::sin(u * 7 + v * 3)) + grain, 0, 255);
            const int b = std::clamp(int(200 * v + 30 * std::cos(u * 13)) + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// Encodes into memory and returns the byte count, so no result file is left to remove. The format
// follows the path's suffix, and a maxSide of 0 means no scaling.
qint64 compressImage(const QString &path, qint64 quality, qint64 maxSide)
{
    QImage image(path);
    // Pictures are only ever shrunk. With maxSide 1500, 3000x2000 becomes 1500x1000, while 800x600
    // keeps its size.
    if (maxSide > 0 && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(int(maxSide), int(maxSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(QLatin1String(".png"))) {
        QImageWriter writer(&buffer, "png");
        // For PNG the quality only picks between the two branches: below 90 the colours are cut to
        // a palette, otherwise they stay and compression is raised. The number itself never
        // reaches the writer.
        if (quality < 90)
            image = image.convertToFormat(QImage::Format_Indexed8);
        else
            writer.setCompression(9);
        writer.write(image);
    } else {
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(int(quality));
        writer.write(image);
    }
    return buffer.data().size();
}

// One measured pair of sizes in bytes. A real size of 0 marks a run that gave no result; an
// estimate of 0 can also mean that no estimate was available.
struct Case {
    QString model;
    QString name;
    QString preset;
    qint64 estimate = 0;
    qint64 real = 0;
};

// Signed, so a positive value means the estimate was too high: 1200 estimated against 1000 real
// gives 0.2, printed as +20.0%. The real size must not be zero; main skips such cases before
// calling.
double relativeError(const Case &c)
{
    return double(c.estimate - c.real) / double(c.real);
}

// Builds the option values for one preset by setting only the preset key and letting the tool fill
// in the rest. The tool must have presets, since they are dereferenced without a check.
OptionValues presetValues(const Tool &tool, const QString &id)
{
    return tool.applyPreset({ { tool.presets->key, id } });
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const auto tools = catalogueTools();
    // The at() calls further down throw on a missing slug, so all three tools are confirmed before
    // any fixture is made.
    if (!tools.count(QStringLiteral("compress-image")) || !tools.count(QStringLiteral("compress-video"))
        || !tools.count(QStringLiteral("compress-audio"))) {
        std::fprintf(stderr, "catalogue not found at %s\n", LUMARO_CATALOGUE);
        return 1;
    }
    std::vector<Case> cases;
    EstimateCache cache;

    // Pictures.
    const Tool &image = tools.at(QStringLiteral("compress-image"));
    struct Picture {
        int width, height, quality;
        const char *format;
    };
    const Picture pictures[] = { { 800, 600, 95, "jpg" },   { 1600, 1200, 92, "jpg" }, { 3000, 2000, 90, "jpg" },
                                 { 3000, 2000, 75, "jpg" }, { 600, 400, 0, "png" },    { 1400, 1000, 0, "png" } };
    for (const Picture &p : pictures) {
        const QString name
            = QStringLiteral("%1x%2-q%3.%4").arg(p.width).arg(p.height).arg(p.quality).arg(QLatin1String(p.format));
        const QString path = dir.filePath(name);
        // A quality of 0 in the table becomes -1, which tells Qt to use the format's default; the
        // PNG rows rely on this.
        photo(p.width, p.height).save(path, QByteArray(p.format) == "png" ? "png" : "jpeg", p.quality ? p.quality : -1);
        for (const ToolPresets::Item &item : image.presets->items) {
            const OptionValues values = presetValues(image, item.id);
            const auto estimate
                = Estimate::outputBytes(QStringLiteral("image"), QUrl::fromLocalFile(path), values, cache);
            const qint64 quality = Media::wholeNumber(values.value(QStringLiteral("quality"))).value_or(75);
            const qint64 maxSide = Media::wholeNumber(values.value(QStringLiteral("maxSide"))).value_or(0);
            // A missing estimate is stored as 0, so it shows up as an error of -100% and counts in
            // the summary.
            cases.push_back({ QStringLiteral("image"), name, item.id, estimate.value_or(0),
                              compressImage(path, quality, maxSide) });
        }
    }

    // Clips, through the native compress.
    const Tool &video = tools.at(QStringLiteral("compress-video"));
    struct Clip {
        int width, height;
        qint64 rate;
    };
    const Clip clips[] = { { 640, 360, 2000000 }, { 1280, 720, 5000000 }, { 1920, 1080, 9000000 } };
    for (const Clip &c : clips) {
        Fixtures::ClipSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.seconds = 3;
        spec.videoBitRate = c.rate;
        spec.bframes = true;
        // The name holds only the height, so each clip in the table needs a different one or it
        // would overwrite another's file.
        const QString name = QStringLiteral("clip-%1p.mp4").arg(c.height);
        const QString path = dir.filePath(name);
        Fixtures::makeClip(path, spec);
        for (const ToolPresets::Item &item : video.presets->items) {
            const OptionValues values = presetValues(video, item.id);
            const auto estimate
                = Estimate::outputBytes(QStringLiteral("video"), QUrl::fromLocalFile(path), values, cache);
            const QString out
                = Media::runVideoTool(QStringLiteral("compress-video"), path, dir.path(), values, false, {});
            // QFileInfo reports size 0 for a file that doesn't exist, so a failed run ends up as
            // "no result". The size has to be read before the file is removed below.
            cases.push_back({ QStringLiteral("video"), name, item.id, estimate.value_or(0), QFileInfo(out).size() });
            QFile::remove(out);
        }
    }

    // Sound, through the stand-in's MP3 tool.
    const Tool &audio = tools.at(QStringLiteral("compress-audio"));
    for (const char *file : { "talk.wav", "song.m4a", "mono.wav" }) {
        const QString path = dir.filePath(QLatin1String(file));
        Fixtures::makeTone(path, 20, QByteArray(file).startsWith("mono") ? 1 : 2);
        for (const ToolPresets::Item &item : audio.presets->items) {
            const OptionValues values = presetValues(audio, item.id);
            const auto estimate
                = Estimate::outputBytes(QStringLiteral("audio"), QUrl::fromLocalFile(path), values, cache);
            const Media::ServerToolResult result
                = Media::runServerTool(QStringLiteral("compress-audio"), { path }, values, dir.path(), {}, {});
            // Only the first output is measured, though all outputs are deleted afterwards. A
            // failed run is recorded as 0.
            const qint64 real = result.ok() ? QFileInfo(result.outputs.first()).size() : 0;
            cases.push_back({ QStringLiteral("audio"), QLatin1String(file), item.id, estimate.value_or(0), real });
            for (const QString &out : result.outputs)
                QFile::remove(out);
        }
    }

    std::printf("%-6s %-22s %-10s %12s %12s %8s\n", "model", "file", "preset", "estimate", "real", "error");
    std::map<QString, std::vector<double>> errors;
    for (const Case &c : cases) {
        // Leaving these out keeps the division in relativeError valid and keeps failed runs out of
        // the summary.
        if (c.real <= 0) {
            std::printf("%-6s %-22s %-10s  no result\n", qPrintable(c.model), qPrintable(c.name), qPrintable(c.preset));
            continue;
        }
        const double error = relativeError(c);
        errors[c.model].push_back(error);
        std::printf("%-6s %-22s %-10s %12lld %12lld %+7.1f%%\n", qPrintable(c.model), qPrintable(c.name),
                    qPrintable(c.preset), c.estimate, c.real, error * 100);
    }
    std::printf("\n%-6s %8s %14s %14s\n", "model", "cases", "median |error|", "worst |error|");
    for (auto &[model, list] : errors) {
        // Absolute values stop estimates that are too high and too low from cancelling out in the
        // median.
        std::vector<double> magnitudes;
        for (double e : list)
            magnitudes.push_back(std::abs(e));
        std::sort(magnitudes.begin(), magnitudes.end());
        const size_t n = magnitudes.size();
        // A model gets its list only when its first error is added, so n is at least 1 here. For
        // 0.02, 0.05, 0.07 and 0.30 the median is (0.05 + 0.07) / 2 = 0.06, printed as 6.0%, and
        // the last sorted value gives the worst, 30.0%.
        const double median = n % 2 ? magnitudes[n / 2] : (magnitudes[n / 2 - 1] + magnitudes[n / 2]) / 2;
        std::printf("%-6s %8zu %13.1f%% %13.1f%%\n", qPrintable(model), n, median * 100, magnitudes.back() * 100);
    }
    std::printf("\npages: not measured here; compress-pdf runs in the local web engine.\n");
    return 0;
}
