#include "shell/RtfReader.h"

#include "common/Text.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace olvex::shell::rtf {

namespace {

// Text adds characters to the runs, Skip discards everything, and the two table destinations
// collect entries instead of text.
enum class Destination { Text, Skip, FontTable, ColorTable };

// Copied onto the stack at each '{', so whatever a group changes is undone at its '}'.
struct GroupState {
    CharFormat format;
    Destination destination = Destination::Text;
    int unicodeSkip = 1; // \uc: fallback characters that follow a \u
};

// Deeper groups share the state of the deepest kept one, so that a file of
// nothing but '{' costs no memory.
constexpr std::size_t MaxKeptDepth = 256;
// A longer control word is cut here, and its remaining letters are then read as ordinary text.
constexpr int MaxWordLength = 32;
// Digits beyond ten are still consumed but not added, so the number stays well inside long long
// before it is clamped to int.
constexpr int MaxNumberDigits = 10;
// Font sizes are clamped to 1 to 400 points, kept in half-points.
constexpr int MinHalfPoints = 2;
constexpr int MaxHalfPoints = 2 * 400;

// Destinations whose text is not part of the document.
constexpr std::array<std::string_view, 34> skippedDestinations {
    "author",     "buptim",   "comment",      "creatim",   "datastore",
    "doccomm",    "fldinst",  "footer",       "footerf",   "footerl",
    "footerr",    "footnote", "header",       "headerf",   "headerl",
    "headerr",    "info",     "keywords",     "listtable", "listoverridetable",
    "nonshppict", "object",   "operator",     "pict",      "printim",
    "revtim",     "rsidtbl",  "stylesheet",   "subject",   "themedata",
    "title",      "xmlnstbl", "latentstyles", "generator",
};

bool isSkippedDestination(std::string_view word)
{
    return std::find(skippedDestinations.begin(), skippedDestinations.end(), word)
        != skippedDestinations.end();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// When the conversion yields nothing, the Unicode replacement character stands in.
QChar fromCp1252(char byte)
{
    const QString decoded = text::fromCp1252(QByteArray(1, byte));
    return decoded.isEmpty() ? QChar(QChar::ReplacementCharacter) : decoded.front();
}

// Holds `in_` by reference, so the bytes must outlive the reader; read() keeps them alive for the
// whole run().
class Reader {
public:
    // The bottom state holds the document's defaults and is never popped, because closeGroup
    // returns at depth 0.
    explicit Reader(const QByteArray &rtf) : in_(rtf) { groups_.push_back(GroupState {}); }

    Document run()
    {
        while (at_ < in_.size()) {
            const char c = in_[at_++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                controlSequence();
                break;
            // Raw line breaks are not text in RTF; breaks come from \par, \line or an escaped line
            // break.
            case '\r':
            case '\n':
                break;
            default:
                character(fromCp1252(c));
            }
        }
        return std::move(document_);
    }

private:
    GroupState &state() { return groups_.back(); }

    void openGroup()
    {
        pendingSkip_ = 0;
        ++depth_;
        // Worked case: after 300 opening braces the stack holds 256 states. Closing braces pop
        // only once size equals depth + 1, that is from depth 255 down, so groups nested deeper
        // change the last kept state.
        if (groups_.size() < MaxKeptDepth)
            groups_.push_back(groups_.back());
        // Lets "{\*" mark the next word as ignorable; any control sequence or closing brace clears
        // it.
        starOnGroupStart_ = true;
        ignorable_ = false;
    }

    void closeGroup()
    {
        pendingSkip_ = 0;
        ignorable_ = false;
        if (depth_ == 0)
            return; // a stray closing brace
        // Closing a font-table group flushes an entry left open, as in "{\f0 Arial}" without a
        // semicolon.
        if (groups_.size() == depth_ + 1) {
            if (state().destination == Destination::FontTable)
                endFontEntry();
            groups_.pop_back();
        }
        --depth_;
        starOnGroupStart_ = false;
    }

    void controlSequence()
    {
        // Only the first control sequence after a '{' sees the flag.
        const bool groupStart = starOnGroupStart_;
        starOnGroupStart_ = false;
        if (at_ >= in_.size())
            return;
        const char c = in_[at_];
        if (!isLetter(c)) {
            ++at_;
            controlSymbol(c, groupStart);
            return;
        }
        const qsizetype wordStart = at_;
        while (at_ < in_.size() && isLetter(in_[at_]) && at_ - wordStart < MaxWordLength)
            ++at_;
        const std::string_view word(in_.constData() + wordStart, std::size_t(at_ - wordStart));
        bool negative = false;
        // A minus counts only when a digit follows, so in "\word-x" the '-' is left to be read as
        // text.
        if (at_ + 1 < in_.size() && in_[at_] == '-' && isDigit(in_[at_ + 1])) {
            negative = true;
            ++at_;
        }
        bool hasNumber = false;
        long long number = 0;
        for (int digits = 0; at_ < in_.size() && isDigit(in_[at_]); ++digits, ++at_) {
            if (digits < MaxNumberDigits)
                number = number * 10 + (in_[at_] - '0');
            hasNumber = true;
        }
        if (negative)
            number = -number;
        // One space after the word is its delimiter and is consumed; any other character is left
        // for the main loop.
        if (at_ < in_.size() && in_[at_] == ' ')
            ++at_;
        const int value = int(std::clamp<long long>(number, -2147483647LL, 2147483647LL));
        if (consumeFallback())
            return;
        controlWord(word, hasNumber, value);
    }

    void controlSymbol(char c, bool groupStart)
    {
        // \* counts only right after '{'; elsewhere it is ignored.
        if (c == '*') {
            if (groupStart)
                ignorable_ = true;
            return;
        }
        // Two hex digits form one byte, for example 4 and 15 give 4*16+15 = 79. It goes through
        // character() so it can also serve as a fallback.
        if (c == '\'') {
            int high = at_ < in_.size() ? hexValue(in_[at_]) : -1;
            int low = high >= 0 && at_ + 1 < in_.size() ? hexValue(in_[at_ + 1]) : -1;
            if (high < 0 || low < 0) {
                // If only the first digit is valid it is consumed; if the first is invalid nothing
                // is, and the next byte is read normally.
                at_ = std::min(in_.size(), at_ + (high < 0 ? 0 : 1));
                return; // a truncated escape is dropped
            }
            at_ += 2;
            character(fromCp1252(char(high * 16 + low)));
            return;
        }
        if (consumeFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            put(QChar::fromLatin1(c));
            break;
        case '~':
            put(QChar(0x00A0));
            break;
        case '_':
            put(QChar(0x2011));
            break;
        // A backslash before a raw line break counts as a paragraph break.
        case '\r':
        case '\n':
            put(QChar('\n'));
            break;
        default:
            break; // \- optional hyphen, \: index entry and the rest
        }
    }

    void controlWord(std::string_view word, bool hasNumber, int value)
    {
        // \* applies only to the word right after it, so the flag is taken and cleared before
        // anything else.
        const bool wasIgnorable = ignorable_;
        ignorable_ = false;
        GroupState &s = state();
        // The tables are tested before the ignorable flag, so "{\*\fonttbl" is still read as a
        // font table.
        if (word == "fonttbl") {
            s.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            s.destination = Destination::ColorTable;
            colorEntry_ = QColor(0, 0, 0);
            colorEntryHasValue_ = false;
            return;
        }
        // Skip is set on this group's copy of the state, so it lasts until the group's '}'; an
        // unknown word marked by \* is skipped too.
        if (isSkippedDestination(word) || wasIgnorable) {
            s.destination = Destination::Skip;
            return;
        }
        // Without a positive count nothing is skipped.
        if (word == "bin") {
            // Binary data: its bytes are not text, whatever they hold.
            if (hasNumber && value > 0)
                at_ = std::min<qsizetype>(in_.size(), at_ + value);
            return;
        }
        if (word == "uc") {
            s.unicodeSkip = std::clamp(value, 0, 16);
            return;
        }
        if (word == "u") {
            if (!hasNumber)
                return;
            character(QChar(char16_t(value < 0 ? value + 65536 : value)));
            // The next unicodeSkip characters or control sequences are the substitute for this
            // character and are dropped.
            pendingSkip_ = s.unicodeSkip;
            return;
        }
        if (s.destination == Destination::ColorTable) {
            // Only red, green and blue count here; the entry is stored when character() sees ';'.
            const int component = std::clamp(value, 0, 255);
            if (word == "red")
                colorEntry_.setRed(component);
            else if (word == "green")
                colorEntry_.setGreen(component);
            else if (word == "blue")
                colorEntry_.setBlue(component);
            else
                return;
            colorEntryHasValue_ = true;
            return;
        }
        if (s.destination == Destination::FontTable) {
            // A new \f ends any open entry; other words in the font table are ignored, while its
            // letters keep forming the name.
            if (word == "f") {
                endFontEntry();
                fontNumber_ = value;
            }
            return;
        }
        CharFormat &f = s.format;
        // "\b" and "\b1" switch bold on, "\b0" switches it off; the same holds for italic and
        // underline.
        const bool on = !hasNumber || value != 0;
        if (word == "par" || word == "sect" || word == "page")
            put(QChar('\n'));
        else if (word == "line")
            put(QChar(QChar::LineSeparator));
        else if (word == "tab")
            put(QChar('\t'));
        else if (word == "b")
            f.bold = on;
        else if (word == "i")
            f.italic = on;
        else if (word == "ul")
            f.underline = on;
        else if (word == "ulnone")
            f.underline = false;
        else if (word == "fs")
            f.halfPoints = hasNumber ? std::clamp(value, MinHalfPoints, MaxHalfPoints) : 24;
        else if (word == "cf")
            f.colorIndex = std::max(value, 0);
        else if (word == "f")
            f.fontIndex = value;
        else if (word == "plain")
            f = CharFormat {};
        else if (word == "emdash")
            put(QChar(0x2014));
        else if (word == "endash")
            put(QChar(0x2013));
        else if (word == "bullet")
            put(QChar(0x2022));
        else if (word == "lquote")
            put(QChar(0x2018));
        else if (word == "rquote")
            put(QChar(0x2019));
        else if (word == "ldblquote")
            put(QChar(0x201C));
        else if (word == "rdblquote")
            put(QChar(0x201D));
    }

    // True when the character or word just read is one of the fallback
    // characters that follow a \u, which it replaces.
    bool consumeFallback()
    {
        if (pendingSkip_ == 0)
            return false;
        --pendingSkip_;
        return true;
    }

    void character(QChar c)
    {
        ignorable_ = false; // \* only marks a destination word that follows at once
        if (consumeFallback())
            return;
        switch (state().destination) {
        case Destination::Text:
            put(c);
            break;
        case Destination::FontTable:
            // Name letters are kept only after a \f number has started an entry, up to 256
            // characters.
            if (c == QLatin1Char(';'))
                endFontEntry();
            else if (fontNumber_ && fontName_.size() < 256)
                fontName_ += c;
            break;
        case Destination::ColorTable:
            if (c == QLatin1Char(';')) {
                // An entry without red, green or blue, like a leading lone ';', is stored as an
                // invalid QColor, which fill treats as no colour.
                document_.colors.push_back(colorEntryHasValue_ ? colorEntry_ : QColor());
                colorEntry_ = QColor(0, 0, 0);
                colorEntryHasValue_ = false;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    void endFontEntry()
    {
        // An entry is stored only if it has a number; its name is trimmed.
        if (fontNumber_)
            document_.fonts.emplace_back(*fontNumber_, fontName_.trimmed());
        fontNumber_.reset();
        fontName_.clear();
    }

    void put(QChar c)
    {
        const GroupState &s = state();
        if (s.destination != Destination::Text)
            return;
        auto &runs = document_.runs;
        // A character extends the last run while the format is unchanged, so "a{\b b}c" gives
        // three runs.
        if (runs.empty() || !(runs.back().format == s.format))
            runs.push_back(Run {QString(), s.format});
        runs.back().text += c;
    }

    const QByteArray &in_;
    qsizetype at_ = 0;
    std::vector<GroupState> groups_;
    std::size_t depth_ = 0;
    bool starOnGroupStart_ = false;
    bool ignorable_ = false;
    int pendingSkip_ = 0;
    QColor colorEntry_;
    bool colorEntryHasValue_ = false;
    std::optional<int> fontNumber_;
    QString fontName_;
    Document document_;
};

} // namespace

QString Document::plainText() const
{
    QString text;
    for (const Run &r : runs)
        text += r.text;
    return text;
}

Document read(const QByteArray &rtf)
{
    return Reader(rtf).run();
}

void fill(QTextDocument &target, const Document &document)
{
    // Clears the target first; each insertText appends at the cursor, which starts at the
    // beginning.
    target.clear();
    QTextCursor cursor(&target);
    for (const Run &r : document.runs) {
        QTextCharFormat format;
        format.setFontWeight(r.format.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(r.format.italic);
        format.setFontUnderline(r.format.underline);
        // Half-points become points: 24 gives 12.0.
        format.setFontPointSize(r.format.halfPoints / 2.0);
        const auto &colors = document.colors;
        // An index past the colour table, or pointing at an invalid entry, leaves the default text
        // colour.
        if (r.format.colorIndex < int(colors.size()) && colors[std::size_t(r.format.colorIndex)].isValid())
            format.setForeground(colors[std::size_t(r.format.colorIndex)]);
        // The first entry with this number and a non-empty name sets the family; if there is none,
        // the default family stays.
        for (const auto &[number, face] : document.fonts) {
            if (number == r.format.fontIndex && !face.isEmpty()) {
                format.setFontFamilies({face});
                break;
            }
        }
        cursor.insertText(r.text, format);
    }
}

} // namespace olvex::shell::rtf
