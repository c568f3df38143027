/*
 * Fills and serves the main window's view of a student's work: a tree of courses and lessons, a
 * table of done exercises and the text of the selected one. Omplir_Cursos_Fets rebuilds the tree,
 * and lessons are read from the database only when a course is opened. Opening a lesson runs
 * fillDoneTexts, which refills the table together with aExercicis_; row numbers link the two, so
 * they must change together. Clicks and keys in the table then lead to showModelText or
 * repeatExercise through that link. When an exercise screen closes, a callback refreshes the
 * lists, and a timer repeats the attempt while the database is out of reach.
 */
#include "app/CourseLists.h"

#include "db/Cliente.h"
#include "core/CourseLauncher.h"
#include "core/DatabaseErrorMessage.h"
#include "widgets/CourseListIcons.h"
#include "core/ErrorLimits.h"
#include "core/LanguageLocale.h"
#include "core/ExerciseLauncher.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TextConversion.h"
#include "core/TimeHelpers.h"
#include "exercise/ExerciseScreen.h"
#include "localisation/CIdioma.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <array>

namespace {

// Tree nodes keep their course or lesson code as text under this role, and the table's header its
// column keys, so handlers need not rely on the visible captions.
constexpr int TagRole = Qt::UserRole;
// How often a refresh that found the data silent looks whether it answers again, and how long
// it leaves a server that never went away but did not answer before trying it once more.
constexpr int RefreshRetryMs = 2000;
constexpr int SilentServerRetryMs = 60000;

// Set by the constructor and read by the exercise screen's callback and by Refrescar_Cursos,
// neither of which holds a pointer to the lists.
CourseLists* currentLists = nullptr;

// One column of the done-texts table. The array's order is the column order, and fillDoneTexts
// writes its cells by fixed index 0 to 7, so a column moved here must be moved there too.
struct DoneTextColumn
{
    const char* key;
    const char* caption;
};

const std::array<DoneTextColumn, 8> doneTextColumns{{
    {"Ejercicio", "Nombre del Ejercicio"},
    {"Fecha", "Fecha"},
    {"Tiempo", "Tiempo"},
    {"Puls", "Puls."},
    {"Errores", "Errores"},
    {"PPM_Brutas", "PPM Brutas"},
    {"PPM_Netas", "PPM Netas"},
    {"Coef", "Coef. (%)"},
}};

QString tagOf(const QTreeWidgetItem* node)
{
    return node->data(0, TagRole).toString();
}

int tagNumber(const QString& tag)
{
    return static_cast<int>(leadingNumber(tag));
}

// A single value of a query, the empty text when there is no row (a name that was deleted).
QString lookupText(const QString& sql, const QVariantList& values)
{
    Recordset rs = oCliente->ObrirRecordset(sql, values);
    return rs.RecordCount() > 0 ? rs.Fields(0).toString() : QString();
}

QString number(const QVariant& value, int decimals)
{
    return shownNumber(value.toDouble(), decimals);
}

QLabel* newLabel(QWidget* host, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, host);
    label->setObjectName(name);
    return label;
}

} // namespace

