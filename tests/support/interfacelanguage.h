#pragma once

#include "systemlocale.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <optional>

// Switches a view test's interface between English and French: the user's preferred
// language as the application reads it, and the translation table installed.
class InterfaceLanguage {
public:
    ~InterfaceLanguage() { use(false); }

    void use(bool french)
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator.get());
            m_translator.reset();
        }
        m_locale.reset();
        m_locale.emplace(QStringList { french ? QStringLiteral("fr-FR") : QStringLiteral("en-US") },
                         french ? QStringLiteral("FR") : QStringLiteral("US"));
        m_translator = std::make_unique<QTranslator>();
        if (m_translator->load(french ? QStringLiteral(":/i18n/lumaro_fr.qm") : QStringLiteral(":/i18n/lumaro_en.qm")))
            QCoreApplication::installTranslator(m_translator.get());
        else
            qWarning("a translation table is missing");
    }

private:
    std::optional<SystemLocale::Override> m_locale;
    std::unique_ptr<QTranslator> m_translator;
};
