#include "mail/message/HtmlText.h"

#include "mail/message/HtmlEntities.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr int kParagraph = 2; // line ends before the next text: one empty line between
constexpr int kLine = 1;

bool isHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Characters that never show: controls other than white space, the soft hyphen, zero-width
// marks and the byte order mark.
bool isInvisible(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && !isHtmlSpace(c)) || u == 0x7F || u == 0xAD || u == 0x200B || u == 0xFEFF;
}

// Builds the text line by line: inline text with white space collapsed (or kept, inside pre),
// requested line ends applied lazily so that nothing is added before the first or after the last
// text, the markers of list items and quoted blocks at the start of a line.
class TextWriter {
public:
    void text(QStringView s)
    {
        if (preDepth_ > 0)
            preformatted(s);
        else
            flowing(s);
    }
    // Ends the current line (a br); two in a row leave one empty line, more leave no more.
    void lineBreak() { pendingEnds_ = std::min(pendingEnds_ + 1, 2); }
    // At least `ends` line ends before the next text.
    void block(int ends) { pendingEnds_ = std::max(pendingEnds_, ends); }
    // The next text on this line is set off by a tab (the next cell of a table row).
    void cellGap() { gap_ = QStringLiteral("\t"); }
    void setMarker(QString marker) { marker_ = std::move(marker); }
    void enterQuote() { ++quoteDepth_; }
    void leaveQuote() { quoteDepth_ = std::max(0, quoteDepth_ - 1); }
    void enterPre() { ++preDepth_; }
    void leavePre() { preDepth_ = std::max(0, preDepth_ - 1); }

    // Link text: what is written between startCapture and stopCapture, white space collapsed.
    void startCapture()
    {
        capturing_ = true;
        captured_.clear();
    }
    QString stopCapture()
    {
        capturing_ = false;
        return captured_.simplified();
    }

    QString finish()
    {
        endLine();
        // Lines of blanks inside pre at the very start or end are no text either.
        while (!lines_.isEmpty() && lines_.first().isEmpty())
            lines_.removeFirst();
        while (!lines_.isEmpty() && lines_.last().isEmpty())
            lines_.removeLast();
        QString out;
        for (const QString& line : lines_)
            out += line + QLatin1String("\r\n");
        return out;
    }

private:
    void flowing(QStringView s)
    {
        qsizetype i = 0;
        while (i < s.size()) {
            if (isHtmlSpace(s[i])) {
                if (gap_.isEmpty())
                    gap_ = QStringLiteral(" ");
                ++i;
                continue;
            }
            QString word;
            bool blank = true; // only no-break spaces: a gap, so that no line is made of blanks alone
            for (; i < s.size() && !isHtmlSpace(s[i]); ++i) {
                if (!isInvisible(s[i])) {
                    word += s[i];
                    blank = blank && s[i].unicode() == 0xA0;
                }
            }
            if (word.isEmpty())
                continue;
            if (blank) {
                if (gap_.isEmpty())
                    gap_ = QStringLiteral(" ");
                continue;
            }
            beginText();
            put(word);
        }
    }

    void preformatted(QStringView s)
    {
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                continue;
            if (s[i] == u'\n' || s[i] == u'\r') {
                if (started_)
                    ++pendingEnds_; // every line of a pre block counts, empty ones too
                continue;
            }
            if (isInvisible(s[i]))
                continue;
            gap_.clear(); // blanks inside pre are text, never a gap
            beginText();
            put(s.mid(i, 1));
        }
    }

    // Applies the pending line ends and the marker or gap before a piece of text.
    void beginText()
    {
        if (started_) {
            for (int i = 0; i < pendingEnds_; ++i)
                endLine();
        }
        pendingEnds_ = 0;
        if (!lineHasText_) {
            line_ += QStringLiteral("> ").repeated(quoteDepth_) + marker_;
            marker_.clear();
        } else if (!gap_.isEmpty()) {
            put(gap_);
        }
        gap_.clear();
        started_ = true;
        lineHasText_ = true;
    }

    void put(QStringView s)
    {
        for (const QChar c : s) {
            const QChar shown = c.unicode() == 0xA0 ? QChar(u' ') : c;
            line_ += shown;
            if (capturing_)
                captured_ += shown;
        }
    }

    void endLine()
    {
        qsizetype end = line_.size();
        while (end > 0 && (line_[end - 1] == u' ' || line_[end - 1] == u'\t'))
            --end;
        if (end > 0 || started_)
            lines_.append(line_.left(end));
        line_.clear();
        lineHasText_ = false;
        if (capturing_)
            captured_ += u' ';
    }

    QStringList lines_;
    QString line_;
    QString marker_;
    QString gap_;
    QString captured_;
    int pendingEnds_ = 0;
    int quoteDepth_ = 0;
    int preDepth_ = 0;
    bool started_ = false;
    bool lineHasText_ = false;
    bool capturing_ = false;
};

