/*
 * Builds the JavaScript that an editor page runs, as plain strings; nothing is executed here. Two
 * scripts prepare the page: one trims its layout, the other wraps fetch so that API requests carry
 * the token kept in window.__lmTok. The remaining builders change that token or move files in
 * through window.__lmHandOver, where begin must run first, then the chunks of each file in order,
 * then finish. Token and finish scripts test the document's origin themselves, because the page
 * may have changed by the time they run.
 */
#include "editorscripts.h"

#include "editorpolicy.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A JSON string is a valid script string literal once the two line separators that
// older script engines refuse inside literals are escaped.
QString literal(const QString &text)
{
    // QJsonDocument holds an array or object at its top level, so the text travels in a
    // one-element array whose brackets are then cut off: ["a"] becomes "a", quotes included.
    QByteArray json = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    json = json.mid(1, json.size() - 2);
    QString result = QString::fromUtf8(json);
    result.replace(QChar(0x2028), QLatin1String("\\u2028"));
    result.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return result;
}

// True in a document of the page's own origin; a blob:, data: or about: document
// inherits an origin but is never the service's page.
QString onOrigin(const QUrl &page)
{
    // The outer parentheses let the result follow a bare "if" or a "!" directly.
    return QStringLiteral(
               "((location.protocol === 'http:' || location.protocol === 'https:') && location.origin === %1)")
        .arg(literal(EditorPolicy::originText(page)));
}

}

namespace EditorScripts {

QString tidy(const QString &localSentence)
{
    // Of the children of main, only the hero and the one right after it stay visible: with the
    // hero at index 2, children 2 and 3 remain. The observer runs this again whenever the page
    // redraws. Writing the pill's text is itself an observed change, so it is written only when it
    // differs; otherwise the script would keep triggering itself.
    return QStringLiteral(R"JS((function () {
  var mac = %1;
  var style = document.createElement('style');
  style.textContent = '.site-header, .site-footer, .site-banner, .skip-link, aside.ha { display: none !important; } main { padding-top: 8px; }';
  function tidy() {
    // At document start there may be no root element yet; the style goes in with it.
    if (!style.parentNode && document.documentElement) document.documentElement.appendChild(style);
    var main = document.querySelector('main');
    if (!main) return;
    var children = Array.prototype.slice.call(main.children);
    var hero = -1;
    for (var i = 0; i < children.length; i++) {
      if (children[i].classList.contains('tool-hero')) { hero = i; break; }
    }
    if (hero < 0) return;
    for (var j = 0; j < children.length; j++) {
      if (j < hero || j > hero + 1) children[j].style.display = 'none';
    }
    var el = children[hero];
    el.style.paddingTop = '12px';
    el.style.paddingBottom = '0';
    var pill = el.querySelector('.privacy-pill:not(.is-server)');
    if (!pill) return;
    var last = pill.lastChild;
    if (last && last.nodeType === Node.TEXT_NODE) {
      var text = last.textContent.trim();
      if (text !== '' && text !== mac) last.textContent = mac;
    }
  }
  document.addEventListener('DOMContentLoaded', tidy);
  new MutationObserver(tidy).observe(document, { childList: true, subtree: true, characterData: true });
  tidy();
})();
)JS")
        .arg(literal(localSentence));
}

QString request(const QString &filteredToken, const QUrl &page)
{
    QString script;
    // The token stands between plain quotes without escaping, so it must already be filtered.
    if (!filteredToken.isEmpty())
        script = QStringLiteral("if %1 window.__lmTok = '%2';\n").arg(onOrigin(page), filteredToken);
    // The wrapper is installed even without a token, since it reads window.__lmTok at each call
    // and a token set later then works without a reload. An authorization header the page set
    // itself is kept, and if anything throws, the request goes out with its arguments as they
    // were.
    script += QStringLiteral(R"JS((function () {
  var own = window.fetch.bind(window);
  window.fetch = function (input, options) {
    try {
      var url = new URL(typeof input === 'string' ? input : (input && input.url) || String(input), location.href);
      if (window.__lmTok && url.origin === location.origin && url.pathname.indexOf('/api/') === 0) {
        var source = (options && options.headers) || (input instanceof Request ? input.headers : undefined);
        var headers = new Headers(source);
        if (!headers.has('authorization')) {
          headers.set('authorization', 'Bearer ' + window.__lmTok);
          // The browser would carry the header along a redirect to another origin:
          // a request that bears the token is not redirected at all; the page gets
          // the redirect as it came.
          options = Object.assign({}, options, { headers: headers, redirect: 'manual' });
        }
      }
    } catch (e) { }
    return own(input, options);
  };
})();
)JS");
    return script;
}

QString tokenLine(const QString &filteredToken, const QUrl &page)
{
    // null makes the fetch wrapper's test fail, so requests go out unsigned again.
    const QString value = filteredToken.isEmpty() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(filteredToken);
    return QStringLiteral("if %1 window.__lmTok = %2;").arg(onOrigin(page), value);
}

QString handOverBegin(int handOver)
{
    return QStringLiteral("window.__lmHandOver = window.__lmHandOver || {}; window.__lmHandOver[%1] = [];")
        .arg(handOver);
}

QString handOverChunk(int handOver, int file, const QByteArray &bytes)
{
    // Base64 contains no quote, backslash or line break, so it needs no escaping inside the
    // literal. The answer is false when the slot is gone, as after a new document has loaded.
    return QStringLiteral(R"JS((function () {
  var staged = window.__lmHandOver && window.__lmHandOver[%1];
  if (!staged) return false;
  var text = atob('%3');
  var bytes = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  (staged[%2] = staged[%2] || []).push(bytes);
  return true;
})();)JS")
        .arg(handOver)
        .arg(file)
        .arg(QString::fromLatin1(bytes.toBase64()));
}

QString handOverFinish(int handOver, const QByteArray &files, const QUrl &page)
{
    // The staged pieces are passed in as an argument, so they survive the delete that frees the
    // slot. The input counts as ready once it has a property starting with __reactProps; the
    // script looks up to 150 times, 100 ms apart, about 15 seconds. A file without pieces becomes
    // an empty File. The last two values go in with one arg call, so a file name holding "%3" is
    // left alone.
    return QStringLiteral(R"JS((async function (staged, files) {
  if (window.__lmHandOver) delete window.__lmHandOver[%1];
  if (!staged || !%3) return false;
  for (var attempt = 0; attempt < 150; attempt++) {
    var input = document.querySelector('main input[type=file]');
    if (input && Object.getOwnPropertyNames(input).some(function (name) { return name.indexOf('__reactProps') === 0; })) {
      var transfer = new DataTransfer();
      for (var i = 0; i < files.length; i++)
        transfer.items.add(new File(staged[i] || [], files[i].name, { type: files[i].type }));
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    }
    await new Promise(function (resolve) { setTimeout(resolve, 100); });
  }
  return false;
})(window.__lmHandOver && window.__lmHandOver[%1], %2);)JS")
        .arg(handOver)
        .arg(QString::fromUtf8(files), onOrigin(page));
}

}
