#include "translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt names keys, buttons and its own dialogs from its own tables ("Ctrl+Retour",
// "Échap"); without them a French interface would show the English key names that
// QKeySequence writes by default. A machine without Qt's tables keeps those.
void installQtTranslations(const QString &language)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qt_%1").arg(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}

bool installTranslations(const QString &language)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/lumaro_%1.qm").arg(language))) {
        delete translator;
        return false;
    }
    installQtTranslations(language);
    return QCoreApplication::installTranslator(translator);
}
