#pragma once

#include <QString>

// The display label of a machine value of the catalogue (a choice, an option key, a
// preset id) that has no label of its own: "high_quality" reads "High quality", "pdf"
// reads "PDF", "h264" reads "H264".
QString choiceLabel(const QString &value);

// A progress fraction from 0 to 1 as a whole percentage, cut, not rounded: 0.999 reads
// 99. Fractions worked out in binary (0.29 is 0.28999…) read as the decimal they stand
// for, so 0.29 reads 29.
int wholePercent(double fraction);
// The same as the interface language writes a percentage: "29%", "29 %" in French.
QString percentText(double fraction);

// "2 saved next to the originals. 1 already as small as it gets, left as is.": what a
// compress run that left some originals as they were says, each count agreeing with
// its own noun.
QString keptSentence(int saved, int kept, bool inDownloads);

// "1 file didn't work", "3 files didn't work": how many files of a run failed while the
// others went on; empty when none did.
QString failedFilesText(qsizetype failed);
