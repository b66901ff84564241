// How much the strict record reading adds to parsing the tool catalogue. The catalogue
// is read at every start-up, so reading it must stay close to the cost of the parse.
//
// Prints the best and median time of a bare QJsonDocument parse and of
// decodeJson<ToolList> (parse included) over the same bytes, and judges the ratio of
// the best times against the goal. Always exits 0: the verdict is for the reader.

#include "records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Sets both the length of the generated tools array and the count member, so the two agree.
constexpr int kTools = 2000;
// Samples taken of each operation. It must stay at least 1, because the best and the median both
// read an element of the sample list.
constexpr int kRepetitions = 25;
// Highest accepted ratio of the best decode time to the best parse time. Decoding includes a
// parse, so 3.0 leaves about two parse times for the record reading itself.
constexpr double kGoal = 3.0;

// The chained arg calls fill the lowest marker still left, so the label goes to %1 and the number
// to %2, although the parameters come the other way round: sentence(7, "Outil") starts with "Outil
// number 7 turns".
QString sentence(int tool, const char *what)
{
    return QStringLiteral("%1 number %2 turns your files into something smaller, sharper or easier to share, "
                          "right here or on the server.")
        .arg(QLatin1String(what))
        .arg(tool);
}

// The key depends on the index alone, so opt1 is a range and opt2 a checkbox in every tool.
// presetItem relies on this when it names those two keys.
QJsonObject option(int tool, int index)
{
    const QString key = QStringLiteral("opt%1").arg(index);
    // The kind also decides the JSON type of "default": a string for select, a number for range, a
    // bool for checkbox, and no such member for text.
    switch (index % 4) {
    case 0:
        return QJsonObject {
            { QStringLiteral("key"), key },
            { QStringLiteral("type"), QStringLiteral("select") },
            { QStringLiteral("label"), QStringLiteral("Format") },
            { QStringLiteral("choices"),
              QJsonArray { QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp") } },
            { QStringLiteral("choiceLabels"),
              QJsonObject { { QStringLiteral("jpg"), QStringLiteral("JPG") },
                            { QStringLiteral("png"), QStringLiteral("PNG") },
                            { QStringLiteral("webp"), QStringLiteral("WebP") } } },
            { QStringLiteral("choiceHints"),
              QJsonObject { { QStringLiteral("webp"), QStringLiteral("Smallest files") } } },
            { QStringLiteral("default"), QStringLiteral("jpg") },
        };
    // The default varies with the tool number between 80 and 82, so tool 5 gets 82.
    case 1:
        return QJsonObject {
            { QStringLiteral("key"), key },
            { QStringLiteral("type"), QStringLiteral("range") },
            { QStringLiteral("label"), QStringLiteral("Quality") },
            { QStringLiteral("min"), 10 },
            { QStringLiteral("max"), 100 },
            { QStringLiteral("step"), 5 },
            { QStringLiteral("default"), 80 + tool % 3 },
            { QStringLiteral("unit"), QStringLiteral("%") },
        };
    case 2:
        return QJsonObject {
            { QStringLiteral("key"), key },
            { QStringLiteral("type"), QStringLiteral("checkbox") },
            { QStringLiteral("label"), QStringLiteral("Keep metadata") },
            { QStringLiteral("default"), true },
        };
    // Tools have at most six options, so this is reached with index 3 alone, and a tool with three
    // options has no text field.
    default:
        return QJsonObject {
            { QStringLiteral("key"), key },
            { QStringLiteral("type"), QStringLiteral("text") },
            { QStringLiteral("label"), QStringLiteral("Title") },
            { QStringLiteral("required"), false },
            { QStringLiteral("placeholder"), QStringLiteral("A member the records do not name") },
        };
    }
}

// The values mix integers, a null and a fraction, so decoding meets several JSON types under one
// object. opt1 and opt2 exist in every generated tool, while maxSide and ratio match none of the
// generated option keys.
QJsonObject presetItem(const char *id, int quality, int maxSide)
{
    return QJsonObject {
        { QStringLiteral("id"), QLatin1String(id) },
        { QStringLiteral("label"), QLatin1String(id).toString().toUpper() },
        { QStringLiteral("hint"), QStringLiteral("For sharing by e-mail") },
        { QStringLiteral("values"),
          QJsonObject { { QStringLiteral("opt1"), quality },
                        { QStringLiteral("maxSide"), maxSide },
                        { QStringLiteral("opt2"), QJsonValue::Null },
                        { QStringLiteral("ratio"), 0.75 } } },
    };
}

// Everything follows from the index, so each run of the benchmark measures the same bytes. The
// index must not be negative, since its remainder selects from the family list.
QJsonObject tool(int index)
{
    // The number of entries is repeated as the 7 in the remainder below; shortening the list
    // without changing that would read past its end.
    static const char *const families[] = { "image", "pdf", "video", "audio", "word", "sign", "archive" };
    QJsonArray options;
    // Gives three to six options: tool 0 has 3, tool 3 has 6, tool 4 has 3 again. Over 2000 tools
    // that makes 9000 options.
    const int optionCount = 3 + index % 4;
    for (int i = 0; i < optionCount; ++i)
        options.append(option(index, i));
    QJsonObject tool {
        { QStringLiteral("slug"), QStringLiteral("tool-%1").arg(index) },
        { QStringLiteral("name"), QStringLiteral("Tool %1").arg(index) },
        { QStringLiteral("nameFr"), QStringLiteral("Outil %1").arg(index) },
        { QStringLiteral("desc"), sentence(index, "Tool") },
        { QStringLiteral("descFr"), sentence(index, "Outil") },
        { QStringLiteral("family"), QLatin1String(families[index % 7]) },
        { QStringLiteral("categories"), QJsonArray { QStringLiteral("convert"), QStringLiteral("popular") } },
        { QStringLiteral("mode"), index % 3 == 0 ? QStringLiteral("server") : QStringLiteral("local") },
        { QStringLiteral("accept"),
          QJsonArray { QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                       QStringLiteral(".heic") } },
        { QStringLiteral("minFiles"), 1 },
        { QStringLiteral("maxFiles"), 50 },
        { QStringLiteral("output"), QStringLiteral("image/jpeg") },
        { QStringLiteral("options"), options },
        { QStringLiteral("icon"), QStringLiteral("wand") },
    };
    // The member is left out of the other tools rather than set to false, so decoding also meets
    // its absence.
    if (index % 10 == 0)
        tool.insert(QStringLiteral("editor"), true);
    // Half the tools carry presets, and since multiples of ten are even, every tool with an editor
    // has them too: tool 10 has both, tool 4 only presets, tool 7 neither. The "default" here must
    // stay the id of one of the items.
    if (index % 2 == 0) {
        tool.insert(QStringLiteral("presets"),
                    QJsonObject {
                        { QStringLiteral("key"), QStringLiteral("preset") },
                        { QStringLiteral("label"), QStringLiteral("Size") },
                        { QStringLiteral("default"), QStringLiteral("balanced") },
                        { QStringLiteral("estimate"), QStringLiteral("image") },
                        { QStringLiteral("items"),
                          QJsonArray { presetItem("small", 60, 1280), presetItem("balanced", 80, 2048),
                                       presetItem("best", 92, 4096) } },
                        { QStringLiteral("custom"), presetItem("custom", 80, 0) },
                    });
    }
    return tool;
}

QByteArray catalogue()
{
    QJsonArray tools;
    for (int i = 0; i < kTools; ++i)
        tools.append(tool(i));
    QJsonObject errors;
    for (int i = 0; i < 20; ++i)
        errors.insert(QStringLiteral("code%1").arg(i), QStringLiteral("Something went wrong (%1).").arg(i));
    const QJsonObject root {
        { QStringLiteral("count"), kTools },
        { QStringLiteral("tools"), tools },
        { QStringLiteral("errors"), errors },
    };
    // Compact output has no indentation or line breaks, so neither timed operation spends time
    // skipping them.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Both readers need at least one sample and an ascending order, which main establishes by sorting
// after the last sample is in.
struct Timing {
    std::vector<double> samples;

    // With 25 sorted samples this is index 12, with twelve on either side. An even count would
    // give the upper of the two middle samples, not their mean.
    double medianMs() const { return samples[samples.size() / 2]; }
    double bestMs() const { return samples.front(); }
};

// Times one call of `work`; what it returns is destroyed after the clock stops, since
// dropping an old catalogue is not part of reading a new one.
template<typename Work> double timeOnce(Work work)
{
    QElapsedTimer timer;
    timer.start();
    // Holding the result in a named variable keeps it alive past the clock reading; a discarded
    // temporary would be destroyed inside the timed span.
    const auto result = work();
    // Nanoseconds to milliseconds as a fraction: 2,500,000 ns gives 2.5.
    const double ms = timer.nsecsElapsed() / 1e6;
    (void)result;
    return ms;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Built once, before any timing, and captured by reference in both lambdas, so it has to
    // outlive them.
    const QByteArray body = catalogue();

    // Returns the document instead of dropping it, so that timeOnce can leave its destruction out
    // of the time.
    const auto parseOnly = [&] {
        return QJsonDocument::fromJson(body);
    };
    const auto decode = [&] {
        return decodeJson<ToolList>(body);
    };
    // The count is printed beside kTools, so a decode that yields fewer tools shows in the output.
    const qsizetype sink = decode().tools.size(); // also the warm-up
    (void)parseOnly();

    // Alternating the two keeps a busy machine from favouring one of them.
    Timing parseTiming;
    Timing decodeTiming;
    // Each pass adds one sample to both lists, which keeps them the same length.
    for (int i = 0; i < kRepetitions; ++i) {
        parseTiming.samples.push_back(timeOnce(parseOnly));
        decodeTiming.samples.push_back(timeOnce(decode));
    }
    // Sorting has to come before any bestMs or medianMs call, as those only pick by position.
    std::sort(parseTiming.samples.begin(), parseTiming.samples.end());
    std::sort(decodeTiming.samples.begin(), decodeTiming.samples.end());

    // The best run is the one least disturbed by the rest of the machine.
    const double ratio = decodeTiming.bestMs() / parseTiming.bestMs();
    // For the reader only; the verdict uses the ratio of the best times.
    const double medianRatio = decodeTiming.medianMs() / parseTiming.medianMs();
    std::printf("catalogue: %d tools (%lld read), %.1f KiB, %d repetitions\n", kTools, static_cast<long long>(sink),
                body.size() / 1024.0, kRepetitions);
    std::printf("bare parse (QJsonDocument::fromJson):  best %8.2f ms, median %8.2f ms\n", parseTiming.bestMs(),
                parseTiming.medianMs());
    std::printf("strict decode (decodeJson<ToolList>):  best %8.2f ms, median %8.2f ms\n", decodeTiming.bestMs(),
                decodeTiming.medianMs());
    std::printf("ratio decode/parse: best %.2fx, median %.2fx\n", ratio, medianRatio);
    // A ratio of exactly 3.0 passes. The goal prints without decimals, so a limit of 3.4 would
    // read as 3x while the comparison still used 3.4.
    std::printf("goal: strict decoding costs at most %.0fx the bare parse: %s\n", kGoal,
                ratio <= kGoal ? "PASS" : "FAIL");
    return 0;
}
