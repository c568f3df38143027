/*
 * Turns one SQL text into a list of tagged strings, so that two definitions can be compared as
 * lists. A single loop moves an index through the text; the character under it, with one or two
 * looked at ahead, picks the branch that finds the token's end, adds the token and moves the index
 * past it. Input that cannot be split adds a last "?:" token and ends the loop, so what follows it
 * is not in the list. The helpers hold no state, and SQLite is asked only whether a word is a
 * keyword.
 */
#include "db/outside/SqlTokens.h"

#include <sqlite3.h>

namespace {

// Narrower than QChar::isSpace: a no-break space, for one, is not a blank here but a word
// character, being beyond 0x80.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The characters of a word: ASCII letters, digits, '_', '$' and every character beyond ASCII.
bool isWordChar(QChar c)
{
    // Both halves of a surrogate pair are past 0x80, so a character that takes two QChars never
    // splits a word.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isDigit(c) || c == u'_' || c == u'$'
           || c.unicode() >= 0x80;
}

// The engine ignores the case of ASCII letters only.
QString asciiUpper(QStringView text)
{
    QString upper = text.toString();
    // QString::toUpper would also change letters beyond ASCII and make names that differ only in é
    // and É equal.
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

bool isKeyword(const QString& word)
{
    const QByteArray bytes = word.toUtf8();
    return sqlite3_keyword_check(bytes.constData(), int(bytes.size())) != 0;
}

// The end of a quoted run starting at `start` (its opening quote), a doubled quote standing for
// one; -1 when it never closes.
qsizetype quotedEnd(const QString& sql, qsizetype start, QChar close, bool doubled)
{
    for (qsizetype i = start + 1; i < sql.size(); ++i) {
        if (sql[i] == QChar(u'\0'))
            return -1;
        if (sql[i] != close)
            continue;
        // In 'it''s' the quote at 3 is followed by another, so both are skipped and the end is the
        // quote at 6. A name in brackets has no such escape: its first ] closes it.
        if (doubled && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// A quoted name without its quotes, a doubled quote standing for one.
QString unquoted(QStringView quoted, QChar close, bool doubled)
{
    QString name = quoted.mid(1, quoted.size() - 2).toString();
    if (doubled)
        name.replace(QString(2, close), QString(close));
    return name;
}

} // namespace

namespace SqlTokens {

QStringList of(const QString& sql)
{
    QStringList tokens;
    const qsizetype n = sql.size();
    // Gives NUL past the end, which is no digit, hex digit or word character, so the scans below
    // stop there without a bounds check of their own.
    const auto at = [&](qsizetype i) { return i < n ? sql[i] : QChar(u'\0'); };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = quotedEnd(sql, i, close, c != u'[');
            if (end < 0) {
                tokens << QStringLiteral("?:") + c;
                break;
            }
            const QStringView run = QStringView(sql).mid(i, end - i + 1);
            tokens << (c == u'\'' ? QStringLiteral("S:") + run.toString()
                                  : QStringLiteral("I:") + asciiUpper(unquoted(run, close, c != u'[')));
            i = end + 1;
        } else if ((c == u'x' || c == u'X') && at(i + 1) == u'\'') {
            // This branch must come before the one for words, which would take the x as a name.
            // The digits must pair into bytes: x'ABC' has three and gives "?:x".
            qsizetype end = i + 2;
            while (isHexDigit(at(end)))
                ++end;
            if (at(end) != u'\'' || (end - i - 2) % 2 != 0) {
                tokens << QStringLiteral("?:") + c;
                break;
            }
            tokens << QStringLiteral("X:'") + asciiUpper(QStringView(sql).mid(i + 2, end - i - 2)) + u'\'';
            i = end + 1;
        } else if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            qsizetype end = i;
            if (c == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X') && isHexDigit(at(i + 2))) {
                end = i + 2;
                while (isHexDigit(at(end)))
                    ++end;
            } else {
                while (isDigit(at(end)))
                    ++end;
                if (at(end) == u'.') {
                    ++end;
                    while (isDigit(at(end)))
                        ++end;
                }
                // The exponent is taken only when a digit follows, after a sign or not. In 1e the
                // scan stops at the e, which the check below then refuses.
                if ((at(end) == u'e' || at(end) == u'E')
                    && (isDigit(at(end + 1)) || ((at(end + 1) == u'+' || at(end + 1) == u'-') && isDigit(at(end + 2))))) {
                    end += 2;
                    while (isDigit(at(end)))
                        ++end;
                }
            }
            if (isWordChar(at(end))) {
                tokens << QStringLiteral("?:") + c; // a number run into a word: the engine refuses it
                break;
            }
            tokens << QStringLiteral("N:") + sql.mid(i, end - i);
            i = end;
        } else if (c == u'?' || c == u':' || c == u'@' || c == u'$' || c == u'#') {
            qsizetype end = i + 1;
            while (isWordChar(at(end)))
                ++end;
            tokens << QStringLiteral("V:") + sql.mid(i, end - i);
            i = end;
        } else if (isWordChar(c)) {
            qsizetype end = i + 1;
            while (isWordChar(at(end)))
                ++end;
            const QString word = asciiUpper(QStringView(sql).mid(i, end - i));
            // SELECT bare is "K:SELECT" but quoted "I:SELECT", as the quoted branch never asks for
            // keywords.
            tokens << (isKeyword(word) ? QStringLiteral("K:") : QStringLiteral("I:")) + word;
            i = end;
        } else if (c == u'\0') {
            tokens << QStringLiteral("?:NUL"); // the engine reads no further
            break;
        } else {
            tokens << QStringLiteral("P:") + c;
            ++i;
        }
    }
    return tokens;
}

QString nameOf(const QString& token)
{
    if (token.startsWith(QLatin1String("I:")) || token.startsWith(QLatin1String("K:")))
        return token.mid(2);
    // Four characters is the shortest whole literal, S:'', whose name is empty; S:'it''s' gives
    // IT'S.
    if (token.startsWith(QLatin1String("S:'")) && token.size() >= 4)
        return asciiUpper(unquoted(QStringView(token).mid(2), QChar(u'\''), true));
    return QString();
}

} // namespace SqlTokens
