// The error model: its table from the default key chart, where an error falls, the totals
// and the lists in the order the table keeps.
#include "exercise/DefaultKeyChart.h"
#include "exercise/Errors_Puls.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QSet>
#include <QTest>

namespace {

// The line end is keyed as a carriage return; a line feed or a backspace is booked on this same
// record.
const QString CR = QString(QChar(13));

// Renders records as "key:count" in their given order, so one list comparison checks keys, counts
// and order together.
QStringList names(const QList<tError>& records)
{
    QStringList result;
    for (const tError& r : records)
        result.append(r.Lletra() + QLatin1Char(':') + QString::number(r.Total_Errors()));
    return result;
}

} // namespace

class TestErrorModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void chartKeysAreDistinctWithoutCase();
    void rowLists_data();
    void rowLists();
    void thumbs();
    void whereAnErrorFalls_data();
    void whereAnErrorFalls();
    void recordsMoveToTheEnd();
    void totals();
    void positionOfAKey_data();
    void positionOfAKey();
    void decErrorStopsAtZero();

private:
    // The layout has to be chosen here before it is handed to the error model.
    KeyboardLayoutTable m_keyboard;
    Errors_Puls m_errors;
};

void TestErrorModel::init()
{
    m_keyboard.setTeclat(0);
    // A new model for each test and data row: counts, and the record order they change, must not
    // carry over.
    m_errors = Errors_Puls();
    m_errors.setTeclat(m_keyboard);
}

void TestErrorModel::chartKeysAreDistinctWithoutCase()
{
    // Keys are folded to lower case, so two entries differing only in case would merge and bring
    // the set below 87. The model itself holds 90 keys, three more than that.
    QSet<QString> seen;
    for (const KeyChartEntry& entry : defaultKeyChart())
        seen.insert(QString(entry.lletra).toLower());
    QCOMPARE(seen.size(), 87);
    QCOMPARE(m_errors.Obtenir_lletres().size(), 90);
}

void TestErrorModel::rowLists_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("keys");
    // Order is part of the expectation, since the lists are compared element by element. The two
    // halves of the space bar belong to this row.
    QTest::newRow("bottom row")
        << 4
        << QStringList{"z", "x", "c", "v", "b", "<", ">", "n", "m", ",", ".", "-", ";", ":", "_",
                       "_DRET", "_ESQ"};
    QTest::newRow("home row")
        << 3
        << QStringList{"a", "á", "à", "ä", "â", "s", "d", "f", "g", "h", "j", "k", "l", "ñ", "´",
                       "ç", "¨", CR};
}

void TestErrorModel::rowLists()
{
    QFETCH(int, row);
    QTEST(m_errors.Obtenir_lletres_fila(row), "keys");
}

void TestErrorModel::thumbs()
{
    // The finger comes first and the hand second: finger 5 is the thumb, hand 1 the left and hand
    // 2 the right.
    QCOMPARE(m_errors.Obtenir_lletres_Dit(5, 1), QStringList{"_ESQ"});
    QCOMPARE(m_errors.Obtenir_lletres_Dit(5, 2), QStringList{"_DRET"});
    QVERIFY(m_errors.Obtenir_lletres_Dit(1, 2).contains(QStringLiteral("`")));
    // The two hands together must give the model's 90 keys.
    QCOMPARE(m_errors.Obtenir_lletres_Ma(1).size() + m_errors.Obtenir_lletres_Ma(2).size(), 90);
}

void TestErrorModel::whereAnErrorFalls_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("record");
    QTest::newRow("capital on small") << "A" << "" << "a";
    QTest::newRow("accented capital on its small") << "Á" << "" << "á";
    QTest::newRow("capital Ñ on ñ") << "Ñ" << "" << "ñ";
    QTest::newRow("backspace on line end") << "\b" << "" << CR;
    QTest::newRow("line feed on line end") << "\n" << "" << CR;
    // A blank belongs to the thumb of the hand that did not type the previous key: k is a
    // right-hand key, so the left half is charged.
    QTest::newRow("blank after right hand") << " " << "k" << "_ESQ";
    QTest::newRow("blank after left hand") << " " << "d" << "_DRET";
    // With no letter before it, the blank falls on the left half.
    QTest::newRow("blank after nothing") << " " << "" << "_ESQ";
    QTest::newRow("blank after blank") << " " << "  " << "_ESQ";
    QTest::newRow("blank after line end") << " " << CR << "_ESQ";
    QTest::newRow("blank after line feed") << " " << "\n" << "_ESQ";
    QTest::newRow("blank after capital of right hand") << " " << "P" << "_ESQ";
    // The empty string is treated as a blank, and a is a left-hand key, so the right half is
    // charged.
    QTest::newRow("empty expected counts as blank") << "" << "a" << "_DRET";
}

