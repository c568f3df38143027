// The rules of the CONFIG row: first-run values, what a row shows, how the entries are stored,
// the option list and its rules, the operating-system choice and the keyboard list.
#include "AdminFixture.h"
#include "administration/CentreSettings.h"
#include "administration/Passwords.h"

#include <QtTest>

using namespace CentreSettings;

// Checks the CentreSettings functions at two levels. The value rules are called directly and their
// results compared, while writeAndLoad and nullColumnsShow pass through a CONFIG table in a
// fixture database. Slots ending in _data fill a table, and Qt Test runs the matching slot once
// per row, so the column names there and in QFETCH must stay the same. Each slot builds its own
// fields or database, so the slots do not depend on their order.
class TestCentreSettings : public QObject
{
    Q_OBJECT

private slots:
    void firstRun();
    void firstRunAudioFolder_data();
    void firstRunAudioFolder();
    void translatedOptionOrder();
    void coefficientRule_data();
    void coefficientRule();
    void writeAndLoad();
    void nullColumnsShow();
    void passwordMissing();
    void storedFolder_data();
    void storedFolder();
    void normaliseTime_data();
    void normaliseTime();
    void invalidTimeMessage();
    void chooseSystem_data();
    void chooseSystem();
    void keyboardPosition();
};

namespace {
// Passed explicitly so that the decimal comma in texts such as "02,50" does not depend on the
// locale of the machine running the tests.
const QLocale spanish(QLocale::Spanish, QLocale::Spain);

// Reduces the entries to their keys so that one comparison covers both the order and the length of
// a list.
QStringList keys(const QList<OptionEntry>& options)
{
    QStringList list;
    for (const OptionEntry& entry : options)
        list << entry.key;
    return list;
}
} // namespace

void TestCentreSettings::firstRun()
{
    const CentreFields f = FirstRun(QStringLiteral("/srv/x/CURSOS/CopiaSeg"), 3,
                                    QStringLiteral("GUARDIANES"), spanish);
    for (const QString& time : f.tiempos)
        QCOMPARE(time, QStringLiteral("00:05:00"));
    QCOMPARE(f.coeficiente, QStringLiteral("00,00"));
    QCOMPARE(f.penaliza, QStringLiteral("001"));
    QCOMPARE(f.clave, QStringLiteral("GUARDIANES"));
    QCOMPARE(f.pathAudio, QStringLiteral("/srv/x/AUDIO/"));
    QCOMPARE(f.teclado, 3);
    for (int colour : f.colores)
        QCOMPARE(colour, PaleYellow);
    // QCOMPARE leaves the slot when it fails, so checking the size here protects the indexed reads
    // that follow.
    QCOMPARE(f.options.size(), 14);
    QCOMPARE(f.options[0].caption, QStringLiteral("Bloqueo de errores"));
    // One character per option in list order: the expected text has ticks at positions 0, 2, 3, 4,
    // 6 and 10. A changed default or a moved option shows up as a different digit.
    const QString ticked = [&] {
        QString s;
        for (const OptionEntry& e : f.options)
            s += e.ticked ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }();
    QCOMPARE(ticked, QStringLiteral("10111010001000"));
    QCOMPARE(f.options[6].key, QStringLiteral("Mensa_AlPro"));
}

void TestCentreSettings::firstRunAudioFolder_data()
{
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("audio");
    QTest::newRow("courses folder") << "/home/ana/CURSOS/CopiaSeg" << "/home/ana/AUDIO/";
    // Without a CURSOS folder above the backup, AUDIO/ is appended to the whole backup path
    // instead of replacing the courses part.
    QTest::newRow("other folder") << "/home/ana/datos/CopiaSeg" << "/home/ana/datos/CopiaSeg/AUDIO/";
    // The folder name is matched whatever its case, but the part of the path that is kept retains
    // its own: "/Home/Ana" is not lowered.
    QTest::newRow("case kept") << "/Home/Ana/cursos/copiaseg" << "/Home/Ana/AUDIO/";
}

void TestCentreSettings::firstRunAudioFolder()
{
    QFETCH(QString, backup);
    QFETCH(QString, audio);
    QCOMPARE(FirstRunAudioFolder(backup), audio);
}

