// Lists the sections of an arbitrary body and reads every listed name back.
#include "foundation/BodyFormat.h"

#include <cstdint>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList names = GetSectionNames(body);
    for (const QString& name : names) {
        const QString opening = "<!" + name + ">";
        const QString closing = "</!" + name + ">";
        // A listed section is complete, so both of its tags are in the body.
        if (!body.contains(opening) || !body.contains(closing))
            std::abort();
        // A value is what stands between the first opening tag and the first closing tag.
        const QString value = GetFieldValue(name, body);
        if (!value.isEmpty() && !body.contains(opening + value + closing))
            std::abort();
    }
    // Names taken from the body itself, including unlisted ones.
    const qsizetype tagAt = body.indexOf("<!");
    const qsizetype nameEnd = body.indexOf('>', tagAt + 2);
    if (tagAt >= 0 && nameEnd >= 0)
        (void)GetFieldValue(body.sliced(tagAt + 2, nameEnd - tagAt - 2), body);
    (void)GetFieldValue(body, body);
    return 0;
}
