/*
 * Checks the rule data itself, not only the answers drawn from it. expectations lists, for the
 * rule sets, how many rules of each kind they hold, which keyboards use them and where they depart
 * from the reference keys; invariants recounts this from the data and compares. A changed rule
 * therefore usually needs a matching change in that list. The other tests check that keyboards
 * sharing a set answer alike, that two special cases hold, and that the keyboard table is
 * complete.
 */
#include "keyboard/Cp1252.h"
#include "keyboard/LayoutTables.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QTest>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// A (character, operations) pair: which of row (R), hand (H), finger (F) a character lacks or
// answers differently from its key.
using Marks = std::set<std::pair<char16_t, char>>;

// Filled by position in expectations, so the order of the members must match the lists there. The
// four sets at the end are empty for a rule set with no deviations.
struct Expectation {
    const char* set;
    int keys, labels, rows, hands, fingers, substitutes, accents;
    std::vector<int> keyboards;
    Marks withoutRule;         // a key rule but no row/hand/finger rule: the caller's value stands
    Marks disagreeing;         // a rule that differs from its key's row/hand/finger
    std::set<char16_t> noKey;  // row/hand/finger rules without a key rule
    std::set<short> labelsElsewhere; // labels of a character the set places on another key
};

// Makes one mark per character and letter of fields. With the default, five characters give
// fifteen marks; all3({u'{', u'}'}, "F") gives just two.
Marks all3(std::initializer_list<char16_t> chars, const char* fields = "RHF")
{
    Marks marks;
    for (char16_t c : chars)
        for (const char* f = fields; *f; ++f)
            marks.insert({c, *f});
    return marks;
}

// Union of two sets. The left operand is taken by value, so the caller's set is not changed.
Marks operator+(Marks a, const Marks& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Both ends are included: range(4, 20) gives 17 numbers. A start above the end gives an empty
// list.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// The counts and the documented deviations of each rule set, as the layouts state them.
const std::vector<Expectation>& expectations()
{
    // Built once, on the first call. The first set serves keyboard 1 and 4 to 20, 18 in all; 2 and
    // 3 have sets of their own.
    static const std::vector<Expectation> list = [] {
        std::vector<int> latin = {1};
        for (int k : range(4, 20))
            latin.push_back(k);
        return std::vector<Expectation>{
            {"latin-american", 17, 4, 12, 12, 12, 0, 0, latin,
             all3({u'|', u'^', u'#', u'`', u'@'}), {}, {}, {}},
            {"estandar", 22, 10, 11, 11, 9, 12, 40, {2},
             all3({u'^', u'&', u'*', u'(', u')', u'_', u'+', u':', u'<', u'>', u'"'})
                 + all3({u'{', u'}'}, "F"),
             all3({u',', u'.'}, "F"), {}, {607}},
            {"danish", 11, 8, 7, 5, 4, 0, 0, {3},
             all3({u'^', u'\u00a8', u'`', u'?'}) + all3({u'\u00b4'}, "RF")
                 + all3({u'+', u'*'}, "HF"),
             {}, {u','}, {}},
            {"german", 18, 9, 18, 18, 18, 18, 0, {25, 26, 27}, {}, {}, {}, {}},
            {"portuguese", 15, 7, 15, 15, 15, 15, 0, {21}, {}, {}, {}, {}},
            {"italian", 13, 6, 13, 13, 13, 13, 0, {23, 24}, {}, {}, {}, {}},
            {"canadian-qwerty", 29, 10, 29, 29, 29, 29, 0, {44}, {}, {}, {}, {}},
            {"azerty-a", 52, 26, 52, 52, 52, 52, 0, {28, 41}, {}, {}, {}, {}},
            {"azerty-b", 51, 26, 51, 51, 51, 51, 0, {39}, {}, {}, {}, {}},
            // The grave accent is tested twice, with equal values: 27 rules for 26 characters.
            {"canadian-azerty", 27, 10, 27, 27, 27, 27, 0, {40}, {}, {}, {}, {}},
            {"swiss-azerty", 21, 9, 21, 21, 21, 21, 0, {42}, {}, {}, {}, {}},
            {"finnish-swedish", 17, 8, 17, 17, 17, 17, 0, {29, 32}, {}, {}, {}, {}},
            {"belgian-qwerty", 19, 8, 19, 19, 19, 19, 0, {31}, {}, {}, {}, {}},
            {"british", 28, 10, 28, 28, 28, 28, 0, {46, 47}, {}, {}, {}, {}},
            // Key 609 is labelled with the backslash, which the set places on key 607.
            {"us-family", 27, 10, 27, 27, 27, 29, 0, {22, 30, 33, 34, 35, 36, 37, 38, 43, 45},
             {}, {}, {}, {609}},
        };
    }();
    return list;
}

// Gives null for an unknown name. everySetIsExpected checks that none of the expected names ends
// that way.
const RuleSet* findSet(const char* name)
{
    for (const RuleSet& rs : ruleSets())
        if (qstrcmp(rs.name, name) == 0)
            return &rs;
    return nullptr;
}

const ReferenceKey* findKey(int key)
{
    for (const ReferenceKey& k : referenceKeys())
        if (k.key == key)
            return &k;
    return nullptr;
}

// Writes marks as text such as "^:R ^:H", so a failed comparison shows which ones differ. The set
// is ordered, so equal sets give equal text.
QString describe(const Marks& marks)
{
    QStringList out;
    for (const auto& [c, f] : marks)
        out << QString("%1:%2").arg(QChar(c)).arg(QChar(f));
    return out.join(' ');
}

} // namespace