void TestCentreSettings::translatedOptionOrder()
{
    AdminFixture db(2);
    std::array<bool, 14> ticked{};
    // Ticks are given in the fixed order that firstRun checks, where 6 is Mensa_AlPro, not by
    // position on show. This list is ordered differently, so the same tick must turn up at
    // position 10.
    ticked[6] = true;
    const QList<OptionEntry> list = OptionList(ticked, true, db.idioma.frmConfig());
    QCOMPARE(keys(list),
             QStringList({"BLOQUEO", "EJERCICIOS", "ULT_TECLA", "Resultados", "INTERLINEA",
                          "Mensajeria", "disket", "verdictat", "acc_automat", "so_Error",
                          "Mensa_AlPro", "ejer_ppm", "PC_RET", "PC_BORRAR"}));
    QCOMPARE(list[0].caption, db.idioma.frmConfig()->Bloqueo().trimmed());
    QCOMPARE(list[10].caption, QStringLiteral("Mensajería entre profesor-alumno"));
    QVERIFY(list[10].ticked);
}

// "told" is the return value, true when the rule has just cleared a tick, and "stored" is the
// EJERCICIOS tick afterwards. With "02,50" and the tick set, the rule returns true and clears it;
// with "05,00" and no tick there is nothing to clear, so it returns false.
void TestCentreSettings::coefficientRule_data()
{
    QTest::addColumn<QString>("coefficient");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("told");
    QTest::addColumn<bool>("stored");
    QTest::newRow("positive coefficient unticks") << "02,50" << true << true << false;
    QTest::newRow("zero keeps it") << "00,00" << true << false << true;
    QTest::newRow("already unticked") << "05,00" << false << false << false;
}

void TestCentreSettings::coefficientRule()
{
    QFETCH(QString, coefficient);
    QFETCH(bool, selection);
    QFETCH(bool, told);
    QFETCH(bool, stored);
    CentreFields f = FirstRun(QString(), 0, QString(), spanish);
    f.coeficiente = coefficient;
    // Position 1 is unticked in the first-run values, so the tick has to be set here. The result
    // is read back by key, which also confirms that position 1 is EJERCICIOS.
    f.options[1].ticked = selection;
    QCOMPARE(ApplyCoefficientRule(f, spanish), told);
    QCOMPARE(Consultar_Valor_Node(f.options, QStringLiteral("EJERCICIOS")), stored);
}

// Follows one set of fields through a whole cycle: a new row is written, its raw columns are read
// with SQL, the row is loaded back into fields, and those fields are saved over the same row.
void TestCentreSettings::writeAndLoad()
{
    AdminFixture db;
    CentreFields f = FirstRun(QStringLiteral("/d/CopiaSeg"), 0, QStringLiteral("GUARDIANES"), spanish);
    f.centre[0] = QStringLiteral("Acadèmia l'Estel");
    f.coeficiente = QStringLiteral("07,50");
    f.penaliza = QStringLiteral("002");
    f.pathAudio = QStringLiteral("/srv/audio");
    f.colores[2] = 255;
    // Unticked on a first run, so the 1 found later in PC_BORRAR can come only from this change.
    f.options[13].ticked = true;
    Recordset rs = db.cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    rs.AddNew();
    // The keyboard stored is the separate argument 7, not f.teclado, which is 0 here. Write fills
    // the record opened by AddNew, and Update follows once the columns are set.
    Write(rs, f, 7, QByteArray("GIF89a"), true, spanish);
    rs.Update();

    // Reads the columns with plain SQL, so a mistake shared by Write and Load cannot hide. The
    // indexes below follow the order of this SELECT.
    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT Nombre, Direccion, Clave, PENALIZA, COEFERROR, tiempo, "
                                "PATH_AUDIO, Teclado, col_med, PC_BORRAR, BLOQUEO, copia, logo, "
                                "MENSA_ALPRO FROM CONFIG"));
    QCOMPARE(row.value(0).toString(), QStringLiteral("Acadèmia l'Estel"));
    // An empty text is stored as a single space, and Load later gives back that space rather than
    // an empty string.
    QCOMPARE(row.value(1).toString(), QStringLiteral(" "));
    // Clave holds a hash, so it is checked with Verify rather than compared with the typed text.
    QVERIFY(Passwords::Verify(QStringLiteral("GUARDIANES"), row.value(2).toString()));
    QCOMPARE(row.value(3).toInt(), 2);
    // The text "07,50" becomes the number 7.5 through the Spanish locale, and Load must turn it
    // back into the same five characters.
    QCOMPARE(row.value(4).toDouble(), 7.5);
    QCOMPARE(row.value(5).toString(), QStringLiteral("00:05:00"));
    QCOMPARE(row.value(6).toString(), QStringLiteral("/srv/audio/"));
    QCOMPARE(row.value(7).toInt(), 7);
    QCOMPARE(row.value(8).toInt(), 255);
    QCOMPARE(row.value(9).toInt(), 1);
    QCOMPARE(row.value(10).toInt(), 1);
    QCOMPARE(row.value(11).toString(), QStringLiteral(" "));
    QCOMPARE(row.value(12).toByteArray(), QByteArray("GIF89a"));
    QCOMPARE(row.value(13).toInt(), 1);

    rs = db.cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    const CentreFields shown = Load(rs, 0, nullptr, spanish);
    QCOMPARE(shown.centre[0], QStringLiteral("Acadèmia l'Estel"));
    QCOMPARE(shown.centre[1], QStringLiteral(" "));
    // The stored hash is not handed to the fields. An empty clave therefore means "unchanged" in
    // the next save, which the second Write below relies on.
    QCOMPARE(shown.clave, QString());
    QCOMPARE(shown.coeficiente, QStringLiteral("07,50"));
    QCOMPARE(shown.penaliza, QStringLiteral("002"));
    QCOMPARE(shown.colores[2], 255);
    QVERIFY(Consultar_Valor_Node(shown.options, QStringLiteral("PC_BORRAR")));

    // A second save without a new password keeps the hash; a backup stamp stays.
    db.exec(QStringLiteral("UPDATE CONFIG SET copia='01/12/26 10:00'"));
    rs = db.cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    rs.Edit();
    // Both the password and the logo are empty here, and the checks after it expect the earlier
    // hash and image to remain. With the flag false the copia column is left alone too, whereas
    // the first Write set it to a space.
    Write(rs, shown, 7, QByteArray(), false, spanish);
    rs.Update();
    const QVariantList again = FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT Clave, copia, logo FROM CONFIG"));
    QVERIFY(Passwords::Verify(QStringLiteral("GUARDIANES"), again.value(0).toString()));
    QCOMPARE(again.value(1).toString(), QStringLiteral("01/12/26 10:00"));
    QCOMPARE(again.value(2).toByteArray(), QByteArray("GIF89a"));
}

