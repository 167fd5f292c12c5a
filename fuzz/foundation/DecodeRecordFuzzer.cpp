// libFuzzer target for DecodeRecord: the first byte picks the record kind, the rest is the line
// (UTF-8). Beyond not crashing, a decoded record must encode to a line that decodes to a record
// which encodes to the same line again (the codec is stable after one round).

#include "foundation/RecordCodec.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <class R>
void Check(const QString& line)
{
    R rec;
    try {
        rec = velmora::DecodeRecord<R>(line);
    } catch (const velmora::ConversionError&) {
        return;
    }
    const QString once = velmora::EncodeRecord(rec);
    if (once.contains(u'\r') || once.contains(u'\n'))
        std::abort();
    const QString twice = velmora::EncodeRecord(velmora::DecodeRecord<R>(once));
    if (twice != once)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 8) {
    case 0: Check<velmora::RProfileUnit>(line); break;
    case 1: Check<velmora::RFormStructUnit>(line); break;
    case 2: Check<velmora::RReplyUnit>(line); break;
    case 3: Check<velmora::RPOP3Host>(line); break;
    case 4: Check<velmora::RSMTPHost>(line); break;
    case 5: Check<velmora::RMailUnitIn>(line); break;
    case 6: Check<velmora::RMailUnitOut>(line); break;
    default: Check<velmora::RDatabaseUnit>(line); break;
    }
    return 0;
}