CourseLists::CourseLists(QWidget* host) : QObject(host)
{
    setObjectName(QStringLiteral("CourseLists"));

    lstCursos = new QTreeWidget(host);
    lstCursos->setObjectName(QStringLiteral("lstCursos"));
    lstCursos->setHeaderHidden(true);
    lstCursos->setColumnCount(1);

    lstTextos = new QTreeWidget(host);
    lstTextos->setObjectName(QStringLiteral("lstTextos"));
    lstTextos->setRootIsDecorated(false);
    lstTextos->setUniformRowHeights(true);
    lstTextos->setColumnCount(static_cast<int>(doneTextColumns.size()));
    auto* header = new QTreeWidgetItem;
    for (int i = 0; i < static_cast<int>(doneTextColumns.size()); ++i) {
        header->setText(i, QString::fromUtf8(doneTextColumns.at(i).caption));
        header->setData(i, TagRole, QString::fromLatin1(doneTextColumns.at(i).key));
    }
    lstTextos->setHeaderItem(header);
    lstTextos->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // An item view gets mouse events on its viewport but key events on itself, so eventFilter has
    // to be installed on both.
    lstTextos->viewport()->installEventFilter(this);
    lstTextos->installEventFilter(this);

    txtUltimoTexto = new QTextEdit(host);
    txtUltimoTexto->setObjectName(QStringLiteral("txtUltimoTexto"));
    txtUltimoTexto->setReadOnly(true);
    txtUltimoTexto->setFont(QFont(QStringLiteral("Courier New")));

    Label1[0] = newLabel(host, QStringLiteral("Label1_0"), QStringLiteral("CURSOS REALIZADOS"));
    Label1[1] = newLabel(host, QStringLiteral("Label1_1"), QStringLiteral("TEXTOS REALIZADOS"));
    for (int i = 0; i < static_cast<int>(Estado.size()); ++i)
        Estado[i] = newLabel(host, QStringLiteral("Estado_%1").arg(i), QString());

    connect(lstCursos, &QTreeWidget::itemDoubleClicked, this, [this] { lstCursos_DblClick(); });
    // Expanding by the arrow emits no click, and a click need not expand, so both signals lead to
    // openNode.
    connect(lstCursos, &QTreeWidget::itemExpanded, this, &CourseLists::lstCursos_Expand);
    connect(lstCursos, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { lstCursos_NodeClick(node); });
    connect(lstTextos, &QTreeWidget::itemClicked, this, [this] { lstTextos_Click(); });

    // A repeating timer: it ticks every RefreshRetryMs until a refresh ends without a connection
    // failure or retryRefresh finds no client.
    refreshLater_ = new QTimer(this);
    refreshLater_->setInterval(RefreshRetryMs);
    connect(refreshLater_, &QTimer::timeout, this, &CourseLists::retryRefresh);

    currentLists = this;
    // The exercise screens refresh these lists when they close.
    ExerciseScreen::setRefrescarCursos([] {
        if (currentLists)
            currentLists->refreshAfterExercise();
    });
}

// Has three outcomes: the lists are refilled and the timer stops, a connection failure is logged
// and the timer runs on, or another database error is shown and not retried. Both the exercise
// screen's callback and retryRefresh come through here.
void CourseLists::refreshAfterExercise()
{
    // A server known to be away is not waited on: the lists are read once it is back.
    if (oCliente && !oCliente->ServerAnswers()) {
        // The comeback count and the clock are taken together, as retryRefresh compares both with
        // their later values to decide whether a new attempt is due.
        returnsAtFailure_ = oCliente->ServerComebacks();
        failedAt_.start();
        refreshLater_->start();
        return;
    }
    try {
        Refrescar_Cursos();
        refreshLater_->stop();
    } catch (const DatabaseError& e) {
        // Stopped before the errors are told apart, so that one shown to the user is not repeated
        // at each tick; the three connection failures start the timer again below.
        refreshLater_->stop();
        // Any other failure is said, as a read of the main window's says it.
        if (e.Number() != DatabaseError::ConnectionLost && e.Number() != DatabaseError::ServerUnreachable
            && e.Number() != DatabaseError::ServerNotReady) {
            ShowDatabaseError(e, QStringLiteral("Pulsoria Pro"));
            return;
        }
        LogDatabaseError(e);
        returnsAtFailure_ = oCliente ? oCliente->ServerComebacks() : 0;
        failedAt_.start();
        refreshLater_->start();
    }
}

// Runs at each tick, but most conditions only put the attempt off. If the refresh failed with a
// comeback count of 3, a count of 4 lets the next tick try at once; while it stays 3, an attempt
// waits until 60000 ms have passed, about 30 ticks.
void CourseLists::retryRefresh()
{
    if (!oCliente) {
        refreshLater_->stop();
        return;
    }
    // The timer is left running here, so the same conditions are looked at again at the next tick.
    if (!oCliente->ServerAnswers() || QApplication::activeModalWidget() || oCliente->InTransaction())
        return;
    // Back since the failure, or silent without ever going away: then only now and then.
    if (oCliente->ServerComebacks() == returnsAtFailure_ && failedAt_.elapsed() < SilentServerRetryMs)
        return;
    // A new failure records a new count and restarts the clock, which begins the wait afresh.
    refreshAfterExercise();
}

