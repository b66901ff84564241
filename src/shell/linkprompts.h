#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// The questions "Add files from a link?" that links from outside raise (a web page can
// send them): one box at a time, in the order the links came; a link that comes while
// a box is shown waits for its answer. The box itself is the caller's: it is told what
// to show and reports the user's answer back.
class LinkPrompts {
public:
    // What one box shows, and the files that its "OK" adds.
    struct Prompt {
        QString text; // the question, localised
        QString details; // the files' paths, one a line
        QList<QUrl> files;
    };
    using Show = std::function<void(const Prompt &prompt)>;
    using Accepted = std::function<void(const QList<QUrl> &files)>;

    explicit LinkPrompts(Show show);

    // Queues the question for these files (as the router resolved them); `accepted`
    // runs with them only when the user agrees. Nothing is asked for no files.
    void ask(const QList<QUrl> &files, Accepted accepted);
    // The user's answer to the box shown now; the next waiting question shows next.
    void answer(bool accepted);

    bool isShowing() const { return m_showing; }
    qsizetype waiting() const { return m_queue.size(); }

    static Prompt prompt(const QList<QUrl> &files);

private:
    struct Question {
        Prompt prompt;
        Accepted accepted;
    };
    void showNext();

    Show m_show;
    QList<Question> m_queue;
    Question m_current;
    bool m_showing = false;
};
