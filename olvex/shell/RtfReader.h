#pragma once
// A reader for the rich-text subset that help files use: groups, the font and
// colour tables, destinations to skip, paragraphs, bold, italic, underline,
// font size, text colour, and the \'hh and \u escapes. Everything else is
// ignored. Any input gives a result: unbalanced braces, truncated escapes and
// unknown words are read as far as they make sense. One pass, and never more
// characters out than bytes in.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <vector>

class QTextDocument;

namespace olvex::shell::rtf {

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24; // \fs
    int colorIndex = 0;  // into Document::colors; 0 and unknown ones are the default colour
    int fontIndex = -1;  // \f number; -1 when none was named

    bool operator==(const CharFormat &) const = default;
};

// Text of equal format. A paragraph end is '\n', a line break U+2028.
struct Run {
    QString text;
    CharFormat format;
};

struct Document {
    std::vector<Run> runs;
    // The colour table; an entry without a colour (the usual first one) is an
    // invalid QColor and means the default colour.
    std::vector<QColor> colors;
    // \f number and face name from the font table.
    std::vector<std::pair<int, QString>> fonts;

    // All text, formats dropped.
    QString plainText() const;
};

// Text bytes and \'hh escapes are Windows-1252.
Document read(const QByteArray &rtf);

// Replaces the contents of `target` with `document`.
void fill(QTextDocument &target, const Document &document);

} // namespace olvex::shell::rtf
