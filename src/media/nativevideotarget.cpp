#include "nativevideotarget.h"

#include "apierror.h"
#include "nativevideo.h"

QSet<QString> NativeVideoTarget::slugs() const
{
    // Without FFmpeg the video tools go where the other tools go.
    return NativeVideo::available() ? NativeVideo::slugs() : QSet<QString>();
}

QCoro::Task<QList<QUrl>> NativeVideoTarget::run(QString slug, QList<QUrl> inputs, OptionValues values, QString jobId,
                                                std::function<void(double)> progress)
{
    // The native code names its known failures as tool errors with the bare code; the
    // runner decides from the code whether the run goes on elsewhere and which message
    // the user reads. Every other error (a file that does not open, no temporary
    // folder) reaches it unchanged.
    try {
        QCoro::Task<QList<QUrl>> task = NativeVideo::run(slug, inputs, values, progress, jobId);
        co_return co_await std::move(task);
    } catch (const APIError &error) {
        if (error.kind() != APIError::Kind::tool)
            throw;
        throw NativeFailure(error.code());
    } catch (const NativeVideo::Cancelled &) {
        throw RunCancelled();
    }
}

void NativeVideoTarget::cancel(QString jobId)
{
    NativeVideo::cancel(jobId);
}
