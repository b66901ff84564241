#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One frame near the start of a video file, scaled to cover `size` (aspect kept).
// A null image when the file has no decodable video or takes longer than `timeoutMs`.
//
// A small, self-contained use of libavformat/libavcodec/libswscale kept to this one
// file, so that it can move onto the media library's own wrappers in one step.
QImage grabVideoFrame(const QString &path, QSize size, int timeoutMs = 4000);
