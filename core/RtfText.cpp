/*
 * Turns RTF into plain text in one pass, without building a document tree. Reader walks the
 * characters: braces save and restore the group state, a backslash goes to control() or word(),
 * and whatever shows ends in text(), which discards it inside a dropped group. For example,
 * "{\rtf1\ansi caf\'e9\par}" gives "café": the unknown words show nothing, the blank after \ansi
 * belongs to it, and the line feed of \par is cut at the end.
 */
#include "core/RtfText.h"

#include "keyboard/Cp1252.h"

#include <QList>
#include <QSet>

namespace {

// Groups whose content is no text of the document.
const QSet<QString>& droppedGroups()
{
    static const QSet<QString> words{
        QStringLiteral("fonttbl"),    QStringLiteral("colortbl"),   QStringLiteral("stylesheet"),
        QStringLiteral("info"),       QStringLiteral("pict"),       QStringLiteral("object"),
        QStringLiteral("header"),     QStringLiteral("headerl"),    QStringLiteral("headerr"),
        QStringLiteral("headerf"),    QStringLiteral("footer"),     QStringLiteral("footerl"),
        QStringLiteral("footerr"),    QStringLiteral("footerf"),    QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("revtbl"), QStringLiteral("rsidtbl"),
        QStringLiteral("filetbl"),    QStringLiteral("xmlnstbl"),   QStringLiteral("fldinst"),
        QStringLiteral("generator"),  QStringLiteral("themedata"),  QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),  QStringLiteral("colorschememapping")};
    return words;
}

// Characters some control words stand for.
struct NamedCharacter
{
    const char* word;
    char16_t character;
};

constexpr NamedCharacter namedCharacters[] = {
    {"par", u'\n'},       {"line", u'\n'},     {"page", u'\n'},      {"sect", u'\n'},
    {"tab", u'\t'},       {"emdash", u'\u2014'}, {"endash", u'\u2013'}, {"bullet", u'\u2022'},
    {"lquote", u'\u2018'}, {"rquote", u'\u2019'}, {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
    {"emspace", u' '},     {"enspace", u' '},    {"qmspace", u' '},
};

// Empty for a word that stands for no character, which word() takes as nothing to show; formatting
// words such as \b or \fs24 vanish this way.
QString namedCharacter(const QString& word)
{
    for (const NamedCharacter& named : namedCharacters)
        if (word == QLatin1String(named.word))
            return QString(QChar(named.character));
    return {};
}

// State that a closing brace undoes.
struct Group
{
    bool dropped = false;
    int standIns = 1;   // characters that follow a \uN for readers without Unicode
};

class Reader
{
public:
    // Keeps a reference, so the text must outlive the Reader.
    explicit Reader(const QString& rtf) : m_rtf(rtf) {}

    QString read()
    {
        while (m_at < m_rtf.size()) {
            const QChar c = m_rtf.at(m_at++);
            if (c == QLatin1Char('{')) {
                // Only a copy is saved and m_group stays as it is, so an inner group inherits
                // dropped and standIns from the outer one.
                m_groups.append(m_group);
            } else if (c == QLatin1Char('}')) {
                // A closing brace too many is ignored.
                if (!m_groups.isEmpty())
                    m_group = m_groups.takeLast();
            } else if (c == QLatin1Char('\\')) {
                // The backslash is already consumed; control() starts at the character after it.
                control();
            } else if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                // Bare line ends only wrap the RTF source; real breaks come from control words.
                character(QString(c));
            }
        }
        if (m_text.endsWith(QLatin1Char('\n')))
            m_text.chop(1);
        return m_text;
    }

private:
    void control()
    {
        // A lone backslash at the very end shows nothing.
        if (m_at >= m_rtf.size())
            return;
        const QChar c = m_rtf.at(m_at);
        if (c.isLetter() && c.unicode() < 128) {
            word();
            return;
        }
        ++m_at;
        switch (c.unicode()) {
        case '\'': {
            bool ok = false;
            const int code = m_rtf.mid(m_at, 2).toInt(&ok, 16);
            // May step past the end of a cut-off text; each later read checks m_at against the
            // size first.
            m_at += 2;
            const QChar ch = ok ? cp1252Char(code) : QChar();
            if (!ch.isNull())
                character(QString(ch));
            else
                character(QString());
            break;
        }
        // Drops the whole group up to its closing brace, whatever word follows.
        case '*': m_group.dropped = true; break;
        case '\\':
        case '{':
        case '}': character(QString(c)); break;
        case '~': character(QString(QChar(0x00A0))); break;
        case '_': character(QStringLiteral("-")); break;
        case '\r':
        // For a backslash before CR LF, the CR gives the line feed and read() then skips the LF.
        case '\n': text(QStringLiteral("\n")); break;
        default: break;   // \- (optional hyphen), \| and the like show nothing
        }
    }

    void word()
    {
        const qsizetype start = m_at;
        while (m_at < m_rtf.size() && m_rtf.at(m_at).isLetter() && m_rtf.at(m_at).unicode() < 128)
            ++m_at;
        const QString name = m_rtf.mid(start, m_at - start);
        const qsizetype numberStart = m_at;
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == QLatin1Char('-'))
            ++m_at;
        while (m_at < m_rtf.size() && m_rtf.at(m_at).isDigit())
            ++m_at;
        const QString number = m_rtf.mid(numberStart, m_at - numberStart);
        const bool hasNumber = !number.isEmpty() && number != QLatin1String("-");
        // A hyphen without digits is no number: it is given back and shown as text, as in
        // "\par-x".
        if (!hasNumber)
            m_at = numberStart;
        // One blank ends a control word and belongs to it.
        if (m_at < m_rtf.size() && m_rtf.at(m_at) == QLatin1Char(' '))
            ++m_at;

        if (droppedGroups().contains(name)) {
            m_group.dropped = true;
        } else if (name == QLatin1String("u") && hasNumber) {
            int code = number.toInt();
            if (code < 0)
                code += 65536;
            text(QString(QChar(char16_t(code))));
            m_skip = m_group.standIns;
        } else if (name == QLatin1String("uc") && hasNumber) {
            m_group.standIns = number.toInt();
        } else {
            const QString shown = namedCharacter(name);
            if (!shown.isEmpty())
                text(shown);
        }
    }

    // A character of the text, unless it is a stand-in after \uN.
    void character(const QString& c)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        text(c);
    }

    void text(const QString& t)
    {
        if (!m_group.dropped)
            m_text += t;
    }

    const QString& m_rtf;
    qsizetype m_at = 0;
    Group m_group;
    QList<Group> m_groups;
    int m_skip = 0;
    QString m_text;
};

} // namespace

bool isRtf(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

// Does not check for RTF itself: plain text passed here would lose its line ends, so ask isRtf
// first.
QString rtfPlainText(const QString& rtf)
{
    return Reader(rtf).read();
}
