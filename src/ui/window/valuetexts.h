#pragma once

#include <QString>

// The display label of a machine value of the catalogue (a choice, an option key, a
// preset id) that has no label of its own: "high_quality" reads "High quality", "pdf"
// reads "PDF", "h264" reads "H264".
QString choiceLabel(const QString &value);

// A progress fraction from 0 to 1 as a whole percentage, cut, not rounded: 0.999 reads
// "99%". Fractions worked out in binary (0.29 is 0.28999…) read as the decimal they
// stand for, so 0.29 reads "29%".
QString percentText(double fraction);