class TestRuleSets : public QObject
{
    Q_OBJECT

private slots:
    void everySetIsExpected()
    {
        // The equal sizes matter together with the name search below: a new rule set without an
        // expectation changes the count even though all the listed names are still found.
        QCOMPARE(int(ruleSets().size()), int(expectations().size()));
        for (const Expectation& e : expectations())
            QVERIFY2(findSet(e.set), e.set);
    }

    void invariants_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(expectations().size()); ++i)
            QTest::newRow(expectations()[i].set) << i;
    }
    void invariants()
    {
        QFETCH(int, index);
        const Expectation& e = expectations()[index];
        const RuleSet& rs = *findSet(e.set);

        int keys = 0, rows = 0, hands = 0, fingers = 0, substitutes = 0;
        Marks withoutRule, disagreeing;
        std::set<char16_t> noKey;
        // Zero in a field means "no rule", so the comparisons with 0 add one for each field that
        // is filled in.
        for (const CharRule& r : rs.chars) {
            keys += r.key != 0;
            rows += r.row != 0;
            hands += r.hand != 0;
            fingers += r.finger != 0;
            substitutes += r.substitute != 0;
            // Without a key there is nothing to compare with. The character is noted only if it
            // has a row, hand or finger, like the Danish comma; a rule that only substitutes
            // passes silently.
            if (r.key == 0) {
                if (r.row || r.hand || r.finger)
                    noKey.insert(r.character);
                continue;
            }
            const ReferenceKey* key = findKey(r.key);
            // QVERIFY2 leaves the function when the key is unknown, so the pointer is not null in
            // the lines below.
            QVERIFY2(key, qPrintable(QString("unknown key %1").arg(r.key)));
            // Number-row convention: the keys of 1, 2 and 3 are typed one finger further in.
            const int finger = key->finger + (r.key >= 49 && r.key <= 51 ? 1 : 0);
            const std::pair<short, char> checks[] = {
                {r.row, 'R'}, {r.hand, 'H'}, {r.finger, 'F'}};
            const int expected[] = {key->row, key->hand, finger};
            // An empty field is a gap and a filled one that differs is a contradiction; the two
            // are kept apart. The Danish acute accent has a key and a hand only, so it gives the
            // gaps R and F.
            for (int i = 0; i < 3; ++i) {
                if (checks[i].first == 0)
                    withoutRule.insert({r.character, checks[i].second});
                else if (checks[i].first != expected[i])
                    disagreeing.insert({r.character, checks[i].second});
            }
        }
        QCOMPARE(keys, e.keys);
        QCOMPARE(int(rs.labels.size()), e.labels);
        QCOMPARE(rows, e.rows);
        QCOMPARE(hands, e.hands);
        QCOMPARE(fingers, e.fingers);
        QCOMPARE(substitutes, e.substitutes);
        QCOMPARE(int(rs.accents.size()), e.accents);
        QCOMPARE(std::vector<int>(rs.keyboards.begin(), rs.keyboards.end()), e.keyboards);
        QCOMPARE(describe(withoutRule), describe(e.withoutRule));
        QCOMPARE(describe(disagreeing), describe(e.disagreeing));
        QCOMPARE(noKey, e.noKey);

        std::set<short> labelsElsewhere;
        for (const LabelRule& label : rs.labels) {
            // A label should be a character that the set places on the same key. It is compared as
            // stored, before drawing makes it a capital: Danish key 606 shows Ø, although only ø
            // has a key rule.
            const bool placed = std::any_of(rs.chars.begin(), rs.chars.end(), [&](auto& r) {
                return r.key == label.key && r.character == label.label;
            });
            if (!placed)
                labelsElsewhere.insert(label.key);
        }
        QCOMPARE(labelsElsewhere, e.labelsElsewhere);
    }

    // Keyboards that share a rule set answer alike for every cp1252 character and every key.
    void sharedSetsAnswerAlike_data()
    {
        QTest::addColumn<int>("index");
        // A set used by a single keyboard gets no row, since there is no second keyboard to
        // compare it with.
        for (int i = 0; i < int(expectations().size()); ++i)
            if (expectations()[i].keyboards.size() > 1)
                QTest::newRow(expectations()[i].set) << i;
    }
    void sharedSetsAnswerAlike()
    {
        QFETCH(int, index);
        const std::vector<int>& keyboards = expectations()[index].keyboards;
        KeyboardLayoutTable first;
        first.setTeclat(keyboards.front());
        std::vector<int> keyIds = {32};
        for (const ReferenceKey& k : referenceKeys())
            keyIds.push_back(k.key);
        for (int k : keyboards) {
            KeyboardLayoutTable other;
            other.setTeclat(k);
            QCOMPARE(other.Visible_Major(), first.Visible_Major());
            QCOMPARE(other.Visible_CTRencada(), first.Visible_CTRencada());
            for (int code = 0; code <= 255; ++code) {
                const QString c(cp1252Char(code));
                // -3 is the caller's value, which comes back when no rule applies. A rule present
                // on one keyboard and missing on the other therefore shows up as a difference.
                QCOMPARE(other.Lletra(c, -3), first.Lletra(c, -3));
                QCOMPARE(other.Fila(c, -3), first.Fila(c, -3));
                QCOMPARE(other.Ma(c, -3), first.Ma(c, -3));
                QCOMPARE(other.Dit(c, -3), first.Dit(c, -3));
                QCOMPARE(other.Substitucio_Lletra(c), first.Substitucio_Lletra(c));
                QCOMPARE(other.Susbtitucio_Accents(c), first.Susbtitucio_Accents(c));
            }
            for (int key : keyIds)
                QCOMPARE(other.Dibuix_Tecla(key, "x"), first.Dibuix_Tecla(key, "x"));
        }
    }

    // Rows the data cannot express by themselves: a duplicate test, and a set built as changes
    // to another one, deletions included.
    void derivedRows()
    {
        const RuleSet& c = *findSet("canadian-azerty");
        int graves = 0;
        for (const CharRule& r : c.chars)
            graves += r.character == u'`';
        QCOMPARE(graves, 2);

        const RuleSet& a = *findSet("azerty-a");
        const RuleSet& b = *findSet("azerty-b");
        auto has = [](const RuleSet& rs, char16_t ch) {
            return std::any_of(rs.chars.begin(), rs.chars.end(),
                               [&](auto& r) { return r.character == ch; });
        };
        // These changes account for the counts listed above: 52 rules, less the space and the
        // asterisk, plus ³, make 51.
        QVERIFY(has(a, u' ') && !has(b, u' '));
        QVERIFY(has(a, u'*') && !has(b, u'*'));
        QVERIFY(!has(a, u'\u00b3') && has(b, u'\u00b3'));
    }

    void keyboardTableCoversEveryNumber()
    {
        const auto table = keyboardTable();
        QCOMPARE(int(table.size()), 48);
        // Entry 0 has no rules because the reference keyboard returns the caller's values; code
        // that reads this table must allow for the null pointer.
        QVERIFY(table[0].rules == nullptr);
        for (int k = 1; k < 48; ++k)
            QVERIFY2(table[k].rules, qPrintable(QString::number(k)));
    }
};

QTEST_GUILESS_MAIN(TestRuleSets)
#include "test_rulesets.moc"
