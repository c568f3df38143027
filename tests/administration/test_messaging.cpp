// Messages between the teacher and the students: who may be written to, sending (all rows or
// none), the received list with its read flags, deleting, and the reply's quotation.
#include "AdminFixture.h"
#include "ModalHelper.h"
#include "administration/EnvMensa.h"
#include "administration/Messaging.h"
#include "administration/ObtMensa.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QApplication>
#include <QtTest>

namespace {

// A database with the teacher and students 1 to 3. "bernat" is stored in lower case on purpose:
// lists show it as "BERNAT", while the sender's box shows it as stored.
struct MessagingFixture : AdminFixture
{
    explicit MessagingFixture(int language = 0) : AdminFixture(language)
    {
        addConfig(QStringLiteral("Mestre"));
        addStudent(1, QStringLiteral("Ana Puig"), QStringLiteral("a"), 1);
        addStudent(2, QStringLiteral("bernat"), QStringLiteral("b"), 1);
        addStudent(3, QStringLiteral("Carla"), QStringLiteral("c"), 2);
    }

    // With 1 a student may write to the other students and to the teacher; with 0 to the teacher
    // alone. The teacher's own list does not depend on it.
    void setMensajeria(const QVariant& value) { exec(QStringLiteral("UPDATE CONFIG SET MENSAJERIA=?"), {value}); }

    // Inserts the row directly instead of through Messaging::Send, so that a test can choose the
    // date and the read flag. The code returned is the highest in the table, which counts on the
    // new row having it.
    int message(int from, int to, const QString& when, bool read, const QString& text = QStringLiteral("Hola"))
    {
        exec(QStringLiteral("INSERT INTO INTRANET (EMISOR, RECEPTOR, FECHA, TEXTO, LEIDO) VALUES (?, ?, ?, ?, ?)"),
             {from, to, when, text, read ? 1 : 0});
        return value(QStringLiteral("SELECT MAX(CODIGO) FROM INTRANET")).toInt();
    }
};

// Gives each entry as "text=code", for example "BERNAT=2", so one comparison covers the names,
// their order and the code each entry carries.
QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << QStringLiteral("%1=%2").arg(list->item(i)->text()).arg(EnvMensa::code(list, i));
    return out;
}

// Clicks an entry near its right end, away from the check box at the left, where a click would
// change the tick instead of choosing the message.
void clickEntry(QTreeWidget* tree, int row)
{
    QTreeWidgetItem* item = tree->topLevelItem(row);
    // visualItemRect is in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree.
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 10, rect.center().y()));
}

} // namespace