struct Tag {
    QString name; // lower case
    bool closing = false;
    QList<std::pair<QString, QString>> attributes; // names in lower case, values decoded

    [[nodiscard]] QString attribute(QLatin1StringView wanted) const
    {
        for (const auto& [name, value] : attributes)
            if (name == wanted)
                return value;
        return {};
    }
};

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == QLatin1StringView(n); });
}

// The address a link shows, or empty for a link that leads nowhere a reader of the text can
// follow: within the page, a script, or no address. White space inside an address is dropped as
// browsers do; a mail link shows its address alone.
QString shownAddress(const QString& href)
{
    QString address;
    for (const QChar c : href)
        if (!isHtmlSpace(c) && c.unicode() >= 0x20)
            address += c;
    const QString lower = address.toLower();
    if (address.isEmpty() || address.startsWith(u'#') || lower.startsWith(QLatin1String("javascript:"))
        || lower.startsWith(QLatin1String("vbscript:")) || lower.startsWith(QLatin1String("data:")))
        return {};
    if (lower.startsWith(QLatin1String("mailto:"))) {
        address = address.mid(7);
        address.truncate(address.indexOf(u'?') < 0 ? address.size() : address.indexOf(u'?'));
    }
    return address;
}

// Whether a link's text already says its address ("www.x.org" for "https://www.x.org/").
bool textIsAddress(const QString& text, const QString& address)
{
    const auto bare = [](QString s) {
        s = s.toLower();
        for (const char* scheme : {"https://", "http://", "mailto:"})
            if (s.startsWith(QLatin1StringView(scheme)))
                s = s.mid(qsizetype(qstrlen(scheme)));
        while (s.endsWith(u'/'))
            s.chop(1);
        return s;
    };
    return bare(text) == bare(address);
}

class Converter {
public:
    explicit Converter(QStringView html) : html_(html) {}

    QString run()
    {
        while (pos_ < html_.size()) {
            if (html_[pos_] == u'<' && markup())
                continue;
            qsizetype end = html_.indexOf(u'<', pos_ + 1);
            if (end < 0)
                end = html_.size();
            text(html_.mid(pos_, end - pos_));
            pos_ = end;
        }
        closeLink();
        return out_.finish();
    }

private:
    void text(QStringView raw)
    {
        if (hiddenDepth_ > 0)
            return;
        if (skipNewline_ && raw.startsWith(u'\n'))
            raw = raw.mid(1);
        else if (skipNewline_ && raw.startsWith(QLatin1String("\r\n")))
            raw = raw.mid(2);
        skipNewline_ = false;
        out_.text(DecodeHtmlEntities(raw));
    }