CourseLists::~CourseLists()
{
    // Newer lists may have taken over the pointer; destroying the older ones must not clear it.
    if (currentLists == this)
        currentLists = nullptr;
}

CourseLists* CourseLists::instance()
{
    return currentLists;
}

// The table and aExercicis_ are emptied together, which keeps the rule of one entry per row.
void CourseLists::clear()
{
    lstCursos->clear();
    lstTextos->clear();
    txtUltimoTexto->clear();
    aExercicis_.clear();
}

// Reads the student's position, rebuilds the course nodes, then opens the current course and
// lesson as a user would. It needs oCliente and a current student; Refrescar_Cursos checks the
// student before calling it.
void CourseLists::Omplir_Cursos_Fets()
{
    const int n = nAlumnoActual;
    Recordset student = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CURSO,LECCION,EJERCICIO FROM ALUMNOS WHERE CODIGO=?"), {n});
    // A student row that has gone leaves him without a position.
    const bool hasRow = student.RecordCount() > 0;
    const int c = hasRow ? student.Fields(QStringLiteral("CURSO")).toInt() : 0;
    const int l = hasRow ? student.Fields(QStringLiteral("LECCION")).toInt() : 0;
    const int e = hasRow ? student.Fields(QStringLiteral("EJERCICIO")).toInt() : 0;

    if (e > 0) {
        Estado[0]->setText(
            QStringLiteral(" CURSO ACTUAL: ") +
            lookupText(QStringLiteral("SELECT NOMBRE AS VALOR FROM CURSOS WHERE CURSO=?"), {c}));
        Estado[1]->setText(QStringLiteral(" LECCIÓN ACTUAL: ") +
                           lookupText(QStringLiteral("SELECT NOMBRE AS VALOR FROM LECCIONES "
                                                     "WHERE CURSO=? AND CODIGO=?"),
                                      {c, l}));
        Estado[2]->setText(QStringLiteral(" EJERCICIO ACTUAL: ") + QString::number(e));
    }

    // Asks about results in any course, not course by course, so a course may get an arrow and
    // turn out to have no lessons when opened.
    const bool hasResults =
        oCliente
            ->ObrirRecordset(QStringLiteral("SELECT DISTINCT(CURSO) FROM EJER_ALUM WHERE ALUMNO=? "
                                            "ORDER BY CURSO"),
                             {n})
            .RecordCount() > 0;

    lstCursos->clear();
    txtUltimoTexto->clear();

    QTreeWidgetItem* currentCourse = nullptr;
    Recordset courses = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CURSO AS CODIGO,NOMBRE FROM CURSOS ORDER BY CURSO"));
    for (; !courses.Eof(); courses.MoveNext()) {
        const int curso = courses.Fields(QStringLiteral("CODIGO")).toInt();
        // The share is worked out only for course numbers below 5; for the others it is 0, and a
        // share of 0 adds nothing to the name.
        const float share = curso < 5 ? Percentatge_Curs(curso) : 0.0F;
        QString text = courses.Fields(QStringLiteral("NOMBRE")).toString().toUpper();
        if (share > 0)
            text += QStringLiteral(" (") + shownNumber(share, 2) +
                    QStringLiteral("%)");
        auto* node = new QTreeWidgetItem(lstCursos, {text});
        node->setData(0, TagRole, QString::number(curso));
        node->setIcon(0, courseListIcon(courseListIconKey(curso)));
        // Every course can be opened once the student has results somewhere.
        if (hasResults)
            new QTreeWidgetItem(node, {QString()});
        if (curso == c)
            currentCourse = node;
    }

    if (currentCourse) {
        // Called directly because the signal that would load the lessons is blocked just below.
        // Left unblocked, setExpanded would run openNode a second time and, with a single lesson
        // loaded, delete and reload that node.
        lstCursos_Expand(currentCourse);
        {
            const QSignalBlocker quiet(lstCursos);
            currentCourse->setExpanded(true);
        }
        // The lessons exist only after the expansion above, so the current one can be looked for
        // only now.
        for (int i = 0; i < currentCourse->childCount(); ++i) {
            QTreeWidgetItem* lesson = currentCourse->child(i);
            if (tagNumber(tagOf(lesson)) == l) {
                fillDoneTexts(lesson);
                break;
            }
        }
    }
    lstCursos->update();
}

