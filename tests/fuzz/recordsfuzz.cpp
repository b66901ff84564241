// libFuzzer target for the strict readers of the service's answers: any bytes must
// either read or throw DecodeError, never crash, hang or trip a sanitizer. Every kind
// of answer the client reads is tried on the same input, and what reads is hashed and
// turned into option-value text, so that those paths run on odd values too.

#include "records.h"

#include <QByteArray>
#include <QHash>

#include <cstddef>
#include <cstdint>

namespace {
// Where hashes go, so that the work is not optimised away.
volatile size_t g_sink = 0;

template<typename T> void tryRead(const QByteArray &body, void (*use)(const T &) = nullptr)
{
    try {
        const T value = decodeJson<T>(body);
        if (use)
            use(value);
    } catch (const DecodeError &) {
    }
}

void useToolList(const ToolList &list)
{
    size_t hash = 0;
    for (const Tool &tool : list.tools) {
        hash ^= qHash(tool);
        for (const ToolOption &option : tool.options) {
            if (option.defaultValue)
                hash ^= qHash(option.defaultValue->text());
        }
        if (tool.presets) {
            for (const ToolPresets::Item &item : tool.presets->items) {
                for (const JSONValue &value : item.values)
                    hash ^= qHash(value.text());
            }
        }
    }
    g_sink = hash;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    tryRead<ToolList>(body, useToolList);
    tryRead<JobView>(body);
    tryRead<APIErrorBody>(body);
    tryRead<Me>(body);
    tryRead<CloudPage>(body);
    tryRead<QList<OtherMac>>(body);
    tryRead<QMap<QString, JSONValue>>(body);
    return 0;
}