void TestErrorModel::whereAnErrorFalls()
{
    QFETCH(QString, expected);
    QFETCH(QString, previous);
    QFETCH(QString, record);
    m_errors.inc_error(expected, previous);
    QList<tError> records;
    m_errors.Errors_lletra(records);
    // The whole list is compared, so the error must land on one record and keys without errors
    // must not be listed.
    QCOMPARE(names(records), QStringList{record + ":1"});
}

void TestErrorModel::recordsMoveToTheEnd()
{
    // The second error on d moves its record behind a, so the result is a:1, d:2 and not the order
    // of first errors.
    m_errors.inc_error("d", "");
    m_errors.inc_error("a", "");
    m_errors.inc_error("d", "");
    QList<tError> records;
    m_errors.Errors_lletra(records);
    QCOMPARE(names(records), (QStringList{"a:1", "d:2"}));
    // The lists follow the same order: the keys with errors come last.
    const QStringList home = m_errors.Obtenir_lletres_fila(3);
    QCOMPARE(home.mid(home.size() - 2), (QStringList{"a", "d"}));
}

void TestErrorModel::totals()
{
    // Starting from -1 shows that the zeros were written by the call and not left over.
    int little = -1, ring = -1, middle = -1, index = -1, thumb = -1;
    m_errors.errors_ma(1, little, ring, middle, index, thumb);
    QCOMPARE((QList<int>{little, ring, middle, index, thumb}), (QList<int>{0, 0, 0, 0, 0}));
    QCOMPARE(m_errors.Errors_fila(2), 0);

    // Nine keys here and two blanks below make 11 errors: 7 for the left hand and 4 for the right.
    for (const char* key : {"q", "a", "A", "d", "f", "k", "\n", "1", "m"})
        m_errors.inc_error(QString::fromUtf8(key), "");
    m_errors.inc_error(" ", "k");  // left thumb
    m_errors.inc_error(" ", "d");  // right thumb

    const tDef_Ma left = m_errors.errors_ma(1);
    QCOMPARE((QList<int>{left.nMenique, left.nAnular, left.nMedio, left.nIndice, left.nPulgar}),
             (QList<int>{4, 0, 1, 1, 1}));  // q, a, A, 1 little; d middle; f index; thumb
    m_errors.errors_ma(2, little, ring, middle, index, thumb);
    QCOMPARE((QList<int>{little, ring, middle, index, thumb}),
             (QList<int>{1, 0, 1, 1, 1}));  // line end little; k middle; m index; thumb
    // The same 11 errors by row: one for the 1, one for q, six for a, A, d, f, k and the line end,
    // and three for m and the two blanks.
    const tDef_fila rows = m_errors.errors_files();
    QCOMPARE((QList<int>{rows.nSuperior, rows.nDominante, rows.nNormal, rows.nInferior}),
             (QList<int>{1, 1, 6, 3}));
}

void TestErrorModel::positionOfAKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("hand");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("finger");
    // Fingers are numbered from the little finger, 1, to the thumb, 5.
    QTest::newRow("ñ") << "ñ" << true << 2 << 3 << 1;
    QTest::newRow("Q") << "Q" << true << 1 << 2 << 1;
    QTest::newRow("left half of the space bar") << "_ESQ" << true << 1 << 4 << 5;
    // An unknown key returns false and sets the three outputs to 0, overwriting the -1 they start
    // with.
    QTest::newRow("at sign has no record") << "@" << false << 0 << 0 << 0;
}

void TestErrorModel::positionOfAKey()
{
    QFETCH(QString, key);
    int hand = -1, row = -1, finger = -1;
    QTEST(m_errors.Obtenir_Pos_Lletra(key, hand, row, finger), "found");
    QTEST(hand, "hand");
    QTEST(row, "row");
    QTEST(finger, "finger");
}

void TestErrorModel::decErrorStopsAtZero()
{
    tError record;
    record.Definicio("a", 3, 1, 1, 0);
    // If this went to -1, the steps below would end at 0 instead of 1.
    record.dec_error();
    QCOMPARE(record.Total_Errors(), 0);
    record.inc_error();
    record.inc_error();
    record.dec_error();
    QCOMPARE(record.Total_Errors(), 1);
}

// The model needs no window, so the test runs without a graphical application.
QTEST_GUILESS_MAIN(TestErrorModel)
#include "test_error_model.moc"
