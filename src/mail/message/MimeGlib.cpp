/*
 * Sets up GMime once for the process and provides the two chores the Mime* sources share: giving a
 * part its content from a byte array, and writing an object with CR LF line ends. Streams and
 * wrappers are held in GPtr, so each local reference drops when the function returns.
 */
#include "mail/message/MimeGlib.h"

namespace velmora {

void EnsureGMimeReady()
{
    // A function-local static is initialised exactly once, even when several threads call first,
    // so g_mime_init never runs twice.
    static const bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
}

void SetPartContent(GMimePart* part, const QByteArray& bytes)
{
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
}

QByteArray WriteWithCrLf(GMimeObject* object)
{
    // The options are a private copy, so setting DOS newlines below changes no shared default.
    std::unique_ptr<GMimeFormatOptions, decltype(&g_mime_format_options_free)> options(
        g_mime_format_options_clone(nullptr), &g_mime_format_options_free);
    g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options.get(), stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get())); // borrowed
    // The bytes are copied out before the stream, which owns them, is released at return.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

} // namespace velmora