// The user logged in is the global nAlumnoActual, which is not a member of the local fixture, so
// each test that opens a screen sets it first: -1 for the teacher, 0 for the first-run teacher,
// otherwise a student's code.
class TestMessaging : public QObject
{
    Q_OBJECT

private slots:
    void recipients_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<QVariant>("mensajeria");
        QTest::addColumn<QStringList>("entries");
        // The teacher's list includes the teacher's own entry, whereas a student is left out of
        // theirs: user 2 gets no "BERNAT=2".
        const QStringList all{"ANA PUIG=1", "BERNAT=2", "CARLA=3", "PROFESOR=-1"};
        QTest::newRow("teacher") << -1 << QVariant(0) << all;
        QTest::newRow("first-run teacher") << 0 << QVariant(0) << all;
        QTest::newRow("student, on") << 2 << QVariant(1) << QStringList{"ANA PUIG=1", "CARLA=3", "PROFESOR=-1"};
        QTest::newRow("student, off") << 2 << QVariant(0) << QStringList{"PROFESOR=-1"};
    }
    void recipients()
    {
        QFETCH(int, user);
        QFETCH(QVariant, mensajeria);
        QFETCH(QStringList, entries);
        MessagingFixture db;
        db.setMensajeria(mensajeria);
        // This has to come before the screen is built, because the recipients are already in the
        // list once the constructor has run.
        nAlumnoActual = user;
        EnvMensa screen;
        QCOMPARE(texts(screen.lstDisponibles), entries);
        QVERIFY(texts(screen.lstEnviar).isEmpty());
    }

    // Accented initials stand with their letter, as the language's alphabet has them.
    void recipientsInTheAlphabet()
    {
        MessagingFixture db;
        db.addStudent(4, "Pedro", "p", 1);
        db.addStudent(5, "Ángela", "a", 1);
        db.addStudent(6, "Antonio", "t", 1);
        nAlumnoActual = -1;
        EnvMensa screen;
        // "ÁNGELA" belongs between "ANA PUIG" and "ANTONIO". Ordered by character code it would
        // come last, since Á lies beyond Z.
        QCOMPARE(texts(screen.lstDisponibles), QStringList({"ANA PUIG=1", "ÁNGELA=5", "ANTONIO=6", "BERNAT=2", "CARLA=3",
                                                            "PEDRO=4", "PROFESOR=-1"}));
    }

    void entriesKeepTheirCodesWhenMoved()
    {
        MessagingFixture db;
        nAlumnoActual = -1;
        EnvMensa screen;
        const QStringList all = texts(screen.lstDisponibles);
        // Button 1 moves everyone to the chosen list and button 2 moves everyone back, in the same
        // order and with the same codes.
        QTest::mouseClick(screen.cmdBotons[1], Qt::LeftButton);
        QCOMPARE(texts(screen.lstEnviar), all);
        QCOMPARE(screen.lstDisponibles->count(), 0);
        QTest::mouseClick(screen.cmdBotons[2], Qt::LeftButton);
        QCOMPARE(texts(screen.lstDisponibles), all);
        // A double click with nothing selected moves nothing; with an entry, that entry.
        screen.lstDisponibles->setCurrentItem(nullptr);
        // The signal names item 0 while no entry is current, and nothing may move: the move goes
        // by the list's own state and not by the item the signal carries.
        emit screen.lstDisponibles->itemDoubleClicked(screen.lstDisponibles->item(0));
        QCOMPARE(screen.lstEnviar->count(), 0);
        // Row 3 is the last of the four, the teacher, so "CARLA=3" ends the list once it has gone.
        screen.lstDisponibles->setCurrentRow(3);
        emit screen.lstDisponibles->itemDoubleClicked(screen.lstDisponibles->item(3));
        QCOMPARE(texts(screen.lstEnviar), QStringList{"PROFESOR=-1"});
        QCOMPARE(texts(screen.lstDisponibles).last(), QString("CARLA=3"));
    }

    // Return on an entry of either list moves it, as its double click does, and the entry that
    // takes its place is next: by keys alone a message goes to one recipient, not to everyone.
    void returnMovesOneRecipient_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void returnMovesOneRecipient()
    {
        QFETCH(int, key);
        MessagingFixture db;
        nAlumnoActual = -1;
        EnvMensa screen;
        screen.show();
        // Keyboard focus and the Alt shortcuts work only in an active window, so the test waits
        // for that before it sends any key.
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // On an empty list it moves nothing and presses no button.
        screen.lstEnviar->setFocus();
        QTest::keyClick(screen.lstEnviar, Qt::Key(key));
        // A key press that reached the send button would have brought up a message, and one that
        // reached a closing button would have hidden the screen.
        QVERIFY(db.messages.shown.isEmpty());
        QVERIFY(screen.isVisible());
        screen.lstDisponibles->setFocus();
        // The list starts on "ANA PUIG" when it takes the focus, so one Down reaches "BERNAT".
        QTest::keyClick(screen.lstDisponibles, Qt::Key_Down);
        QTest::keyClick(screen.lstDisponibles, Qt::Key(key));
        QCOMPARE(texts(screen.lstEnviar), QStringList{"BERNAT=2"});
        // No arrow key is needed this time: with "BERNAT" gone, "CARLA" has taken its row and is
        // the current entry.
        QTest::keyClick(screen.lstDisponibles, Qt::Key(key));
        QCOMPARE(texts(screen.lstEnviar), QStringList({"BERNAT=2", "CARLA=3"}));
        QCOMPARE(texts(screen.lstDisponibles), QStringList({"ANA PUIG=1", "PROFESOR=-1"}));
        // Back from the other list: the entry the keyboard is on as the list takes the focus.
        screen.lstEnviar->setFocus();
        QTest::keyClick(screen.lstEnviar, Qt::Key(key));
        QCOMPARE(texts(screen.lstEnviar), QStringList{"CARLA=3"});
        // An entry that comes back is added at the end, after "PROFESOR", and the list is not
        // sorted again.
        QCOMPARE(texts(screen.lstDisponibles), QStringList({"ANA PUIG=1", "PROFESOR=-1", "BERNAT=2"}));
        QVERIFY(db.messages.shown.isEmpty());
        // Written and sent by keys: one row, to that student.
        QTest::keyClick(&screen, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), screen.txtMensaje);
        QTest::keyClicks(screen.txtMensaje, QStringLiteral("Hola"));
        QTest::keyClick(&screen, Qt::Key_E, Qt::AltModifier);
        // The one message reports the sending. None had been shown until now, so waiting for a
        // count of 1 is waiting for this send.
        QTRY_COMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM INTRANET").toInt(), 1);
        // Only "CARLA=3" was left in the chosen list.
        QCOMPARE(db.value("SELECT RECEPTOR FROM INTRANET WHERE TEXTO='Hola'").toInt(), 3);
    }

    void send_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chooseAll");
        // The expected answer: 39 and 40 are refusals and 41 is a message sent. The test uses it
        // only to tell these two outcomes apart and does not compare the wording.
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("rows");
        // Everyone is chosen here and text is given in the next row, so each refusal has a single
        // cause.
        QTest::newRow("empty text") << "" << true << 39 << 0;
        QTest::newRow("no recipient") << "Hola" << false << 40 << 0;
        // Blanks are not trimmed away to an empty text. The four rows are the three students and
        // the teacher.
        QTest::newRow("blanks only is a message") << "   " << true << 41 << 4;
    }
    void send()
    {
        QFETCH(QString, text);
        QFETCH(bool, chooseAll);
        QFETCH(int, message);
        QFETCH(int, rows);
        MessagingFixture db(1);
        nAlumnoActual = -1;
        EnvMensa screen;
        screen.show();
        QTest::keyClicks(screen.txtMensaje, text);
        if (chooseAll)
            QTest::mouseClick(screen.cmdBotons[1], Qt::LeftButton);
        QTest::mouseClick(screen.cmdEnviar, Qt::LeftButton);
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown.first().style, message == 41 ? 64 : 48);
        QCOMPARE(db.messages.shown.first().title, screen.windowTitle());
        // The text is compared as typed, blanks included, and each row must be unread and come
        // from the teacher.
        QCOMPARE(db.value("SELECT COUNT(*) FROM INTRANET WHERE LEIDO=0 AND TEXTO=? AND EMISOR=-1", {text}).toInt(), rows);
        // The screen closes only after a successful send; a refusal leaves it open with what was
        // typed.
        QCOMPARE(screen.isVisible(), message != 41);
    }

    // The first half checks that five recipients give five rows of the same date. The second makes
    // an insert fail midway and checks that no row is left behind.
    void fiveRecipientsFiveRowsOrNone()
    {
        MessagingFixture db;
        db.addStudent(4, "Dani", "d", 1);
        db.addStudent(5, "Eva", "e", 1);
        db.addStudent(6, "Fede", "f", 1);
        db.setMensajeria(1);
        nAlumnoActual = 6;
        // A fixed moment is passed in, so the stored date can be compared exactly, in ISO form:
        // 2026-12-14T10:30:00.
        const QDateTime when(QDate(2026, 12, 14), QTime(10, 30));
        Messaging::Send(db.cliente, nAlumnoActual, {1, 2, 3, 4, 5}, "Bon dia", when);
        QCOMPARE(db.value("SELECT COUNT(*) FROM INTRANET WHERE EMISOR=6 AND TEXTO='Bon dia' AND LEIDO=0 "
                          "AND FECHA=?", {when.toString(Qt::ISODate)}).toInt(),
                 5);

        // The trigger counts the rows in the table, so the five just sent have to go first or it
        // would already stop the first insert.
        db.exec("DELETE FROM INTRANET");
        // The first two inserts see 0 and 1 rows and pass; the third sees 2 and is aborted.
        FixtureDatabase::queryRow(db.path, "CREATE TRIGGER third BEFORE INSERT ON INTRANET "
                                           "WHEN (SELECT COUNT(*) FROM INTRANET) >= 2 "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        EnvMensa screen;
        screen.show();
        QTest::keyClicks(screen.txtMensaje, "x");
        // Student 6 with messaging on has six recipients, the other five students and the teacher,
        // so the third insert is reached.
        QTest::mouseClick(screen.cmdBotons[1], Qt::LeftButton);
        QTest::mouseClick(screen.cmdEnviar, Qt::LeftButton);
        // Zero and not two: the inserts that had succeeded are undone together with the failed
        // one.
        QCOMPARE(db.value("SELECT COUNT(*) FROM INTRANET").toInt(), 0);
        QVERIFY(screen.isVisible());
        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY(db.messages.shown.first().text.contains("no se ha enviado"));
    }

    // Sender, day and text lose the blanks and line ends around them, while line breaks inside the
    // text stay. The headings and the rule of 40 dashes are there even when all three are empty.
    void quotation_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        const QString line(40, '-');
        QTest::newRow("message") << " Ana Puig " << "14/12/26 " << "  Hola\r\nque tal \n"
                                 << "EMISOR: Ana Puig\r\nDÍA: 14/12/26\r\nMENSAJE:\r\nHola\r\nque tal\r\n" + line;
        QTest::newRow("nothing shown") << "" << "" << "" << "EMISOR: \r\nDÍA: \r\nMENSAJE:\r\n\r\n" + line;
    }
    void quotation()
    {
        QFETCH(QString, sender);
        QFETCH(QString, day);
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(Messaging::Quotation(sender, day, text), quoted);
    }

    void receivedList()
    {
        MessagingFixture db;
        db.addStudent(9, "Gone", "g", 1);
        // The later message is inserted first, so the order checked below has to come from the
        // date and not from the code.
        const int late = db.message(2, 1, "2026-12-10T09:00:00", false, "segundo");
        const int early = db.message(-1, 1, "2026-12-01T09:00:00", true, "primero");
        db.message(9, 1, "2026-12-05T09:00:00", false);
        db.message(2, 3, "2026-12-05T09:00:00", false); // someone else's
        // The sender is removed only after the message exists, which leaves a row whose EMISOR
        // matches no student. Such a message does not appear in the inbox.
        db.exec("DELETE FROM ALUMNOS WHERE CODIGO=9");
        nAlumnoActual = 1;

        const auto inbox = Messaging::Inbox(db.cliente, 1);
        // Two of the four rows remain: the one from the deleted student and the one addressed to
        // student 3 are left out.
        QCOMPARE(inbox.size(), 2);
        QCOMPARE(inbox[0].code, early);
        QCOMPARE(inbox[0].sender, QString("PROFESOR"));
        QCOMPARE(inbox[1].code, late);

        ObtMensa screen;
        // Activar does not return until the screen closes, so the steps are arranged beforehand,
        // run while it is open and end by closing it.
        onModal<ObtMensa>([&](ObtMensa* s) {
            QCOMPARE(s->Mensajes->topLevelItemCount(), 2);
            QVERIFY(s->Mensajes->topLevelItem(0)->text(0).startsWith("PROFESOR - DIA "));
            QVERIFY(s->Mensajes->topLevelItem(1)->text(0).startsWith("BERNAT - DIA "));
            // The ticks start from LEIDO: the teacher's message was stored as read, the other as
            // unread.
            QCOMPARE(s->Mensajes->topLevelItem(0)->checkState(0), Qt::Checked);
            QCOMPARE(s->Mensajes->topLevelItem(1)->checkState(0), Qt::Unchecked);
            // Ticking the box by hand reads nothing and writes nothing.
            const QRect box = s->Mensajes->visualItemRect(s->Mensajes->topLevelItem(1));
            // Eight pixels from the left edge falls on the check box, the part that clickEntry
            // keeps clear of.
            QTest::mouseClick(s->Mensajes->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
            QCOMPARE(s->Mensajes->topLevelItem(1)->checkState(0), Qt::Checked);
            QVERIFY(s->txtMensaje->toPlainText().isEmpty());
            QCOMPARE(db.value("SELECT LEIDO FROM INTRANET WHERE CODIGO=?", {late}).toInt(), 0);
            // The tick is put back so that the next one can only come from reading the message.
            s->Mensajes->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            clickEntry(s->Mensajes, 1);
            QCOMPARE(s->Mensajes->topLevelItem(1)->checkState(0), Qt::Checked);
            QCOMPARE(s->txtMensaje->toPlainText(), QString("segundo"));
            QCOMPARE(s->txtEmisor->text(), QString("bernat"));
            QVERIFY(!s->txtFecha->text().isEmpty());
            // A tick cleared by hand changes nothing in the table.
            s->Mensajes->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            s->close();
        });
        QVERIFY(screen.Activar());
        // Still 1 although the box was unticked before closing: the flag follows the reading and
        // not the tick.
        QCOMPARE(db.value("SELECT LEIDO FROM INTRANET WHERE CODIGO=?", {late}).toInt(), 1);
    }

    // Without a mouse: the entry the keyboard makes current is read as a clicked one is, its
    // read flag written and the entry selected for "Borrar"; a tick changed by Space reads nothing.
    void keyboardReadsTheMessage_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("read");   // the entries whose flag is written, by row
        QTest::addColumn<int>("shown");         // the entry shown last, -1 for none
        QTest::addColumn<QList<int>>("ticked"); // the entries ticked at the end
        using Keys = QList<int>;
        using Rows = QList<int>;
        // The screen opens with row 0 current but unread; it takes Return to read it.
        QTest::newRow("Return on the entry the screen opens on") << Keys{Qt::Key_Return} << Rows{0} << 0 << Rows{0};
        QTest::newRow("Enter of the keypad") << Keys{Qt::Key_Enter} << Rows{0} << 0 << Rows{0};
        QTest::newRow("Down") << Keys{Qt::Key_Down} << Rows{1} << 1 << Rows{1};
        // The current row goes 0, 1, 2, 1. Rows 1 and 2 are read on the way, row 1 is shown last,
        // and row 0 stays unread because it was left and never moved onto.
        QTest::newRow("Down, Down, Up") << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << Rows{1, 2} << 1 << Rows{1, 2};
        QTest::newRow("End") << Keys{Qt::Key_End} << Rows{2} << 2 << Rows{2};
        // The box of row 0 gets its tick, yet no flag is written and no text is shown.
        QTest::newRow("Space") << Keys{Qt::Key_Space} << Rows{} << -1 << Rows{0};
        // The tick cleared by hand leaves the message read.
        QTest::newRow("Down, then Space on it") << Keys{Qt::Key_Down, Qt::Key_Space} << Rows{1} << 1 << Rows{};
    }
    void keyboardReadsTheMessage()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, read);
        QFETCH(int, shown);
        QFETCH(QList<int>, ticked);
        MessagingFixture db;
        nAlumnoActual = 1;
        const QStringList texts{"primero", "segundo", "tercero"};
        QList<int> codes;
        // The dates run from 1 to 3 December in the order of insertion, so row i of the list is
        // also texts[i] and codes[i].
        for (int i = 0; i < texts.size(); ++i)
            codes << db.message(2, 1, QStringLiteral("2026-12-0%1T09:00:00").arg(i + 1), false, texts[i]);
        ObtMensa screen;
        onModal<ObtMensa>([&](ObtMensa* s) {
            // A failed check returns from this lambda at once, and so does the case with nothing
            // shown. The guard closes the screen on each of these ways out; otherwise Activar
            // would wait forever.
            const auto close = qScopeGuard([s] { s->close(); });
            QApplication::setActiveWindow(s);
            QTRY_COMPARE(QApplication::focusWidget(), s->Mensajes);
            // The key sequences count from this row, so their expected results hold only if the
            // screen opens on it.
            QCOMPARE(s->Mensajes->currentItem(), s->Mensajes->topLevelItem(0));
            for (int key : keys)
                QTest::keyClick(s->Mensajes, Qt::Key(key));
            QVERIFY(s->isVisible());
            for (int row = 0; row < texts.size(); ++row) {
                // The stored flag and the tick are checked separately because they may differ:
                // after Down and Space, row 1 is read but not ticked.
                QCOMPARE(db.value("SELECT LEIDO FROM INTRANET WHERE CODIGO=?", {codes[row]}).toInt(),
                         read.contains(row) ? 1 : 0);
                QCOMPARE(s->Mensajes->topLevelItem(row)->checkState(0), ticked.contains(row) ? Qt::Checked : Qt::Unchecked);
            }
            // With no message read there is nothing for "Borrar" to take, so the delete step is
            // skipped.
            if (shown < 0) {
                QVERIFY(s->txtMensaje->toPlainText().isEmpty());
                QVERIFY(s->txtEmisor->text().isEmpty());
                return;
            }
            QCOMPARE(s->txtMensaje->toPlainText(), texts[shown]);
            QCOMPARE(s->txtEmisor->text(), QString("bernat"));
            QVERIFY(!s->txtFecha->text().isEmpty());
            // The entry read is the one "Borrar" takes.
            QTest::keyClick(s, Qt::Key_B, Qt::AltModifier);
            QTRY_COMPARE(db.value("SELECT COUNT(*) FROM INTRANET WHERE CODIGO=?", {codes[shown]}).toInt(), 0);
            QCOMPARE(s->Mensajes->topLevelItemCount(), texts.size() - 1);
        });
        QVERIFY(screen.Activar());
        QVERIFY(db.messages.shown.isEmpty());
    }

    // After a delete nothing is chosen and nothing of the deleted message stays on show, so a
    // second "Borrar" (key or click) deletes nothing unread; the entry chosen next, by a key or a
    // click, is read and then deleted as before.
    void deleteLeavesNothingChosen_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Alt+B twice") << true;
        QTest::newRow("Borrar clicked twice") << false;
    }
    void deleteLeavesNothingChosen()
    {
        QFETCH(bool, byKeys);
        MessagingFixture db;
        nAlumnoActual = 1;
        const QStringList texts{"primero", "segundo", "tercero"};
        QList<int> codes;
        for (int i = 0; i < texts.size(); ++i)
            codes << db.message(2, 1, QStringLiteral("2026-12-0%1T09:00:00").arg(i + 1), false, texts[i]);
        const auto count = [&] { return db.value("SELECT COUNT(*) FROM INTRANET WHERE RECEPTOR=1").toInt(); };
        // The row is a position in codes, not in the tree, so it still finds the same message
        // after entries have been deleted.
        const auto read = [&](int row) {
            return db.value("SELECT LEIDO FROM INTRANET WHERE CODIGO=?", {codes[row]}).toInt();
        };
        ObtMensa screen;
        onModal<ObtMensa>([&](ObtMensa* s) {
            const auto close = qScopeGuard([s] { s->close(); });
            QApplication::setActiveWindow(s);
            QTRY_COMPARE(QApplication::focusWidget(), s->Mensajes);
            // The same delete by shortcut or by mouse, so both data rows go through the same
            // checks.
            const auto erase = [&] {
                if (byKeys)
                    QTest::keyClick(s, Qt::Key_B, Qt::AltModifier);
                else
                    QTest::mouseClick(s->cmdBorrar, Qt::LeftButton);
            };
            if (byKeys)
                QTest::keyClick(s->Mensajes, Qt::Key_Down);
            else
                clickEntry(s->Mensajes, 1);
            QCOMPARE(s->txtMensaje->toPlainText(), texts[1]);
            erase();
            QTRY_COMPARE(count(), 2);
            QCOMPARE(s->Mensajes->topLevelItemCount(), 2);
            QVERIFY(s->txtMensaje->toPlainText().isEmpty());
            QVERIFY(s->txtEmisor->text().isEmpty());
            QVERIFY(s->txtFecha->text().isEmpty());
            // Qt makes a neighbouring entry current when the current one is removed. That must not
            // choose it, or the second delete would take a message nobody has read.
            QVERIFY(s->Mensajes->selectedItems().isEmpty());
            QVERIFY(db.messages.shown.isEmpty());
            // With nothing chosen this may only bring up the message; the count stays at 2.
            erase();
            QTRY_COMPARE(db.messages.shown.size(), 1);
            QCOMPARE(count(), 2);
            QCOMPARE(db.messages.shown.first().text, QString("No se ha seleccionado el mensaje a borrar"));
            // Neither neighbour was marked as read when the entry between them went.
            QCOMPARE(read(0), 0);
            QCOMPARE(read(2), 0);
            // The next entry chosen is read, then deleted: with nothing current, a key moves to
            // the first entry; a click takes the one clicked.
            const int chosen = byKeys ? 0 : 2;
            if (byKeys) {
                s->Mensajes->setFocus();
                QTest::keyClick(s->Mensajes, Qt::Key_Down);
            } else {
                clickEntry(s->Mensajes, 1);
            }
            QCOMPARE(s->txtMensaje->toPlainText(), texts[chosen]);
            QCOMPARE(read(chosen), 1);
            erase();
            QTRY_COMPARE(count(), 1);
            // The one that was not chosen: if 0 was deleted 2 is left, and the other way round. It
            // has to be still unread.
            const int left = byKeys ? 2 : 0;
            QCOMPARE(db.value("SELECT TEXTO FROM INTRANET WHERE RECEPTOR=1").toString(), texts[left]);
            QCOMPARE(read(left), 0);
        });
        QVERIFY(screen.Activar());
    }

    void automaticShowsOnlyWithUnread()
    {
        MessagingFixture db;
        nAlumnoActual = 1;
        db.message(2, 1, "2026-12-01T09:00:00", true);
        {
            ObtMensa screen;
            screen.Automatic = true;
            // The only message is already read, so Activar answers false without opening. No
            // handler is arranged, because no screen should be there to close.
            QVERIFY(!screen.Activar());
        }
        // One unread message is enough to make the automatic screen open, and Activar then answers
        // true.
        db.message(3, 1, "2026-12-02T09:00:00", false);
        ObtMensa screen;
        screen.Automatic = true;
        onModal<ObtMensa>([](ObtMensa* s) { s->close(); });
        QVERIFY(screen.Activar());
    }

    void deletingToTheLastEntry()
    {
        MessagingFixture db;
        nAlumnoActual = 1;
        const int only = db.message(2, 1, "2026-12-01T09:00:00", false);
        // Counts the calls to hide the mail icons. Deleting the last message must lead to exactly
        // one, and the refused delete before it adds none.
        int hidden = 0;
        ObtMensa screen;
        screen.setHideMailIcons([&] { ++hidden; });
        onModal<ObtMensa>([&](ObtMensa* s) {
            // The entry is current when the screen opens but not selected, so this first click
            // deletes nothing.
            QTest::mouseClick(s->cmdBorrar, Qt::LeftButton);
            QCOMPARE(db.messages.shown.size(), 1); // 43: nothing selected
            clickEntry(s->Mensajes, 0);
            QTest::mouseClick(s->cmdBorrar, Qt::LeftButton);
            QCOMPARE(s->Mensajes->topLevelItemCount(), 0);
            QVERIFY(s->txtMensaje->toPlainText().isEmpty());
            QVERIFY(!s->cmdBorrar->isEnabled());
            s->close();
        });
        screen.Activar();
        QCOMPARE(hidden, 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM INTRANET WHERE CODIGO=?", {only}).toInt(), 0);
        QCOMPARE(db.messages.shown.first().text, QString("No se ha seleccionado el mensaje a borrar"));
        // On an empty table the answer is that no messages are pending, not that none has been
        // selected.
        ObtMensa empty;
        onModal<ObtMensa>([&](ObtMensa* s) {
            s->cmdBorrar->click();
            s->close();
        });
        empty.Activar();
        QCOMPARE(db.messages.shown.last().text, QString("No hay mensajes pendientes"));
    }

    void firstRunTeacherReadsTheTeachersMessages()
    {
        MessagingFixture db;
        nAlumnoActual = 2;
        Messaging::Send(db.cliente, 2, {Messaging::TeacherCode}, "para el profe");
        nAlumnoActual = 0;
        // Code 0 reads the inbox of the teacher, to whom student 2 wrote under TeacherCode.
        QCOMPARE(Messaging::Inbox(db.cliente, 0).size(), 1);
        QVERIFY(Messaging::HasMessages(db.cliente, 0));
        // A message sent as 0 is stored with sender -1, so the teacher's messages carry one code
        // from the first run onwards.
        Messaging::Send(db.cliente, 0, {1}, "respuesta");
        QCOMPARE(db.value("SELECT EMISOR FROM INTRANET WHERE TEXTO='respuesta'").toInt(), -1);
    }

    void replyQuotesTheShownMessage()
    {
        MessagingFixture db;
        nAlumnoActual = 1;
        db.message(2, 1, "2026-12-01T09:00:00", false, "pregunta");
        ObtMensa screen;
        QString quoted;
        // Starts at -1 so that the check for 0 at the end fails if the reply screen never opened.
        int recipients = -1;
        onModal<ObtMensa>([&](ObtMensa* s) {
            clickEntry(s->Mensajes, 0);
            // The reply is a second modal screen inside the first. Its handler has to be arranged
            // before the click, which blocks until the reply closes.
            onModal<EnvMensa>([&](EnvMensa* reply) {
                quoted = reply->txtMensaje->toPlainText();
                recipients = reply->lstEnviar->count();
                reply->close();
                // The outer screen is closed from a queued timer, so that happens after this
                // handler has returned and not while the reply is still being closed.
                QTimer::singleShot(0, s, [s] { s->close(); });
            });
            s->cmdResponder->click();
        });
        screen.Activar();
        QVERIFY(quoted.startsWith("EMISOR: bernat"));
        QVERIFY(quoted.contains("pregunta"));
        QVERIFY(quoted.endsWith(QString(40, '-')));
        // The reply opens with the quotation but with nobody chosen: the sender is not put in the
        // list of recipients.
        QCOMPARE(recipients, 0);
    }

    void replyCaptionInEveryLanguage()
    {
        for (int language : {1, 2}) {
            MessagingFixture db;
            db.idioma.setIdioma(language);
            nAlumnoActual = 1;
            ObtMensa screen;
            // With no messages stored, the automatic screen does not open and Activar returns at
            // once. The reply button must have its caption all the same.
            screen.Automatic = true;
            screen.Activar();
            QVERIFY(!screen.cmdResponder->text().isEmpty());
        }
    }
};

QTEST_MAIN(TestMessaging)
#include "test_messaging.moc"