void CourseLists::lstCursos_Expand(QTreeWidgetItem* node)
{
    openNode(node);
}

void CourseLists::lstCursos_NodeClick(QTreeWidgetItem* node)
{
    openNode(node);
}

// Loads what a node stands for on demand. A childless node with a parent is a lesson, and its
// exercises go into the table. A node with exactly one child is taken to hold the empty
// placeholder, which is replaced by the real lessons. A course with a single real lesson also
// matches and is read again, with the same result; one with two or more is left alone.
void CourseLists::openNode(QTreeWidgetItem* node)
{
    if (node->parent() && node->childCount() == 0)
        fillDoneTexts(node);
    if (node->childCount() == 1) {
        delete node->takeChild(0);
        loadLessons(node);
    }
}

void CourseLists::loadLessons(QTreeWidgetItem* courseNode)
{
    // Takes the part before the first colon; a plain tag such as "3" has none and is used whole.
    const int curso = tagNumber(tagOf(courseNode).section(u':', 0, 0));
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT DISTINCT(LECCION) AS CODIGO FROM EJER_ALUM WHERE ALUMNO=? "
                       "AND CURSO=? ORDER BY LECCION"),
        {nAlumnoActual, curso});
    for (; !lessons.Eof(); lessons.MoveNext()) {
        const int leccion = lessons.Fields(QStringLiteral("CODIGO")).toInt();
        Recordset name = oCliente->ObrirRecordset(
            QStringLiteral("SELECT NOMBRE FROM LECCIONES WHERE CURSO=? AND CODIGO=?"),
            {curso, leccion});
        // Results of a lesson that no longer exists get no node.
        if (name.RecordCount() == 0)
            continue;
        auto* node = new QTreeWidgetItem(courseNode, {name.Fields(0).toString().trimmed()});
        node->setData(0, TagRole, QString::number(leccion));
        QIcon icon = courseListIcon(QStringLiteral("Leccion"));
        icon.addPixmap(courseListIcon(QStringLiteral("LeccionSel")).pixmap(16), QIcon::Selected);
        node->setIcon(0, icon);
    }
}

