#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <memory>

// The one translation table a test reads its sentences from ("en" or "fr"); a new
// choice replaces the last, and the table goes with this object.
class TableTranslator {
public:
    ~TableTranslator() { clear(); }

    bool use(const QString &language)
    {
        clear();
        m_translator = std::make_unique<QTranslator>();
        if (!m_translator->load(QStringLiteral(":/i18n/lumaro_%1.qm").arg(language)))
            return false;
        return QCoreApplication::installTranslator(m_translator.get());
    }

    void clear()
    {
        if (m_translator)
            QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }

private:
    std::unique_ptr<QTranslator> m_translator;
};
