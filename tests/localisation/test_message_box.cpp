/*
 * Checks what a numbered message box shows in each language by catching it in a
 * RecordingPresenter. A call to MessageBox brings the Spanish text, a style, a title, a message
 * code and, if needed, an insert; the tests then read the recorded text, title and style, and the
 * answer handed back. No test passes the presenter to the call: constructing it beforehand is
 * enough for it to receive the boxes. The remaining tests go through the message catalogue
 * directly and call the plain MsgBox, which reaches the same presenter.
 */
#include "localisation/CIdioma.h"
#include "localisation/MessageCatalogue.h"
#include "localisation/RecordingPresenter.h"

#include <QtTest>

// Numbered messages: what each language shows, with which title, and what reaches the caller.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void answerAndStylePassThrough();
    void literalTitleIsAccepted();
    void catalogueHasEnglishOfItsOwn();
    void plainMessageBoxUsesThePresenter();
};

namespace {
// Lines within a message are parted by a lone carriage return. The comparison is exact, so the
// blanks that some lines have before it count too.
const QString CR = QStringLiteral("\r");
}

// Each row holds what goes in (language, code, insert) and what must be shown (text, title). Codes
// with a title of their own expect it instead of "Lecciones", but only in Catalan and English.
void TestMessageBox::shows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    const QString spanish = QStringLiteral("No se ha seleccionado el ejercicio");
    // The caller passes `spanish` and the title "Lecciones" in every row.
    QTest::newRow("Spanish shows the caller's text") << 0 << 13 << "" << spanish << "Lecciones";
    // Codes 80 and 88 change the title in the other languages, as rows further down show; in
    // Spanish both the caller's text and title must stay untouched.
    QTest::newRow("Spanish keeps the title of 80") << 0 << 80 << "" << spanish << "Lecciones";
    QTest::newRow("Spanish ignores the insert of 88") << 0 << 88 << "X" << spanish
                                                      << "Lecciones";
    QTest::newRow("Catalan 1") << 1 << 1 << "" << "La clau no és correcta" << "Lecciones";
    QTest::newRow("English 13") << 2 << 13 << "" << "No exercise has been selected"
                                << "Lecciones";
    // The file named in the text follows the language: CATALA.MDB here and ENGLISH.MDB in the next
    // row, with no insert given.
    QTest::newRow("Catalan database name")
        << 1 << 2 << ""
        << "L'arxiu CATALA.MDB no s'ha trobat " + CR
               + "Si us plau introdueixi la carpeta on es troba l'arxiu"
        << "Lecciones";
    QTest::newRow("English database name")
        << 2 << 2 << ""
        << "The file ENGLISH.MDB has not been found " + CR
               + "Please enter the folder where the file is"
        << "Lecciones";
    // An empty insert leaves the blank before its place, so the expected text ends in a space.
    QTest::newRow("Catalan 14 without insert")
        << 1 << 14 << ""
        << "S'ha superat el màxim de coeficient d'error" + CR + "Haurà de repetir l'exercici "
        << "Lecciones";
    QTest::newRow("English 14 with insert")
        << 2 << 14 << "LECCIO 3"
        << "The maximum error rate has been exceeded" + CR
               + "You must repeat the exercise LECCIO 3"
        << "Lecciones";
    QTest::newRow("Catalan 31 asks for the exercise code")
        << 1 << 31 << ""
        << "Per poder esborrar un registre " + CR + "ha d'haver entrat un codi d'exercici"
        << "Lecciones";
    QTest::newRow("English 31") << 2 << 31 << ""
                                << "It is necessary to enter an exercise" + CR
                                       + "code to delete a register"
                                << "Lecciones";
    // The insert has to fill all four places, not just the first.
    QTest::newRow("insert in four places")
        << 1 << 87 << "F:"
        << "No es pot iniciar el programa PULSORIA.EXE " + CR + "No es té accés a la ruta F:"
               + CR + CR + "Aquest error passa quan s'està utilitzant el programa" + CR
               + "en xarxa i no es té accés a F: perquè" + CR
               + "la carpeta F: no està compartida per " + CR + "lectura i escritura. " + CR
               + CR + "Pulsoria PRO recomana compartir la carpeta " + CR
               + "F: i tornar a executar l'aplicació"
        << "Lecciones";
    // The insert looks like placeholders but must come out as typed. Filling the places in several
    // passes could expand it a second time and put a database name where the user's name belongs.
    QTest::newRow("an insert is put in as it is") << 2 << 49 << "{1}{Nom_MDB}"
                                                  << "The user {1}{Nom_MDB}" + CR
                                                         + "has no texts to load"
                                                  << "Lecciones";
    QTest::newRow("Catalan title of 80") << 1 << 80 << "" << "No té permís per crear un nou registre"
                                         << "Creació de registres";
    QTest::newRow("English title of 82") << 2 << 82 << "" << "Are you sure of deleting the register ?"
                                         << "Delete a register";
    // For 88 the insert becomes the title and does not appear in the text, where the database name
    // is filled in as usual.
    QTest::newRow("insert as title") << 1 << 88 << "Pulsoria Pro 6.0"
                                     << "No s'ha entrat el camí per accedir" + CR
                                            + "a l'arxiu CATALA.MDB" + CR + CR
                                            + "L'aplicació ha estat cancel·lada"
                                     << "Pulsoria Pro 6.0";
    // Here the insert goes into the text, and the title is the message's own.
    QTest::newRow("Catalan 90") << 1 << 90 << "00:05:00"
                                << "S'ha superat el temps establert de 00:05:00"
                                << "Temps superat";
    QTest::newRow("English 89") << 2 << 89 << ""
                                << "To do an additional exercise " + CR
                                       + "you must first select an exercise"
                                << "Lecciones";
    QTest::newRow("English 90") << 2 << 90 << "00:05:00"
                                << "The set time of 00:05:00 has been exceeded"
                                << "Time exceeded";
    QTest::newRow("English 91") << 2 << 91 << ""
                                << "All the exercises of this lesson have been done" + CR
                                       + "Please select another lesson"
                                << "End of lesson";
    // The insert given with code 7 must be dropped: neither the expected text nor the title
    // contains it.
    QTest::newRow("7 never shows the password")
        << 2 << 7 << "SECRET"
        << "The application settings have been established" + CR + CR
               + "Remember that you will need the teacher's password " + CR
               + "to change the settings, create students or do other " + CR
               + "maintenance of the program. " + CR + CR + "Do you want to create a student now?"
        << "Lecciones";
    // A code without a message gives an empty text, not the caller's Spanish one. The box is still
    // shown, with the caller's title.
    QTest::newRow("code without a message") << 1 << 92 << "" << "" << "Lecciones";
    QTest::newRow("code 0") << 2 << 0 << "" << "" << "Lecciones";
    // setIdioma turns 3 into 0, so this row ends up as Spanish.
    QTest::newRow("a language without texts shows Spanish") << 3 << 13 << "" << spanish
                                                             << "Lecciones";
}

