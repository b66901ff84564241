/*
 * Checks how a tool's slug, family, mode and output decide its group, its colour family, its
 * symbol and its mode style. Most slots come in pairs: QtTest calls the _data slot to fill a
 * table, then runs the slot of the same name once per row, fetching the values by column name.
 * Many rows are picked so that two rules could apply, and the expected value tells which one wins.
 * The class has no fields, so a slot can be run by itself.
 */
#include "toolgroups.h"
#include "palette.h"
#include "testenv.h"

namespace {

// The defaults describe a plain server tool with no output text. The editor flag has three states:
// unset here, or true or false when a test passes it, which modeFollowsTheEngineList() needs.
Tool tool(const QString &slug, const QString &family, const QString &mode = QStringLiteral("server"),
          const QString &output = QString(), std::optional<bool> editor = std::nullopt)
{
    Tool t;
    t.slug = slug;
    t.family = family;
    t.mode = mode;
    t.output = output;
    t.editor = editor;
    return t;
}

}

class ToolGroupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nineGroupsInOrder()
    {
        QStringList keys;
        for (const ToolGroup &group : ToolGroup::all())
            keys.append(group.key);
        // List equality depends on order, so moving a group fails here even when the keys stay the
        // same. QCOMPARE leaves the slot on a mismatch, so the lookups below run only once this
        // list is right.
        QCOMPARE(keys,
                 (QStringList { "organize", "edit", "optimize", "protect", "convert", "images", "media", "documents",
                                "ai" }));
        QCOMPARE(ToolGroup::find(QStringLiteral("organize"))->titleText(), QStringLiteral("Organize pages"));
        QCOMPARE(ToolGroup::find(QStringLiteral("media"))->tabText(), QStringLiteral("Media"));
        // A key that belongs to no group gives an empty result, not a default group.
        QVERIFY(!ToolGroup::find(QStringLiteral("all")));
        const auto &sets = ToolGroup::family();
        // These sizes change whenever a slug is added to or dropped from a set, so such an edit
        // has to be matched here.
        QCOMPARE(sets.value("organize").size(), 15);
        QCOMPARE(sets.value("edit").size(), 14);
        QCOMPARE(sets.value("optimize").size(), 12);
        QCOMPARE(sets.value("protect").size(), 14);
    }

    // The rows go from the strongest rule to the weakest: the slug first, then AI by mode or
    // family, then conversions, then the family alone.
    void keyForTool_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QString>("key");
        // Mode "ai" alone would give "ai", as in the next row; being listed by slug under "edit"
        // comes first.
        QTest::newRow("slug set before AI") << tool("ocr-pdf", "pdf", "ai") << "edit";
        QTest::newRow("AI by mode") << tool("summarize-pdf", "pdf", "ai") << "ai";
        QTest::newRow("AI by family") << tool("ask-anything", "ai") << "ai";
        QTest::newRow("pdf-to-word") << tool("pdf-to-word", "pdf") << "convert";
        QTest::newRow("jpg-to-pdf") << tool("jpg-to-pdf", "image") << "convert";
        QTest::newRow("video-to-mp3") << tool("video-to-mp3", "video") << "convert";
        // By family this would be "media", like trim-video below; the start of the slug outranks
        // that. The converter row does the same with the end of the slug, against the family
        // "word".
        QTest::newRow("convert- prefix") << tool("convert-video", "video") << "convert";
        QTest::newRow("converter suffix") << tool("unit-converter", "word") << "convert";
        QTest::newRow("image family") << tool("resize-image", "image") << "images";
        QTest::newRow("video family") << tool("trim-video", "video") << "media";
        QTest::newRow("audio family") << tool("trim-audio", "audio") << "media";
        // No slug rule knows this name, so the family decides, and pdf falls to "edit".
        QTest::newRow("pdf family elsewhere") << tool("pdf-magic", "pdf") << "edit";
        QTest::newRow("sign family") << tool("sign-anything", "sign") << "edit";
        QTest::newRow("word family") << tool("count-words", "word") << "documents";
        QTest::newRow("archive family") << tool("zip-files", "archive") << "documents";
        // The family archive gives "documents" for zip-files just above, so "protect" can only
        // come from the slug.
        QTest::newRow("protect set") << tool("checksum", "archive") << "protect";
        // In lower case this slug gives "convert" and the family image gives "images". In capitals
        // neither matches, which leaves "documents" as the group for whatever no rule recognises.
        QTest::newRow("case-sensitive") << tool("PDF-TO-WORD", "Image") << "documents";
    }

    void keyForTool()
    {
        QFETCH(Tool, tool);
        QFETCH(QString, key);
        QCOMPARE(ToolGroup::keyForTool(tool), key);
    }

    void groupCountsByKey()
    {
        const QList<Tool> tools { tool("merge-pdf", "pdf"), tool("split-pdf", "pdf"), tool("pdf-to-word", "pdf"),
                                  tool("summarize-pdf", "pdf", "ai") };
        // Groups without a tool are absent from the map instead of being present with 0: four
        // tools give three entries. summarize-pdf is counted under "ai" although its family is
        // pdf.
        const QMap<QString, int> counts = groupCounts(tools);
        QCOMPARE(counts, (QMap<QString, int> { { "organize", 2 }, { "convert", 1 }, { "ai", 1 } }));
        QVERIFY(groupCounts({}).isEmpty());
    }

    // A colour family is not a group key: merge-pdf is in the group "organize" but takes the
    // colours of "pdf", and protect-pdf takes those of "archive".
    void colors_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QString>("family");
        // Signing is recognised from the slug before the family is looked at; the next row shows
        // the same against the family image.
        QTest::newRow("sign-pdf") << tool("sign-pdf", "pdf") << "sign";
        QTest::newRow("sign prefix") << tool("signature-maker", "image") << "sign";
        QTest::newRow("heic-to-jpg output in capitals")
            << tool("heic-to-jpg", "image", "server", "Image/JPG") << "image";
        // The family is pdf but the expected colour is "word", so a conversion is coloured by what
        // it produces.
        QTest::newRow("pdf-to-word") << tool("pdf-to-word", "pdf", "server", "Word documents") << "word";
        QTest::newRow("protect-pdf") << tool("protect-pdf", "pdf") << "archive";
        QTest::newRow("mute-video") << tool("mute-video", "video") << "video";
        QTest::newRow("trim-audio") << tool("trim-audio", "audio") << "audio";
        QTest::newRow("organize tool") << tool("merge-pdf", "pdf") << "pdf";
        QTest::newRow("image tool") << tool("resize-image", "image") << "image";
        QTest::newRow("documents") << tool("count-words", "word") << "word";
        QTest::newRow("ai") << tool("summarize-pdf", "pdf", "ai") << "ai";
    }

    void colors()
    {
        QFETCH(Tool, tool);
        QFETCH(QString, family);
        // The name is checked first, then the colours against the palette entry of that name, so a
        // failure shows whether the choice or the lookup went wrong.
        QCOMPARE(ToolLooks::colorFamily(tool), family);
        QCOMPARE(ToolLooks::colors(tool), Palette::familyColors(family));
    }

    void symbols_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QString>("symbol");
        // Slug words are tried in a fixed order and the first match wins. This slug holds both
        // "compress" and "video"; were video tried first, the film symbol would come out.
        QTest::newRow("compress before video")
            << tool("compress-video", "video") << "arrow.down.right.and.arrow.up.left";
        QTest::newRow("scan before malware") << tool("scan-pdf-malware", "pdf") << "doc.viewfinder";
        QTest::newRow("bates") << tool("bates-numbering", "pdf") << "number";
        QTest::newRow("ask first") << tool("ask-pdf", "ai") << "bubble.left.and.text.bubble.right";
        QTest::newRow("leak-watermark") << tool("leak-watermark-pdf", "pdf") << "drop";
        QTest::newRow("photo last row") << tool("photo-thing", "word") << "photo";
        // No slug word matches here, so the symbol is that of the archive family.
        QTest::newRow("decrypt-file falls back to family") << tool("decrypt-file", "archive") << "archivebox";
        // "zzz" matches no slug word, which leaves the family alone to decide. A family without a
        // symbol of its own, such as pdf, ends at "doc".
        QTest::newRow("fallback image") << tool("zzz", "image") << "photo";
        QTest::newRow("fallback video") << tool("zzz", "video") << "film";
        QTest::newRow("fallback audio") << tool("zzz", "audio") << "waveform";
        QTest::newRow("fallback ai") << tool("zzz", "ai") << "sparkles";
        QTest::newRow("fallback sign") << tool("zzz", "sign") << "signature";
        QTest::newRow("fallback other") << tool("zzz", "pdf") << "doc";
    }

    void symbols()
    {
        QFETCH(Tool, tool);
        QFETCH(QString, symbol);
        QCOMPARE(ToolLooks::symbol(tool), symbol);
    }

    void modeFollowsTheEngineList()
    {
        const QSet<QString> native { "compress-video", "mov-to-mp4", "mute-video", "trim-video" };
        QSet<QString> engine;
        // The same tool is asked twice, and only the engine set changes in between: the style
        // moves from server to mac once the slug is in the set.
        const Tool merge = tool("merge-pdf", "pdf");
        QCOMPARE(ModeStyles::forTool(merge, engine, native), ModeStyle::server);
        engine.insert("merge-pdf");
        QCOMPARE(ModeStyles::forTool(merge, engine, native), ModeStyle::mac);
        // The slug is in the engine set, yet the result stays ai: the tool's mode is weighed
        // before the engine.
        QCOMPARE(ModeStyles::forTool(tool("summarize-pdf", "pdf", "ai"), { "summarize-pdf" }, native), ModeStyle::ai);
        // With an empty engine set, an editor flag of true is enough for mac, while false leaves
        // the tool on the server.
        QCOMPARE(ModeStyles::forTool(tool("edit-pdf", "pdf", "server", {}, true), {}, native), ModeStyle::mac);
        QCOMPARE(ModeStyles::forTool(tool("edit-pdf", "pdf", "server", {}, false), {}, native), ModeStyle::server);
        // Being in the native set also gives mac, without any help from the engine set.
        QCOMPARE(ModeStyles::forTool(tool("mute-video", "video"), {}, native), ModeStyle::mac);
        QCOMPARE(ModeStyles::symbol(ModeStyle::mac), QStringLiteral("laptopcomputer"));
        QCOMPARE(QString::fromLatin1(ModeStyles::caption(ModeStyle::server)), QStringLiteral("Server"));
        // The server pill uses the secondary ink and the light fill of the palette.
        QCOMPARE(ModeStyles::colors(ModeStyle::server).fgLight, Palette::value(Palette::Role::inkSecondary).light);
        QCOMPARE(ModeStyles::colors(ModeStyle::server).bgLight, Palette::value(Palette::Role::fillLight).light);
    }

    void extensionFamilies_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("family");
        QTest::newRow("PDF") << "PDF"
                             << "pdf";
        QTest::newRow("pages") << "pages"
                               << "word";
        QTest::newRow("JPEG") << "JPEG"
                              << "image";
        QTest::newRow("mkv") << "mkv"
                             << "video";
        QTest::newRow("flac") << "flac"
                              << "audio";
        QTest::newRow("zip") << "zip"
                             << "archive";
        // heif and opus are not recognised as image or audio here. They get "archive", the same
        // answer as an empty extension, so that family doubles as the fallback.
        QTest::newRow("heif") << "heif"
                              << "archive";
        QTest::newRow("opus") << "opus"
                              << "archive";
        QTest::newRow("none") << ""
                              << "archive";
    }

    void extensionFamilies()
    {
        QFETCH(QString, extension);
        QFETCH(QString, family);
        QCOMPARE(ToolLooks::extensionFamily(extension), family);
    }

    void groupSymbols()
    {
        QCOMPARE(groupSymbol("convert"), QStringLiteral("arrow.triangle.2.circlepath"));
        // An unknown key still gets a symbol, so a caller needs no check of its own.
        QCOMPARE(groupSymbol("nope"), QStringLiteral("folder"));
    }
};

LUMARO_TEST_MAIN(ToolGroupsTest)
#include "toolgroupstest.moc"
