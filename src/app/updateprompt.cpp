/*
 * Holds the content of the update dialog as one set of values that changes together. The show
 * functions and dismiss() all go through set(), which stores kind, texts and page before it emits
 * the single changed() signal. The button texts are not stored but derived from the kind.
 */
#include "updateprompt.h"

#include "config.h"
#include "texts.h"

UpdatePrompt::UpdatePrompt(UrlOpener open, QObject *parent)
    : QObject(parent)
    , m_open(std::move(open))
{
}

QString UpdatePrompt::acceptText() const
{
    switch (m_kind) {
    case Kind::found:
        return Texts::tr("Open Download Page");
    case Kind::upToDate:
    case Kind::failed:
        return Texts::tr("OK");
    case Kind::hidden:
        break;
    }
    return {};
}

QString UpdatePrompt::dismissText() const
{
    return m_kind == Kind::found ? Texts::tr("Not Now") : QString();
}

void UpdatePrompt::showFound(const QString &version, const QUrl &page)
{
    set(Kind::found, Texts::tr("A new version of Lumaro is available"),
        Texts::tr("Lumaro %1 is ready to download from the website. You have version %2.").arg(version, appVersion()),
        page);
}

void UpdatePrompt::showUpToDate()
{
    set(Kind::upToDate, Texts::tr("You're up to date"),
        Texts::tr("Lumaro %1 is the newest version available.").arg(appVersion()), {});
}

void UpdatePrompt::showFailed(const QString &message)
{
    set(Kind::failed, Texts::tr("Lumaro couldn't check for updates"), message, {});
}

void UpdatePrompt::accept()
{
    const bool opens = m_kind == Kind::found && m_page.isValid();
    // Copied first because dismiss() clears m_page. The prompt is thus already hidden when the
    // opener runs.
    const QUrl page = m_page;
    dismiss();
    if (opens && m_open)
        m_open(page);
}

void UpdatePrompt::dismiss()
{
    set(Kind::hidden, {}, {}, {});
}

void UpdatePrompt::set(Kind kind, const QString &title, const QString &message, const QUrl &page)
{
    // Showing the same content again, or dismissing a hidden prompt, emits nothing.
    if (kind == m_kind && title == m_title && message == m_message && page == m_page)
        return;
    m_kind = kind;
    m_title = title;
    m_message = message;
    m_page = page;
    Q_EMIT changed();
}