void TestCentreSettings::nullColumnsShow()
{
    AdminFixture db;
    // Names one column only, leaving the others at whatever the table gives them by default.
    db.exec(QStringLiteral("INSERT INTO CONFIG (Nombre) VALUES (NULL)"));
    Recordset rs = db.cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    const CentreFields f = Load(rs, 0, nullptr, spanish);
    QCOMPARE(f.centre[0], QString());
    // Differs from the first-run value of 00:05:00: a row without a time shows zeros, and is not
    // given the default limit.
    QCOMPARE(f.tiempos[0], QStringLiteral("00:00:00"));
    QCOMPARE(f.penaliza, QStringLiteral("001"));
    QCOMPARE(f.coeficiente, QStringLiteral("00,00"));
    // The colour shown for a missing value depends on its position: 0 and 4 are pink and 1 is
    // yellow, whereas a first run makes them all yellow.
    QCOMPARE(f.colores[0], PalePink);
    QCOMPARE(f.colores[1], PaleYellow);
    QCOMPARE(f.colores[4], PalePink);
    QCOMPARE(f.teclado, 0);
}

// The first argument is the typed password and the second the stored one. Spaces count as nothing
// typed, and a stored text that is not a hash, such as "plain", counts as no password. A newly
// typed password is enough by itself.
void TestCentreSettings::passwordMissing()
{
    QVERIFY(PasswordMissing(QStringLiteral("  "), QString()));
    QVERIFY(PasswordMissing(QString(), QStringLiteral("plain")));
    QVERIFY(!PasswordMissing(QString(), Passwords::Hash(QStringLiteral("x"))));
    QVERIFY(!PasswordMissing(QStringLiteral("nueva"), QString()));
}

// A separator is added when the entry does not end in one, and is not doubled when it does.
void TestCentreSettings::storedFolder_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "" << "/";
    QTest::newRow("no separator") << "/srv/audio" << "/srv/audio/";
    QTest::newRow("separator kept") << "/srv/audio/" << "/srv/audio/";
}

void TestCentreSettings::storedFolder()
{
    QFETCH(QString, entry);
    QFETCH(QString, stored);
    QCOMPARE(StoredFolder(entry), stored);
}