    // Markup at pos_ ('<'): consumed and true, or false when the '<' is ordinary text.
    bool markup()
    {
        const QStringView rest = html_.mid(pos_);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype end = html_.indexOf(QLatin1String("-->"), pos_ + 2);
            pos_ = end < 0 ? html_.size() : end + 3;
            return true;
        }
        if (rest.size() < 2)
            return false;
        const QChar next = rest[1];
        if (next == u'!' || next == u'?' || (next == u'/' && (rest.size() < 3 || !isAsciiLetter(rest[2])))) {
            skipPast(u'>'); // a declaration, a processing instruction or a broken end tag
            return true;
        }
        if (!isAsciiLetter(next) && next != u'/')
            return false;
        Tag tag;
        if (!readTag(tag))
            return true; // the page ended inside the tag: nothing of it shows
        handle(tag);
        return true;
    }

    void skipPast(QChar c)
    {
        const qsizetype end = html_.indexOf(c, pos_);
        pos_ = end < 0 ? html_.size() : end + 1;
    }

    bool readTag(Tag& tag)
    {
        qsizetype i = pos_ + 1;
        tag.closing = html_[i] == u'/';
        if (tag.closing)
            ++i;
        const qsizetype nameStart = i;
        while (i < html_.size() && !isHtmlSpace(html_[i]) && html_[i] != u'/' && html_[i] != u'>')
            ++i;
        tag.name = html_.mid(nameStart, i - nameStart).toString().toLower();
        while (i < html_.size() && html_[i] != u'>') {
            if (isHtmlSpace(html_[i]) || html_[i] == u'/') {
                ++i;
                continue;
            }
            i = readAttribute(i, tag);
        }
        if (i >= html_.size()) {
            pos_ = html_.size();
            return false;
        }
        pos_ = i + 1;
        return true;
    }

    // One attribute starting at i; the position after it.
    qsizetype readAttribute(qsizetype i, Tag& tag)
    {
        const qsizetype nameStart = i;
        ++i; // the first character belongs to the name, even an '=' (as browsers read it)
        while (i < html_.size() && !isHtmlSpace(html_[i]) && html_[i] != u'/' && html_[i] != u'>' && html_[i] != u'=')
            ++i;
        const QString name = html_.mid(nameStart, i - nameStart).toString().toLower();
        while (i < html_.size() && isHtmlSpace(html_[i]))
            ++i;
        QString value;
        if (i < html_.size() && html_[i] == u'=') {
            ++i;
            while (i < html_.size() && isHtmlSpace(html_[i]))
                ++i;
            qsizetype valueStart = i;
            qsizetype valueEnd = i;
            if (i < html_.size() && (html_[i] == u'"' || html_[i] == u'\'')) {
                const qsizetype close = html_.indexOf(html_[i], i + 1);
                valueStart = i + 1;
                valueEnd = close < 0 ? html_.size() : close;
                i = close < 0 ? html_.size() : close + 1;
            } else {
                while (i < html_.size() && !isHtmlSpace(html_[i]) && html_[i] != u'>')
                    ++i;
                valueEnd = i;
            }
            value = DecodeHtmlEntities(html_.mid(valueStart, valueEnd - valueStart));
        }
        tag.attributes.append({name, value});
        return i;
    }

    void handle(const Tag& tag)
    {
        if (tag.name == QLatin1String("template")) {
            hiddenDepth_ = std::max(0, hiddenDepth_ + (tag.closing ? -1 : 1));
            return;
        }
        if (hiddenDepth_ > 0)
            return;
        if (!tag.closing && isOneOf(tag.name, {"script", "style", "title", "iframe", "noembed", "noframes"})) {
            skipRawText(tag.name);
            return;
        }
        if (tag.closing)
            close(tag.name);
        else
            open(tag);
    }

    // Skips the content of an element whose content is never markup, up to its end tag.
    void skipRawText(const QString& name)
    {
        const QString endTag = QStringLiteral("</") + name;
        for (qsizetype at = html_.indexOf(endTag, pos_, Qt::CaseInsensitive); at >= 0;
             at = html_.indexOf(endTag, at + 1, Qt::CaseInsensitive)) {
            const qsizetype after = at + endTag.size();
            if (after >= html_.size() || isHtmlSpace(html_[after]) || html_[after] == u'>' || html_[after] == u'/') {
                pos_ = at;
                return;
            }
        }
        pos_ = html_.size();
    }

    void open(const Tag& tag)
    {
        const QString& name = tag.name;
        if (name == QLatin1String("br")) {
            out_.lineBreak();
        } else if (name == QLatin1String("a")) {
            closeLink();
            linkAddress_ = shownAddress(tag.attribute(QLatin1StringView("href")));
            inLink_ = true;
            out_.startCapture();
        } else if (name == QLatin1String("img")) {
            out_.text(tag.attribute(QLatin1StringView("alt")));
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            out_.block(lists_.empty() ? kParagraph : kLine);
            const bool numbered = name == QLatin1String("ol");
            bool hasStart = false;
            const int start = numbered ? tag.attribute(QLatin1StringView("start")).toInt(&hasStart) : 0;
            lists_.push_back({numbered, hasStart ? start - 1 : 0});
        } else if (name == QLatin1String("li")) {
            listItem();
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            if (cellsInRow_++ > 0)
                out_.cellGap();
        } else if (name == QLatin1String("tr")) {
            cellsInRow_ = 0;
            out_.block(kLine);
        } else if (name == QLatin1String("hr")) {
            out_.block(kLine);
            out_.text(QStringLiteral("--------------------"));
            out_.block(kLine);
        } else {
            openBlock(name);
        }
    }

    void openBlock(const QString& name)
    {
        if (name == QLatin1String("blockquote")) {
            out_.block(kParagraph);
            out_.enterQuote();
        } else if (name == QLatin1String("pre") || name == QLatin1String("textarea") || name == QLatin1String("listing")) {
            out_.block(kParagraph);
            out_.enterPre();
            skipNewline_ = true;
        } else {
            const int ends = blockEnds(name);
            if (ends > 0)
                out_.block(ends);
        }
    }

    void close(const QString& name)
    {
        if (name == QLatin1String("a")) {
            closeLink();
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            if (!lists_.empty())
                lists_.pop_back();
            out_.block(lists_.empty() ? kParagraph : kLine);
        } else if (name == QLatin1String("blockquote")) {
            out_.leaveQuote();
            out_.block(kParagraph);
        } else if (name == QLatin1String("pre") || name == QLatin1String("textarea") || name == QLatin1String("listing")) {
            out_.leavePre();
            out_.block(kParagraph);
        } else if (name == QLatin1String("br")) {
            out_.lineBreak(); // "</br>" breaks the line as "<br>" does
        } else {
            const int ends = blockEnds(name);
            if (ends > 0)
                out_.block(ends);
        }
    }

    // Line ends that an element's start and end ask for: 2 for paragraphs, 1 for other blocks,
    // 0 for inline elements.
    static int blockEnds(const QString& name)
    {
        if (isOneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "table", "dl", "form", "fieldset", "figure", "address"}))
            return kParagraph;
        if (isOneOf(name, {"div", "li", "tr", "dt", "dd", "section", "article", "header", "footer", "nav", "main",
                           "aside", "figcaption", "caption", "center", "legend", "details", "summary", "body",
                           "option", "tbody", "thead", "tfoot"}))
            return kLine;
        return 0;
    }

    void listItem()
    {
        out_.block(kLine);
        if (lists_.empty())
            lists_.push_back({false, 0}); // an item outside a list reads as a bulleted one
        List& list = lists_.back();
        const QString indent = QStringLiteral("  ").repeated(qsizetype(lists_.size() - 1));
        out_.setMarker(list.numbered ? indent + QString::number(++list.counter) + QStringLiteral(". ")
                                     : indent + QStringLiteral("- "));
    }

    void closeLink()
    {
        if (!inLink_)
            return;
        inLink_ = false;
        const QString shown = out_.stopCapture();
        if (linkAddress_.isEmpty() || textIsAddress(shown, linkAddress_))
            return;
        out_.text(shown.isEmpty() ? linkAddress_ : QStringLiteral(" <") + linkAddress_ + QStringLiteral(">"));
    }

    struct List {
        bool numbered = false;
        int counter = 0;
    };

    QStringView html_;
    qsizetype pos_ = 0;
    TextWriter out_;
    std::vector<List> lists_;
    QString linkAddress_;
    int hiddenDepth_ = 0;
    int cellsInRow_ = 0;
    bool inLink_ = false;
    bool skipNewline_ = false;
};

} // namespace

QString HtmlToPlainText(QStringView html)
{
    return Converter(html).run();
}

} // namespace velmora
