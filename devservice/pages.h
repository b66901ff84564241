#pragma once

#include "devservice.h"

#include <optional>

// The stand-in's web pages of the editor and "ai" tools (at "/<slug>" and
// "/fr/<slug>"), with the few endpoints those pages call: an echo of whether a request
// carried a valid token, the PDF editor's preview and edit, and a sample result file.
namespace DevPages {

// The answer for a request that belongs to the pages, or none for any other request.
// `signedIn` says whether the request carried the token of a known account.
std::optional<DevService::Answer> answer(const DevService::Request &request, bool signedIn);

// A PDF with the text written at the top of every page, each page drawn again from its
// picture; none when the bytes are not a PDF. Needs a QGuiApplication (fonts).
std::optional<QByteArray> editPdf(const QByteArray &pdf, const QString &text);

}
