#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One frame near the start of a video file, scaled to cover `size` (aspect kept).
// A null image when the file has no decodable video, is not a local file of an
// ordinary container, or takes longer than `timeoutMs`. Never throws.
QImage grabVideoFrame(const QString &path, QSize size, int timeoutMs = 4000);
