/*
 * Queues questions first in, first out and hands one at a time to the show callback. ask() shows
 * at once when idle; answer() ends the current question and moves on. Until answer() is called,
 * refusals included, m_showing holds back the rest.
 */
#include "linkprompts.h"

#include "texts.h"

#include <QStringList>

#include <utility>

LinkPrompts::LinkPrompts(Show show)
    : m_show(std::move(show))
{
}

LinkPrompts::Prompt LinkPrompts::prompt(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &file : files)
        paths.append(file.toLocalFile());
    return { files.size() == 1 ? Texts::tr("Add a file from a link?")
                               : Texts::tr("Add %1 files from a link?").arg(files.size()),
             paths.join(QLatin1Char('\n')), files };
}

void LinkPrompts::ask(const QList<QUrl> &files, Accepted accepted)
{
    if (files.isEmpty())
        return;
    m_queue.append({ prompt(files), std::move(accepted) });
    if (!m_showing)
        showNext();
}

void LinkPrompts::answer(bool accepted)
{
    if (!m_showing)
        return;
    // The question is moved out and m_showing cleared before the callback runs, because an ask()
    // inside it may replace m_current.
    Question answered = std::exchange(m_current, {});
    m_showing = false;
    if (accepted && answered.accepted)
        answered.accepted(answered.prompt.files);
    // What the answer did may itself have shown a box (a link handled on the way).
    if (!m_showing)
        showNext();
}

void LinkPrompts::showNext()
{
    if (m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    m_showing = true;
    if (m_show)
        m_show(m_current.prompt);
}
