#pragma once

#include <QString>

// Writes a one-second MPEG-1 clip of 64 x 48 frames for the tests, in the container
// whose muxer is named `container` ("mpeg", "mpegts"); false on failure.
bool writeClip(const QString &path, const char *container = "mpeg");