// Reads the results of one lesson into the table. The join with EJERCICIOS supplies the title, and
// it leaves out results whose exercise no longer exists, so these get neither a row nor an entry.
void CourseLists::fillDoneTexts(QTreeWidgetItem* lessonNode)
{
    // The course code comes from the parent node, so this must be called with a lesson node, never
    // with a course.
    const QString curso = tagOf(lessonNode->parent());
    const QString leccion = tagOf(lessonNode);
    Recordset rs = oCliente->ObrirRecordset(
        QStringLiteral("SELECT a.*,b.COMENTARIO AS NOM_EJER,b.TIEMPO AS TIEM_EJER "
                       "FROM EJER_ALUM a, EJERCICIOS b WHERE a.ALUMNO=? AND a.CURSO=? "
                       "AND a.LECCION=? AND a.CURSO=b.CURSO AND a.LECCION=b.LECCION "
                       "AND a.EJERCICIO=b.EJERCICIO ORDER BY b.EJERCICIO"),
        {nAlumnoActual, tagNumber(curso), tagNumber(leccion)});

    const QString heading = oIdioma->Traduccio(QStringLiteral("TEXTOS REALIZADOS DE LA LECCIÓN"),
                                               oIdioma->frmPrincipal()->TextosRealizados());
    Label1[1]->setText((heading + u' ' + lessonNode->text(0)).trimmed());

    // Both are emptied before the loop, which then adds one entry and one row per record; thus row
    // 0 matches entry 0, and so on.
    lstTextos->clear();
    aExercicis_.clear();
    QTreeWidgetItem* latest = nullptr;
    QDate latestDate;
    for (; !rs.Eof(); rs.MoveNext()) {
        DoneExercise entry;
        entry.curso = rs.Fields(QStringLiteral("CURSO")).toInt();
        entry.leccion = rs.Fields(QStringLiteral("LECCION")).toInt();
        entry.ejercicio = rs.Fields(QStringLiteral("EJERCICIO")).toInt();
        aExercicis_.append(entry);

        // Only the first ten characters are read, so a value with a time after the date works too:
        // "2024-03-05 10:20" becomes 5 March 2024 and is shown as 05/03/24. A text that is no ISO
        // date gives an invalid date and an empty cell.
        const QDate fecha =
            QDate::fromString(rs.Fields(QStringLiteral("FECHA")).toString().left(10), Qt::ISODate);
        auto* item = new QTreeWidgetItem(lstTextos);
        item->setText(
            0, Valor_Defecte(rs.Fields(QStringLiteral("NOM_EJER")).Value(), QString()).toString());
        item->setText(1, fecha.toString(QStringLiteral("dd/MM/yy")));
        item->setText(2, rs.Fields(QStringLiteral("TIEMPO")).toString());
        item->setText(3, number(rs.Fields(QStringLiteral("PPM")).Value(), 0));
        item->setText(4, number(rs.Fields(QStringLiteral("ERRORES")).Value(), 0));
        item->setText(5, number(rs.Fields(QStringLiteral("PPM_BRUTAS")).Value(), 2));
        item->setText(6, number(rs.Fields(QStringLiteral("PPM_NETAS")).Value(), 2));
        item->setText(7, number(rs.Fields(QStringLiteral("COEF")).Value(), 2));
        Icono_Exercici(item, entry.curso, rs.Fields(QStringLiteral("COEF")).Value().toFloat());

        // The latest date wins; among equal dates the first (lowest exercise) stays.
        if (!latest || fecha > latestDate) {
            latest = item;
            latestDate = fecha;
        }
    }
    if (latest) {
        // Setting the current item in code emits no itemClicked, so the model text has to be asked
        // for explicitly.
        lstTextos->setCurrentItem(latest);
        showModelText();
    }
}

// Limits_Error supplies the course's maximum; the penalty it also returns is not used here. The
// verdict sets the icon in column 0 and the text colour of the whole row.
void CourseLists::Icono_Exercici(QTreeWidgetItem* item, int curso, float coef)
{
    double maximum = 0.0;
    int penalty = 0;
    Limits_Error(curso, maximum, penalty);
    // Compared in the coefficient's own precision, so a stored value equal to the limit passes.
    const bool passed = maximum == 0.0 || coef <= static_cast<float>(maximum);
    // Example of the comparison above: with a limit of 1.1, a float coefficient of 1.1 widens to
    // about 1.10000002 and would fail against the double; as floats the two are equal and the
    // exercise passes.
    item->setIcon(0, doneTextIcon(passed ? 1 : 2));
    const QBrush colour(passed ? QColor(0, 0, 0) : QColor(255, 0, 0));
    for (int column = 0; column < lstTextos->columnCount(); ++column)
        item->setForeground(column, colour);
}

// A lesson starts in its own course, and a course without children starts at lesson 1. A course
// that has children starts nothing. One whose placeholder was removed without finding any lesson
// counts as childless here.
void CourseLists::lstCursos_DblClick()
{
    QTreeWidgetItem* node = lstCursos->currentItem();
    if (!node)
        return;
    if (node->parent() && node->childCount() == 0) {
        QString curso = tagOf(node->parent());
        QString leccion = tagOf(node);
        Iniciar_Curs(curso, leccion);
    } else if (!node->parent() && node->childCount() == 0) {
        QString curso = tagOf(node);
        QString leccion = QStringLiteral("1");
        Iniciar_Curs(curso, leccion);
    }
}

