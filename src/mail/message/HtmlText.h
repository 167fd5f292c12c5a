#pragma once
// The readable text of an HTML page: what a person sees in a browser, as plain text. An HTML
// message carries it as its text/plain alternative, for text-only mail programs and for the spam
// filters that distrust a message of HTML alone.
//
// Tags are dropped; the content of script, style, title and template never shows; comments and
// declarations are skipped; character references are decoded; white space collapses as in a
// browser, except inside pre. Block elements (paragraphs, headings, list items, table rows, ...)
// start new lines, paragraphs and headings with one empty line between them; list items begin
// with "- " or their number; quoted blocks with "> "; table cells of a row are separated by a tab.
// A link shows as "text <address>" (its address alone when the text is empty or is the address);
// links within the page ("#...") and script links show their text only. An image shows its alt
// text. Lines are ended by CR LF and carry no trailing blanks; outside pre at most one empty line
// stands between two lines of text. Malformed markup never fails: whatever cannot be read as a tag is
// text. Runs in time linear in the size of the page.

#include <QString>
#include <QStringView>

namespace velmora {

[[nodiscard]] QString HtmlToPlainText(QStringView html);

} // namespace velmora
