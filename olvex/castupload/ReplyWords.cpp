/*
 * Splits probe replies into blank-separated words and reads integers from them, the way "%s" and
 * "%d" scanning would. words gives the tokens, wholeInteger checks that a single token is a
 * number, and integersAfterFirstWord skips the reply's leading word and reads numbers until one
 * fails to parse. The functions share no state.
 */
#include "castupload/ReplyWords.h"

#include <limits>

namespace olvex::castupload {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::vector<QByteArray> words(const QByteArray &text)
{
    std::vector<QByteArray> result;
    qsizetype i = 0;
    // Each pass skips a run of white space and then takes a run of other bytes. Trailing blanks
    // give an empty run, which is not pushed, so "  MS 3 \r\n" gives exactly "MS" and "3".
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !isSpace(text[i]))
            ++i;
        if (i > start)
            result.push_back(text.mid(start, i - start));
    }
    return result;
}

std::optional<qint32> wholeInteger(const QByteArray &word)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    if (i == word.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < word.size(); ++i) {
        if (!isDigit(word[i]))
            return std::nullopt;
        value = value * 10 + (word[i] - '0');
        // The check runs after every digit, so the value never passes 2147483647. "-2147483648" is
        // therefore refused: the accepted range is -2147483647 to 2147483647.
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

std::vector<qint64> integersAfterFirstWord(const QByteArray &text)
{
    std::vector<qint64> numbers;
    qsizetype i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i == text.size())
        return numbers;
    while (i < text.size() && !isSpace(text[i]))
        ++i;
    for (;;) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        bool negative = false;
        qsizetype at = i;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negative = text[at++] == '-';
        // The sign only counts when a digit follows it. "MS 1 -2 +x 4" yields {1, -2} and stops at
        // "+x".
        if (at == text.size() || !isDigit(text[at]))
            return numbers;
        qint64 value = 0;
        for (; at < text.size() && isDigit(text[at]); ++at)
            value = qMin<qint64>(value * 10 + (text[at] - '0'), qint64(1) << 40);
        numbers.push_back(negative ? -value : value);
        i = at;
    }
}

} // namespace olvex::castupload