void CourseLists::lstTextos_Click()
{
    showModelText();
}

// Finds the exercise through the row number of the current item, not through the cells. It does
// nothing without a student or a current row; a deleted exercise or a null text is passed on as an
// empty text.
void CourseLists::showModelText()
{
    QTreeWidgetItem* item = lstTextos->currentItem();
    if (nAlumnoActual < 1 || !item)
        return;
    const int index = lstTextos->indexOfTopLevelItem(item);
    if (index < 0 || index >= aExercicis_.size())
        return;
    const DoneExercise& entry = aExercicis_.at(index);
    Recordset rs = oCliente->ObrirRecordset(
        QStringLiteral("SELECT TEXTO FROM EJERCICIOS WHERE CURSO=? AND LECCION=? AND EJERCICIO=?"),
        {entry.curso, entry.leccion, entry.ejercicio});
    const QString texto = rs.RecordCount() > 0
                              ? Valor_Defecte(rs.Fields(0).Value(), QString()).toString()
                              : QString();
    txtUltimoTexto->setPlainText(
        Convertir_Texte(texto, entry.curso, entry.leccion, entry.ejercicio));
}

// Acts on the release because the press has by then made the row under the pointer current, and
// repeatExercise works on the current row.
void CourseLists::lstTextos_MouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        repeatExercise();
}

void CourseLists::repeatExercise()
{
    QTreeWidgetItem* item = lstTextos->currentItem();
    if (lstTextos->topLevelItemCount() == 0 || !item)
        return;
    const int index = lstTextos->indexOfTopLevelItem(item);
    if (index < 0 || index >= aExercicis_.size())
        return;
    // A copy, not a reference as in showModelText: the message box below runs its own event loop,
    // and the entry must stay valid even if the list is refilled meanwhile.
    const DoneExercise entry = aExercicis_.at(index);
    const QString title =
        lookupText(QStringLiteral("SELECT COMENTARIO FROM EJERCICIOS WHERE CURSO=? AND LECCION=? "
                                  "AND EJERCICIO=?"),
                   {entry.curso, entry.leccion, entry.ejercicio})
            .trimmed()
            .toUpper();
    const int answer = oIdioma->MessageBox(
        QStringLiteral("¿ Desea repetir el ejercicio '") + title + QStringLiteral("' ?"),
        vbYesNo + vbInformation, lstTextos->window()->windowTitle(), 76, title);
    // Only courses 1 to 4 can be repeated from here, as the course number also serves as the
    // request's course type: course 3 asks for type 3.
    if (answer != vbYes || entry.curso < 1 || entry.curso > 4)
        return;
    ExerciseRequest request;
    request.courseType = entry.curso;
    request.alumno = nAlumnoActual;
    request.curso = entry.curso;
    request.leccion = entry.leccion;
    request.ejercicio = entry.ejercicio;
    // The access check of every road to an exercise applies here as well.
    openExerciseScreen(request);
}

// Key releases are used because the view has moved its current row on the press, so the arrow keys
// show the text of the new row. The events are not consumed, and the view still handles them
// itself.
bool CourseLists::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstTextos && event->type() == QEvent::KeyRelease)
        showModelText();
    else if (watched == lstTextos->viewport() && event->type() == QEvent::MouseButtonRelease)
        lstTextos_MouseUp(static_cast<QMouseEvent*>(event)->button());
    return QObject::eventFilter(watched, event);
}

// Does nothing without a student or without lists. Database errors pass through to the caller;
// refreshAfterExercise relies on this to choose between showing and retrying.
void Refrescar_Cursos()
{
    if (nAlumnoActual >= 1 && CourseLists::instance())
        CourseLists::instance()->Omplir_Cursos_Fets();
}
