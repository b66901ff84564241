/*
 * Serves the tool pages and the endpoints their script calls. answer() routes a request by its
 * path: to the sign-in echo, to one of the editor endpoints, or to a page built from the table of
 * slugs; no value tells the caller that the request belongs elsewhere. The HTML carries one script
 * for all the tools, which calls back into preview() and edit() here, while the question and
 * summary tools post to the jobs endpoint, which answer() does not handle. Both PDF paths open
 * their input through openPdf(), so they agree on what counts as a PDF.
 */
#include "pages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

namespace {

using Answer = DevService::Answer;

// A request body larger than this is refused; the editor's files are small.
constexpr qsizetype maxPdfBody = 100 * 1024 * 1024;
// Limits the rendering work and the size of the JSON answer for long documents; the reported page
// count is not cut.
constexpr int maxThumbnails = 12;

// One tool page in two languages. The strings are UTF-8 literals and are HTML-escaped when the
// page is built.
struct PageText {
    // Both the last part of the page's URL and the tool name that the script sends with a job.
    const char *slug;
    const char *title;
    const char *titleFr;
    const char *lead;
    const char *leadFr;
    // Only changes the style class of the "Runs on our servers" label; it does not choose the
    // controls of the page.
    bool ai;
};

// A new entry is reachable at once under "/<slug>" and "/fr/<slug>", but pageHtml() gives it the
// Summarize button unless it gets a branch of its own there.
constexpr PageText pages[] = {
    { "edit-pdf", "Edit PDF", "Modifier un PDF", "Add a line of text to every page of a PDF.",
      "Ajoutez une ligne de texte à chaque page d’un PDF.", false },
    { "summarize-pdf", "Summarize PDF", "Résumer un PDF", "Get the key points of a long PDF in a few lines.",
      "Obtenez l’essentiel d’un long PDF en quelques lignes.", true },
    { "ask-many-files", "Ask your files", "Interroger vos fichiers",
      "Ask a question across several PDFs and get the passages that answer it.",
      "Posez une question à plusieurs PDF et obtenez les passages qui y répondent.", true },
};

// Exact, case-sensitive match, so "Edit-PDF" finds nothing. The pointer refers to the static table
// and stays valid for the whole run.
const PageText *pageFor(const QString &slug)
{
    for (const PageText &page : pages) {
        if (slug == QLatin1String(page.slug))
            return &page;
    }
    return nullptr;
}

QString escaped(const char *text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

// Builds the whole page by filling seven numbered places in one template. Title and lead are
// escaped first; the tool markup goes in unescaped, because it is HTML from this function.
QByteArray pageHtml(const PageText &page, bool french)
{
    const QString title = escaped(french ? page.titleFr : page.title);
    const QString lead = escaped(french ? page.leadFr : page.lead);
    QString tool;
    // The ids in these fragments are a contract with the script below. It enables "run", or else
    // "save", once files are read, asks for a preview only if "pages" exists, and adds a question
    // to the job options only if "question" exists. A renamed id would make its feature silently
    // disappear.
    if (QLatin1String(page.slug) == QLatin1String("edit-pdf")) {
        tool = QStringLiteral(R"(<div id="pages" class="pages"></div>
<label>Text to add <input id="text" type="text" value="Reviewed"></label>
<button id="save" type="button" disabled>Add text and save</button>)");
    } else if (QLatin1String(page.slug) == QLatin1String("ask-many-files")) {
        tool = QStringLiteral(R"(<label>Question <input id="question" type="text" value="What is this about?"></label>
<button id="run" type="button" disabled>Ask</button><pre id="result"></pre>)");
    } else {
        tool = QStringLiteral(R"(<button id="run" type="button" disabled>Summarize</button><pre id="result"></pre>)");
    }
    // Choosing files fires a change event; the script hashes each file, publishes the list as
    // window.received and then enables the button. crypto.subtle needs a secure context, which
    // browsers grant to loopback addresses even over plain HTTP. A job is posted as a form and
    // polled every 700 ms while it is queued or running, then the text of its first result file is
    // shown. Shown marks errors that already hold a readable sentence; anything else that is
    // thrown is reported as a lost connection. Any literal percent sign followed by a digit in
    // this text would be taken for a placeholder.
    const QString html = QStringLiteral(R"HTML(<!doctype html>
<html lang="%1"><head><meta charset="utf-8"><title>%2 · Lumaro</title>
<style>
body { font: 15px/1.45 sans-serif; margin: 0; color: #1d2330; background: #f6f7fb; }
.site-header, .site-footer { background: #1d2330; color: #fff; padding: 14px 24px; }
.site-banner { background: #ffe9a8; padding: 8px 24px; }
main { max-width: 960px; margin: 0 auto; padding: 24px; }
.tool-hero h1 { margin: 0 0 4px; font-size: 28px; }
.privacy-pill { display: inline-block; border-radius: 999px; background: #e3f4e8; color: #17633a; padding: 3px 12px; font-size: 13px; }
.privacy-pill.is-server { background: #e6ecfb; color: #23408e; }
.tool-body { background: #fff; border-radius: 12px; padding: 20px; margin-top: 16px; box-shadow: 0 1px 3px #0002; }
.pages { display: flex; flex-wrap: wrap; gap: 10px; margin: 12px 0; }
.pages img { height: 150px; border: 1px solid #ccd; background: #fff; }
.links a { margin-right: 12px; }
button { padding: 6px 14px; }
</style></head>
<body>
<header class="site-header">Lumaro</header>
<div class="site-banner">Try Lumaro for your Mac.</div>
<main>
<nav class="crumbs"><a href="%3/">Home</a> / %2</nav>
<section class="tool-hero"><h1>%2</h1><p>%4</p><span class="privacy-pill%5">&#128274; Runs on our servers</span></section>
<section class="tool-body" data-tool="%6">
<input type="file" id="files" multiple accept=".pdf,application/pdf">
<p id="status">No file yet.</p>
<ol id="received"></ol>
%7
<p><button id="check-auth" type="button">Check sign-in</button> <span id="auth"></span></p>
<p class="links">
<a id="outside" href="https://outside.example/">Outside site</a>
<a id="other-path" href="%3/pricing">Pricing</a>
<a id="same-path" href="%3/%6?from=page#top">This page again</a>
<a id="mail" href="mailto:help@lumaro.example">Mail us</a>
<a id="non-web" href="ftp://files.example/tool.pdf">Old archive</a>
<a id="sample" href="/api/app/editor/sample" download>Sample result</a>
</p>
</section>
<section class="related"><h2>More tools</h2></section>
</main>
<footer class="site-footer">© Lumaro</footer>
<script>
(function () {
  var input = document.getElementById('files');
  var status = document.getElementById('status');
  window.received = null;
  window.chosen = [];
  // The page's framework takes the input over a moment after load; only then does a
  // change event reach it.
  setTimeout(function () { input.__reactProps$standin = { onChange: true }; }, 300);
  function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) { return ('0' + b.toString(16)).slice(-2); }).join('');
  }
  document.addEventListener('change', function (event) {
    if (event.target !== input) return;
    var files = Array.prototype.slice.call(input.files);
    window.chosen = files;
    Promise.all(files.map(function (file) {
      return file.arrayBuffer().then(function (bytes) { return crypto.subtle.digest('SHA-256', bytes); })
        .then(function (digest) { return { name: file.name, type: file.type, size: file.size, sha256: hex(digest) }; });
    })).then(function (list) {
      var ol = document.getElementById('received');
      ol.textContent = '';
      list.forEach(function (f) { var li = document.createElement('li'); li.textContent = f.name + ' (' + f.size + ' bytes)'; ol.appendChild(li); });
      status.textContent = list.length + ' file(s) ready.';
      window.received = list;
      var run = document.getElementById('run') || document.getElementById('save');
      if (run) run.disabled = list.length === 0;
      if (document.getElementById('pages') && files.length) preview(files[0]);
    });
  });
  function preview(file) {
    fetch('/api/app/editor/pdf-preview', { method: 'POST', body: file }).then(function (r) { return r.json(); })
      .then(function (answer) {
        var pages = document.getElementById('pages');
        pages.textContent = '';
        (answer.thumbnails || []).forEach(function (src) { var img = new Image(); img.src = src; pages.appendChild(img); });
        status.textContent = file.name + ': ' + answer.pages + ' page(s).';
        window.pageCount = answer.pages;
      });
  }
  var save = document.getElementById('save');
  if (save) save.addEventListener('click', function () {
    var file = window.chosen[0];
    if (!file) return;
    var text = document.getElementById('text').value;
    fetch('/api/app/editor/pdf-edit?text=' + encodeURIComponent(text), { method: 'POST', body: file })
      .then(function (r) { if (!r.ok) throw new Error('edit failed'); return r.blob(); })
      .then(function (blob) {
        var a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = file.name.replace(/\.pdf$/i, '') + '-edited.pdf';
        document.body.appendChild(a);
        a.click();
        a.remove();
        status.textContent = 'Saved.';
      }).catch(function (e) { status.textContent = String(e.message); });
  });
  var run = document.getElementById('run');
  if (run) run.addEventListener('click', function () {
    var form = new FormData();
    form.append('tool', document.querySelector('.tool-body').dataset.tool);
    var options = { lang: document.documentElement.lang };
    var question = document.getElementById('question');
    if (question) options.question = question.value;
    form.append('options', JSON.stringify(options));
    window.chosen.forEach(function (file) { form.append('files', file, file.name); });
    var result = document.getElementById('result');
    result.textContent = '…';
    // The service's answer as JSON, or a failure that says in a sentence why not.
    function answer(r) {
      return r.json().catch(function () { return {}; }).then(function (body) {
        if (!r.ok) throw new Shown(refusal(r.status, body));
        return body;
      });
    }
    function poll(job) {
      if (job.status === 'queued' || job.status === 'running')
        return new Promise(function (resolve) { setTimeout(resolve, 700); })
          .then(function () { return fetch('/api/app/jobs/' + encodeURIComponent(job.id)); })
          .then(answer).then(poll);
      if (job.status !== 'done') throw new Shown(failure(job.error));
      if (!job.files || !job.files.length) throw new Shown(failure(null));
      return fetch(job.files[0].path).then(function (r) {
        if (!r.ok) throw new Shown(failure(null));
        return r.text();
      });
    }
    fetch('/api/app/jobs', { method: 'POST', body: form }).then(answer).then(poll)
      .then(function (text) { result.textContent = text; })
      .catch(function (e) {
        // A fetch that never reached the service rejects with the browser's own words.
        result.textContent = e instanceof Shown ? e.message : say(
          'No connection to {0}. Check your internet and try again.',
          'Pas de connexion à {0}. Vérifiez votre connexion Internet et réessayez.', location.hostname);
      });
  });
  // Failures are told in the app's sentences, never as the service's bare codes.
  function Shown(message) { this.message = message; }
  function say(en, fr, value) {
    return (document.documentElement.lang === 'fr' ? fr : en).replace('{0}', value);
  }
  function refusal(status, body) {
    var code = body && typeof body.error === 'string' ? body.error : '';
    var message = body && typeof body.message === 'string' && body.message ? body.message : '';
    if (status === 401)
      return say('Sign in to run tools.', 'Connectez-vous pour utiliser les outils.');
    if (code === 'updateRequired')
      return say('This version of Lumaro is too old to run tools. Update it to keep going.',
        'Cette version de Lumaro est trop ancienne pour utiliser les outils. Mettez-la à jour pour continuer.');
    if (code === 'tooBig')
      return say('Your plan opens files up to {0} MB.', 'Votre formule ouvre les fichiers jusqu’à {0} Mo.',
        typeof body.maxMb === 'number' ? body.maxMb : 100);
    if (code === 'badFiles')
      return message || say('This tool doesn\'t take these files.', 'Cet outil ne prend pas ces fichiers.');
    if (code && message)
      return message;
    return say('Something went wrong on our side ({0}). Try again in a minute.',
      'Un problème est survenu de notre côté ({0}). Réessayez dans une minute.', status);
  }
  function failure(code) {
    var sentences = {
      alreadySmall: ['This file is already as small as it gets.', 'Ce fichier est déjà aussi léger que possible.'],
      encrypted: ['This file is password-protected. Remove the password first, or enter it in the options.',
        'Ce fichier est protégé par un mot de passe. Retirez d’abord le mot de passe, ou saisissez-le dans les options.'],
      wrongPassword: ['That password didn\'t open the file.', 'Ce mot de passe n’a pas ouvert le fichier.'],
      corrupt: ['This file looks damaged and couldn\'t be read.', 'Ce fichier semble endommagé et n’a pas pu être lu.'],
      timeout: ['This took too long. Try a smaller file, or fewer files at once.',
        'Cela a pris trop de temps. Essayez avec un fichier plus petit, ou moins de fichiers à la fois.'],
      tooBig: ['This file is too big for your plan.', 'Ce fichier est trop volumineux pour votre formule.'],
      signIn: ['Part of this tool runs on our server. Sign in to use it.',
        'Une partie de cet outil fonctionne sur notre serveur. Connectez-vous pour l’utiliser.']
    };
    sentences.passwordRequired = sentences.encrypted;
    sentences.unreadable = sentences.corrupt;
    sentences.signedOut = sentences.signIn;
    if (!code)
      return say('Something went wrong. Try again.', 'Un problème est survenu. Réessayez.');
    var known = Object.prototype.hasOwnProperty.call(sentences, code) ? sentences[code] : null;
    if (known)
      return say(known[0], known[1]);
    return say('It didn\'t work ({0}). Try again, or contact support.',
      'Cela n’a pas fonctionné ({0}). Réessayez, ou contactez l’assistance.', code);
  }
  document.getElementById('check-auth').addEventListener('click', function () {
    fetch('/api/app/echo-auth').then(function (r) { return r.json(); }).then(function (answer) {
      window.auth = answer;
      document.getElementById('auth').textContent = answer.valid ? 'Signed in.' : (answer.authorization ? 'Token not accepted.' : 'Not signed in.');
    });
  });
})();
</script>
</body></html>
)HTML");
    // The arguments fill %1 to %7 in order, in a single pass, so a percent sign inside an inserted
    // text is not expanded again. For the French editor page %1 is "fr", %3 is "/fr" and %6 is
    // "edit-pdf", which makes the pricing link "/fr/pricing"; in English %3 is empty and the link
    // is "/pricing".
    return html
        .arg(french ? QStringLiteral("fr") : QStringLiteral("en"), title, french ? QStringLiteral("/fr") : QString(),
             lead, page.ai ? QStringLiteral(" is-server") : QString(), QString::fromLatin1(page.slug), tool)
        .toUtf8();
}

// The Content-Disposition header makes a browser download the body instead of showing it. The name
// is put between the quotes as it is, so it must hold no quote or line break; the callers here
// pass fixed names.
Answer attachment(const QByteArray &body, const QByteArray &type, const QByteArray &name)
{
    Answer answer;
    answer.headers = { { "Content-Type", type }, { "Content-Disposition", "attachment; filename=\"" + name + "\"" } };
    answer.body = body;
    return answer;
}

// Loads the bytes through a buffer owned by the caller, because the document reads from that
// device and both have to stay alive while pages are rendered. The returned pointer is the
// document passed in; callers here only test whether there is a value.
std::optional<QPdfDocument *> openPdf(QPdfDocument &document, const QByteArray &bytes, QBuffer &buffer)
{
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    // A document without pages is turned away like unreadable bytes, so callers can count on page
    // 0.
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;
    return &document;
}

// Renders the first pages as PNG data URLs, so that the page can show them without further
// requests. Nothing is stored between calls: the script sends the same file again when it asks for
// the edit.
Answer preview(const DevService::Request &request)
{
    // The size is checked before the PDF is parsed, so an oversized body costs no parsing or
    // rendering.
    if (request.body.size() > maxPdfBody)
        return Answer::error(413, QStringLiteral("tooBig"));
    QPdfDocument document;
    QBuffer buffer;
    if (!openPdf(document, request.body, buffer))
        return Answer::error(400, QStringLiteral("badFiles"), QStringLiteral("This is not a PDF."));
    QJsonArray thumbnails;
    // A PDF of 40 pages gives 12 thumbnails but still reports 40 pages; one of 3 pages gives 3
    // thumbnails.
    for (int i = 0; i < std::min(document.pageCount(), maxThumbnails); ++i) {
        const QSizeF points = document.pagePointSize(i);
        // Fixed width of 120 pixels with the height in proportion: a Letter page of 612 by 792
        // points becomes 120 by 155. The lower bounds prevent a division by zero for a page
        // without width and an image without height for a very flat one.
        const QSize size(120, std::max(1, int(120 * points.height() / std::max(1.0, points.width()))));
        QImage image = document.render(i, size);
        QByteArray png;
        // QBuffer writes into `png` itself, so the byte array holds the encoded picture as soon as
        // save() returns.
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        thumbnails.append(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }
    return Answer::json(
        200, { { QStringLiteral("pages"), document.pageCount() }, { QStringLiteral("thumbnails"), thumbnails } });
}

// Checks what editPdf() takes for granted, the body size and a GUI application, and turns its
// missing result into a 400 answer.
Answer edit(const DevService::Request &request)
{
    if (request.body.size() > maxPdfBody)
        return Answer::error(413, QStringLiteral("tooBig"));
    // Drawing text without a QGuiApplication would bring the process down, so a host with only a
    // QCoreApplication gets a 500 answer instead.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Answer::error(500, QStringLiteral("generic"), QStringLiteral("The stand-in runs without fonts."));
    // The script percent-encodes the text, and full decoding restores it, so "Read%20me" is drawn
    // as "Read me".
    const std::optional<QByteArray> edited
        = DevPages::editPdf(request.body, request.query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded));
    if (!edited)
        return Answer::error(400, QStringLiteral("badFiles"), QStringLiteral("This is not a PDF."));
    return attachment(*edited, "application/pdf", "edited.pdf");
}

}

namespace DevPages {

std::optional<QByteArray> editPdf(const QByteArray &pdf, const QString &text)
{
    // Each source page is rendered to an image, painted over a new page of the same size and then
    // overprinted with the text. The result therefore holds pictures of the pages: text that could
    // be selected in the source is only pixels here, and links and form fields are gone.
    QPdfDocument document;
    QBuffer buffer;
    if (!openPdf(document, pdf, buffer))
        return std::nullopt;
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        // 144 dots per inch is two pixels per point, so a Letter page of 612 by 792 points is
        // drawn on 1224 by 1584 pixels.
        writer.setResolution(144);
        QPainter painter;
        for (int i = 0; i < document.pageCount(); ++i) {
            const QSizeF points = document.pagePointSize(i);
            // Size and margins are set before the page they apply to is started: by begin() for
            // the first page and by newPage() for later ones. Pages of mixed sizes keep their own
            // size this way.
            writer.setPageSize(QPageSize(points, QPageSize::Point));
            // Without margins, width() and height() below cover the full sheet, and the picture is
            // not shrunk.
            writer.setPageMargins(QMarginsF());
            if (i == 0) {
                // The painter can only start once the writer has its first page layout, hence
                // inside the loop; it then stays active across all pages.
                if (!painter.begin(&writer))
                    return std::nullopt;
            } else {
                writer.newPage();
            }
            const QRect target(0, 0, writer.width(), writer.height());
            painter.drawImage(target, document.render(i, target.size()));
            QFont font = painter.font();
            // The text scales with the page: 1584 pixels of height give 52 pixels, and small pages
            // never go below 12.
            font.setPixelSize(std::max(12, target.height() / 30));
            painter.setFont(font);
            painter.setPen(QColor(200, 30, 30));
            // Long text wraps inside an inset of 24 pixels at the sides and 16 at top and bottom,
            // which is 12 and 8 points at this resolution.
            painter.drawText(target.adjusted(24, 16, -24, -16), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
        }
        painter.end();
    }
    return output;
}

std::optional<DevService::Answer> answer(const DevService::Request &request, bool signedIn)
{
    // Empty parts are dropped, so a trailing or doubled slash does not change the route:
    // "/edit-pdf/" is the same as "/edit-pdf".
    QStringList segments = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The API paths are compared before the language prefix is removed, so they exist without
    // "/fr" only.
    if (segments == QStringList { QStringLiteral("api"), QStringLiteral("app"), QStringLiteral("echo-auth") }) {
        if (request.method != "GET")
            return Answer::error(405, QStringLiteral("methodNotAllowed"));
        // Tells a missing header from a token that is not accepted: the page shows "Not signed
        // in." for the first and "Token not accepted." for the second. The header's content is not
        // sent back.
        return Answer::json(200,
                            { { QStringLiteral("authorization"), request.hasHeader("Authorization") },
                              { QStringLiteral("valid"), signedIn } });
    }
    if (segments.size() == 4 && segments.mid(0, 3) == QStringList { "api", "app", "editor" }) {
        const QString &name = segments.at(3);
        if (name == QLatin1String("sample") && request.method == "GET")
            return attachment("Sample result of the editor.\n", "text/plain; charset=utf-8", "report.txt");
        if (name == QLatin1String("pdf-preview") && request.method == "POST")
            return preview(request);
        if (name == QLatin1String("pdf-edit") && request.method == "POST")
            return edit(request);
        // An unknown editor name, or a known one with the wrong method, is left to the caller,
        // unlike echo-auth, which answers 405 itself.
        return std::nullopt;
    }
    // "/fr/edit-pdf" splits into "fr" and "edit-pdf"; the prefix sets the language and the rest is
    // looked up like an English path. "/fr" alone leaves no segment and is not answered here.
    const bool french = !segments.isEmpty() && segments.constFirst() == QLatin1String("fr");
    if (french)
        segments.removeFirst();
    if (segments.size() != 1 || request.method != "GET")
        return std::nullopt;
    const PageText *page = pageFor(segments.constFirst());
    if (!page)
        return std::nullopt;
    return Answer::html(200, pageHtml(*page, french));
}

}