void TestMessageBox::shows()
{
    QFETCH(int, language);
    QFETCH(int, code);
    QFETCH(QString, insert);
    QFETCH(QString, text);
    QFETCH(QString, title);

    CIdioma idioma;
    idioma.setIdioma(language);
    // Must exist before MessageBox is called, or the box would not be recorded here.
    RecordingPresenter presenter;
    QString caption = QStringLiteral("Lecciones");
    const int answer = idioma.MessageBox(QStringLiteral("No se ha seleccionado el ejercicio"),
                                         vbExclamation, caption, code, insert);
    // No answer was queued in the presenter, so it gives vbOK.
    QCOMPARE(answer, vbOK);
    // One call must give exactly one box; this also guards the at(0) calls below, which need an
    // element.
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.at(0).text, text);
    QCOMPARE(presenter.shown.at(0).title, title);
    QCOMPARE(presenter.shown.at(0).style, vbExclamation);
    QCOMPARE(caption, title); // the caller's variable holds the title shown
}

// The language may change the text and title, but not the buttons asked for or the answer
// returned.
void TestMessageBox::answerAndStylePassThrough()
{
    for (int language : {0, 1, 2}) {
        CIdioma idioma;
        idioma.setIdioma(language);
        RecordingPresenter presenter;
        // vbNo differs from the vbOK given when nothing is queued, so a lost answer would be
        // noticed.
        presenter.answers = {vbNo};
        QString caption = QStringLiteral("Alumnos");
        // Buttons, icon and default button are added into one number, in Visual Basic's values 4 +
        // 32 + 256 = 292, and must arrive whole.
        const int style = vbYesNo + vbQuestion + vbDefaultButton2;
        QCOMPARE(idioma.MessageBox(QStringLiteral("¿Desea borrar?"), style, caption, 1), vbNo);
        QCOMPARE(presenter.shown.at(0).style, style);
    }
}

// With a literal there is no caller's variable to receive the new title, yet the box must still
// show the title of 80.
void TestMessageBox::literalTitleIsAccepted()
{
    CIdioma idioma;
    idioma.setIdioma(1);
    RecordingPresenter presenter;
    idioma.MessageBox(QStringLiteral("No tiene permiso"), vbCritical, QStringLiteral("Cursos"), 80);
    QCOMPARE(presenter.shown.at(0).title, QStringLiteral("Creació de registres"));
}

void TestMessageBox::catalogueHasEnglishOfItsOwn()
{
    for (const CatalogueMessage& message : messageCatalogue()) {
        const QByteArray code = QByteArray::number(message.code);
        // Emptiness is checked apart because an empty English text would differ from the Catalan
        // and pass the next check. The code serves as the failure message, to tell which entry of
        // the loop failed.
        QVERIFY2(*message.english != '\0', code);
        QVERIFY2(qstrcmp(message.english, message.catalan) != 0, code);
    }
    // The loop above cannot notice an entry that is absent, so these three are looked up by
    // number.
    for (int code : {89, 90, 91})
        QVERIFY(findCatalogueMessage(code));
}

// MsgBox needs no CIdioma and no code: text and title are shown as given, and the queued answer
// comes back.
void TestMessageBox::plainMessageBoxUsesThePresenter()
{
    RecordingPresenter presenter;
    presenter.answers = {vbYes};
    QCOMPARE(MsgBox(QStringLiteral("Acceso restringido"), vbYesNo, QStringLiteral("Pulsoria")),
             vbYes);
    QCOMPARE(presenter.shown.at(0).text, QStringLiteral("Acceso restringido"));
    QCOMPARE(presenter.shown.at(0).title, QStringLiteral("Pulsoria"));
}

QTEST_GUILESS_MAIN(TestMessageBox)
#include "test_message_box.moc"