// Normalising settles the shape and leaves the range to the save. "12:3" is incomplete and becomes
// the default 00:05:00, "1:02:03" is padded to 01:02:03, but "00:75:00" passes unchanged and is
// refused later by FirstInvalidTime.
void TestCentreSettings::normaliseTime_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("valid");   // what the save thinks of the result
    QTest::addColumn<QString>("mask");
    QTest::newRow("short") << "12:3" << "00:05:00" << true << "99:99:99";
    QTest::newRow("full") << "99:99:99" << "99:99:99" << false << "99:99:99";
    QTest::newRow("empty") << "" << "00:05:00" << true << "99:99:99";
    QTest::newRow("masked, empty") << "::" << "00:05:00" << true << "99:99:99";
    QTest::newRow("no limit") << "00:00:00" << "00:00:00" << true << "99:99:99";
    QTest::newRow("75 minutes") << "00:75:00" << "00:75:00" << false << "99:99:99";
    QTest::newRow("one hour digit") << "1:02:03" << "01:02:03" << true << "99:99:99";
    // Hours may exceed 99, so the mask gains a digit; with the usual mask the third hour digit
    // would have no place.
    QTest::newRow("100 hours") << "100:00:00" << "100:00:00" << true << "999:99:99";
}

void TestCentreSettings::normaliseTime()
{
    QFETCH(QString, entry);
    QFETCH(QString, result);
    QFETCH(bool, valid);
    const QString normalised = NormaliseTime(entry);
    QCOMPARE(normalised, result);
    QTEST(TimeMask(normalised), "mask");
    CentreFields fields;
    // The other times are made valid first, so position 3 is the only one that can be reported; -1
    // means none is invalid.
    fields.tiempos.fill(QStringLiteral("00:05:00"));
    fields.tiempos[3] = normalised;
    QCOMPARE(FirstInvalidTime(fields), valid ? -1 : 3);
}

void TestCentreSettings::invalidTimeMessage()
{
    // The number picks the language: 0 Spanish, 1 Catalan, 2 English. The space before the time is
    // trimmed before it is quoted.
    QCOMPARE(InvalidTimeText(" 00:75:00", 0),
             QString("El tiempo «00:75:00» no es válido. Escríbalo como horas:minutos:segundos "
                     "(hh:mm:ss), con los minutos y los segundos de 00 a 59."));
    QVERIFY(InvalidTimeText("00:75:00", 1).startsWith("El temps «00:75:00» no és vàlid."));
    QVERIFY(InvalidTimeText("00:75:00", 2).startsWith("The time “00:75:00” is not valid."));
}

// The stored value is the list position plus one. XP is held as win2000 true together with winXP
// 1, so going from XP to 2000 clears winXP while win2000 stays true, and that still counts as a
// change.
void TestCentreSettings::chooseSystem_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("win2000");
    QTest::addColumn<int>("winXP");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("newWin2000");
    QTest::addColumn<int>("newWinXP");
    QTest::addColumn<bool>("changed");
    QTest::newRow("95 while 95") << 2 << false << 0 << "3" << false << 0 << false;
    QTest::newRow("2000 while XP") << 0 << true << 1 << "1" << true << 0 << true;
    QTest::newRow("2000 while 2000") << 0 << true << 0 << "1" << true << 0 << false;
    QTest::newRow("XP while 95") << 1 << false << 0 << "2" << true << 1 << true;
    QTest::newRow("95 while XP") << 2 << true << 1 << "3" << false << 0 << true;
}

void TestCentreSettings::chooseSystem()
{
    QFETCH(int, position);
    QFETCH(bool, win2000);
    QFETCH(int, winXP);
    QFETCH(QString, value);
    QFETCH(bool, newWin2000);
    QFETCH(int, newWinXP);
    QFETCH(bool, changed);
    const SystemChoice c = ChooseSystem(position, win2000, winXP);
    QVERIFY(c.valid);
    QCOMPARE(c.value, value);
    QCOMPARE(c.lWin2000, newWin2000);
    QCOMPARE(c.nWinXP, newWinXP);
    QCOMPARE(c.changed, changed);
    // -1 is the index Qt lists use when nothing is selected, so it must not be taken for a system.
    QVERIFY(!ChooseSystem(-1, win2000, winXP).valid);
}

// With a repeated name the last position wins, so "Español" gives 3 and not 0. Matching is
// case-sensitive, and a name that is not found falls back to 0, the same answer as a match on the
// first entry.
void TestCentreSettings::keyboardPosition()
{
    const QStringList names = {QStringLiteral("Español"), QStringLiteral("Català"),
                               QStringLiteral("English"), QStringLiteral("Español")};
    QCOMPARE(KeyboardPosition(names, QStringLiteral("English")), 2);
    QCOMPARE(KeyboardPosition(names, QStringLiteral("Español")), 3);
    QCOMPARE(KeyboardPosition(names, QStringLiteral("english")), 0);
    QCOMPARE(KeyboardPosition(names, QStringLiteral("Unknown")), 0);
}

// Starts a QCoreApplication without a GUI, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestCentreSettings)
#include "test_centre_settings.moc"
