/*
 * Turns a failure code into the translated sentence the user reads. message() is a chain of early
 * returns, so the order of its tests is the order of precedence: a fixed sentence for
 * "alreadySmall", the service's table, the sentences written into the chain, engineSentences, and
 * last the fallbacks. invalidOption() stands outside that chain; Runner::route() passes its
 * sentence along with the code "badOptions" when a value is refused before a local run. Nothing
 * here keeps state between calls.
 */
#include "failuremessages.h"

#include "texts.h"

namespace {

// The engine's own codes for what the user can act on, each with its sentence.
struct CodeSentence {
    const char *code;
    const char *sentence;
};
// QT_TRANSLATE_NOOP only marks each literal for extraction and leaves it untranslated, so the
// table can be constexpr; message() translates the sentence it picks at the time of the call. A
// code handled by an earlier test in message() would never be reached here.
constexpr CodeSentence engineSentences[] = {
    { "emptyArchive", QT_TRANSLATE_NOOP("Lumaro", "This archive is empty: there is nothing in it to unpack.") },
    { "encryptedEntry",
      QT_TRANSLATE_NOOP("Lumaro", "This archive holds password-protected files, which can't be unpacked here.") },
    { "unsupportedMethod",
      QT_TRANSLATE_NOOP("Lumaro", "This archive uses a kind of compression that can't be unpacked here.") },
    { "unpackTooBig",
      QT_TRANSLATE_NOOP("Lumaro", "This archive would unpack to more than 16 GB, too much to unpack here.") },
    { "writeFailed",
      QT_TRANSLATE_NOOP("Lumaro", "The results couldn't be saved. Make room on the disk, then try again.") },
    { "passwordTooLong", QT_TRANSLATE_NOOP("Lumaro", "This password is too long for a PDF. Use a shorter one.") },
    { "animated", QT_TRANSLATE_NOOP("Lumaro", "This image is animated. Only still images can be converted here.") },
    { "unsupportedText",
      QT_TRANSLATE_NOOP("Lumaro", "Some characters of this text can't be drawn. Remove them, then try again.") },
    { "unsupportedImage", QT_TRANSLATE_NOOP("Lumaro", "This kind of image can't be read here.") },
    { "imageTooLarge",
      QT_TRANSLATE_NOOP("Lumaro",
                        "This image is too large for the format you chose. Choose another format, or make "
                        "the image smaller first.") },
    { "noPages", QT_TRANSLATE_NOOP("Lumaro", "This PDF has no pages.") },
    // A PDF tool that takes no password for the file: Unlock PDF is the one that does.
    { "locked",
      QT_TRANSLATE_NOOP("Lumaro",
                        "This PDF is locked. Unlock it first with the Unlock PDF tool (with its password, if it asks "
                        "for one), then use the unlocked copy.") },
    { "picturesNotCompressible",
      QT_TRANSLATE_NOOP("Lumaro", "The pictures in this PDF are stored in a way that can't be compressed here.") },
    { "badOptions", QT_TRANSLATE_NOOP("Lumaro", "Some options aren't valid for this tool. Check them and try again.") },
};

}

QString FailureMessages::invalidOption(const QString &option)
{
    return Texts::tr("“%1” has a value this tool can't use. Change it and try again.").arg(option);
}

QString FailureMessages::message(const std::optional<QString> &code, const QMap<QString, QString> &serverMessages)
{
    // No code at all ends here, before the service's table is consulted, so its "generic" entry is
    // not used.
    if (!code)
        return Texts::tr("Something went wrong. Try again.");
    const QString &c = *code;
    // Has to stay ahead of the table lookup: below it, a service entry for the same code would
    // replace this sentence.
    if (c == QLatin1String("alreadySmall"))
        return Texts::tr("This file is already as small as it gets.");
    if (const auto it = serverMessages.constFind(c); it != serverMessages.cend())
        return *it;
    if (c == QLatin1String("encrypted") || c == QLatin1String("passwordRequired"))
        return Texts::tr("This file is password-protected. Remove the password first, or enter it in the options.");
    if (c == QLatin1String("wrongPassword"))
        return Texts::tr("That password didn't open the file.");
    if (c == QLatin1String("corrupt") || c == QLatin1String("unreadable"))
        return Texts::tr("This file looks damaged and couldn't be read.");
    if (c == QLatin1String("timeout"))
        return Texts::tr("This took too long. Try a smaller file, or fewer files at once.");
    if (c == QLatin1String("tooBig"))
        return Texts::tr("This file is too big for your plan.");
    if (c == QLatin1String("signIn") || c == QLatin1String("signedOut"))
        return Texts::tr("Part of this tool runs on our server. Sign in to use it.");
    // Codes are compared whole and case-sensitively, and the first match wins.
    for (const CodeSentence &known : engineSentences) {
        if (c == QLatin1String(known.code))
            return Texts::tr(known.sentence);
    }
    // An empty code would show as "()" in the last sentence. It is caught before the "generic"
    // lookup, so it reads the same as a missing code.
    if (c.isEmpty())
        return Texts::tr("Something went wrong. Try again.");
    if (const auto it = serverMessages.constFind(QStringLiteral("generic")); it != serverMessages.cend())
        return *it;
    // With no "generic" entry, an unknown code "xyz" gives "It didn't work (xyz). …", which leaves
    // support something to go by.
    return Texts::tr("It didn't work (%1). Try again, or contact support.").arg(c);
}
