#pragma once
// Ownership helpers for GMime/GLib objects. Included only by the Mime* sources.

// Qt's "signals" and "slots" keywords clash with names in GIO's headers.
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <gmime/gmime.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")

#include <QByteArray>
#include <memory>

namespace velmora {

struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(void* p) const { g_free(p); }
};
using GStr = std::unique_ptr<char, GFree>;

// Initialises GMime once for the process.
void EnsureGMimeReady();

// Sets a part's content to a copy of the given bytes (not yet transfer-encoded).
void SetPartContent(GMimePart* part, const QByteArray& bytes);

// Writes an object with CR LF line ends, as SMTP wants it.
[[nodiscard]] QByteArray WriteWithCrLf(GMimeObject* object);

} // namespace velmora
