#pragma once

#include <QString>

// Writes a one-second MPEG-1 clip of 64 x 48 frames for the tests; false on failure.
bool writeClip(const QString &path);
