/*
 * Supplies the home page's wording and two layout rules. Fixed sentences are translated at each
 * call, and numbers go through the default locale before they are put into a sentence. The guide's
 * title, text and symbol share one table, reached through a lookup that gives null outside 1 to 3,
 * which the getters turn into an empty string.
 */
#include "hometexts.h"

#include "keytable.h"
#include "texts.h"
#include "toolgrid.h"

#include <algorithm>

#include <QLocale>

namespace {

struct Step {
    const char *symbol;
    const char *title;
    const char *text;
    // The shortcut named in the text, as the design writes it, and its table entry.
    const char *written;
    const char *command;
};

// Row order is the step order. The upper bound 3 in step() is written by hand, so a row added here
// stays unreachable until that bound grows too.
const Step steps[] = {
    { "arrow.down.doc", QT_TRANSLATE_NOOP("Lumaro", "Drop your files"),
      QT_TRANSLATE_NOOP("Lumaro", "On this window or the panel in the system tray. Or press ⌘O."), "⌘O", "openFiles" },
    { "hand.tap", QT_TRANSLATE_NOOP("Lumaro", "Click a tool"),
      QT_TRANSLATE_NOOP("Lumaro", "The bar at the bottom says what it will do. Double-click a tool for its settings."),
      nullptr, nullptr },
    { "play.fill", QT_TRANSLATE_NOOP("Lumaro", "Run it"),
      QT_TRANSLATE_NOOP("Lumaro", "Press Run or ⌘↩. Results are saved next to your files."), "⌘↩", "run" },
};

const Step *step(int number)
{
    return number >= 1 && number <= 3 ? &steps[number - 1] : nullptr;
}

}

QString HomeTexts::cantReach() const
{
    return Texts::tr("Can't Reach Lumaro");
}

QString HomeTexts::tryAgain() const
{
    return Texts::tr("Try Again");
}

QString HomeTexts::hide() const
{
    return Texts::tr("Hide");
}

QString HomeTexts::open() const
{
    return Texts::tr("Open");
}

QString HomeTexts::openAi() const
{
    return Texts::tr("Open…");
}

QString HomeTexts::openEditor() const
{
    return Texts::tr("Open Editor…");
}

QString HomeTexts::loading() const
{
    return Texts::tr("Loading the tools");
}

QString HomeTexts::stepTitle(int number) const
{
    const Step *s = step(number);
    return s ? Texts::tr(s->title) : QString();
}

QString HomeTexts::stepText(int number) const
{
    const Step *s = step(number);
    if (!s)
        return {};
    QString text = Texts::tr(s->text);
    // The swap runs on the translated text, so a translation has to keep "⌘O" or "⌘↩" exactly as
    // written; otherwise nothing matches and the sentence stays as it is.
    if (s->written)
        text.replace(QString::fromUtf8(s->written), KeyTable::nativeText(QString::fromLatin1(s->command)));
    return text;
}

QString HomeTexts::stepSymbol(int number) const
{
    const Step *s = step(number);
    return s ? QString::fromLatin1(s->symbol) : QString();
}

QString HomeTexts::stepName(int number) const
{
    // The number is not checked against the table, so 7 still gives a name.
    return Texts::tr("Step %1").arg(QLocale().toString(number));
}

QString HomeTexts::convertTo(const QString &label) const
{
    return Texts::tr("Convert to %1").arg(label);
}

QString HomeTexts::more(int hidden) const
{
    return Texts::tr("+%1 more").arg(QLocale().toString(hidden));
}

QString HomeTexts::seeAllOf(int total) const
{
    return Texts::tr("See all %1").arg(QLocale().toString(total));
}

QString HomeTexts::count(int count) const
{
    return QLocale().toString(count);
}

QString HomeTexts::pickKey(int key) const
{
    // Key 2 looks up the table entry "pick2".
    return KeyTable::nativeText(QStringLiteral("pick%1").arg(key));
}

int HomeRules::gridColumns(qreal width) const
{
    return Home::gridColumns(width);
}

int HomeRules::appearDelay(int index, bool capped) const
{
    // At 30 ms a step, card 25 waits 20 × 30 = 600 ms when capped and 750 ms when not.
    return (capped ? std::min(index, HomeLook::appearStepsMax) : index) * HomeLook::appearStepMs;
}
