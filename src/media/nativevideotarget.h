#pragma once

#include "runtargets.h"

// The runner's way into the native video tools: their failures in the form the runner
// routes on (a known failure code as NativeFailure, a stopped run as RunCancelled).
class NativeVideoTarget : public NativeTarget {
public:
    QSet<QString> slugs() const override;
    QCoro::Task<QList<QUrl>> run(QString slug, QList<QUrl> inputs, OptionValues values, QString jobId,
                                 std::function<void(double)> progress) override;
    void cancel(QString jobId) override;
};
