/*
 * Lets the current student pick an exercise from a tree filled from the database, then opens it. A
 * caller names the kind of course with setCurso, then calls Activar, which queries with the values
 * setCurso left behind and runs the dialog. Top nodes are read at once, their children when a node
 * is first clicked or expanded, both through nodeRoutine. Clicks leave the choice in courseText_,
 * chosenLesson_ and chosenExercise_. OK turns these into an ExerciseRequest in choice_, which
 * Activar opens after the modal run has ended.
 */
#include "exercise/Lecciones.h"

#include "db/Cliente.h"
#include "core/CourseLauncher.h"
#include "widgets/CourseListIcons.h"
#include "widgets/NamedControls.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "localisation/CIdioma.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Database keys sit under this role, apart from the visible text: a lesson code, an exercise
// number or, for an added course, its number and type as "12:3".
constexpr int TagRole = Qt::UserRole;

// One row for each value setCurso accepts. Each Spanish text is paired with a member pointer to
// its translation, because the language object is not there yet when this table is built.
struct ChooserMode
{
    // 1 to 4 are also the CURSO values used in the queries; 100 and 200 just pick a list of added
    // courses and never reach the database.
    int curso;
    const char* titulo;
    QString (CLeccion::*tituloTrad)() const;
    const char* caption;
    QString (CLeccion::*captionTrad)() const;
    // The filter of the added courses offered; empty for a built-in course.
    const char* typeFilter;
};

// The filter is joined to "CURSO>4 AND", so an OR in it needs its brackets: without them AND binds
// tighter, and courses of type 2 numbered 4 or less would be listed too.
const std::array<ChooserMode, 6> chooserModes{{
    {1, "Lecciones de Aprendizaje", &CLeccion::LecApren, "Selección de lecciones de aprendizaje",
     &CLeccion::CaptionApren, ""},
    {2, "Lecciones Alfanuméricas", &CLeccion::LecAlfa, "Selección de lecciones alfanuméricas",
     &CLeccion::CaptionAlfa, ""},
    {3, "Lecciones de Velocidad", &CLeccion::LecVelocitat, "Selección de lecciones de velocidad",
     &CLeccion::CaptionVel, ""},
    {4, "Lecciones de Dictados", &CLeccion::LecDictats, "Selección de lecciones de dictados",
     &CLeccion::CaptionDictats, ""},
    {100, "Cursos adicionales de aprendizaje", &CLeccion::LecAdiPren,
     "Selección de lecciones adicionales", &CLeccion::CaptionAdicional, "(TIPO=1 OR TIPO=2)"},
    {200, "Cursos adicionales de velocidad", &CLeccion::LecAdiVel,
     "Selección de lecciones adicionales", &CLeccion::CaptionAdicional, "TIPO=3"},
}};

// An item without a tag, such as the placeholder child, gives an empty string.
QString tagOf(const QTreeWidgetItem* node)
{
    return node->data(0, TagRole).toString();
}

// Lessons and exercises travel as the whole number of their text, 0 when it is empty.
int numberOf(const QString& text)
{
    return static_cast<int>(leadingNumber(text));
}

// Pictures start hidden; setCurso shows the one that fits the course. The parent owns the label.
QLabel* picture(QWidget* parent, const char* name, int kind)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(coursePicture(kind));
    label->setVisible(false);
    return label;
}

} // namespace

Lecciones::Lecciones(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Lecciones"));
    setWindowTitle(QStringLiteral("Selección de lecciones de aprendizaje"));
    setModal(true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    imgCurso1 = picture(Frame1, "imgCurso1", 1);
    imgCurso2 = picture(Frame1, "imgCurso2", 2);
    imgCurso3 = picture(Frame1, "imgCurso3", 3);
    imgDictados = picture(Frame1, "imgDictados", 4);
    imgAdi = picture(Frame1, "imgAdi", 5);
    lbTitulo = new QLabel(Frame1);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont titleFont = lbTitulo->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    lbTitulo->setFont(titleFont);
    Label2 = new QLabel(
        QStringLiteral("Coloque correctamente las manos. Cada dedo debe pulsar la tecla que le "
                       "corresponda. Son los dedos los que se desplazan, no las manos. No mire al "
                       "teclado y memorice la posición de las teclas."),
        Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto* pictures = new QHBoxLayout;
    // Hidden labels take no room in a layout, so all five can share this row and the visible one
    // sits at its left edge.
    for (QLabel* img : {imgCurso1, imgCurso2, imgCurso3, imgDictados, imgAdi})
        pictures->addWidget(img);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lbTitulo);
    texts->addWidget(Label2);
    auto* top = new QHBoxLayout(Frame1);
    top->addLayout(pictures);
    top->addLayout(texts, 1);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    Label3 = new QLabel(
        QStringLiteral("Haga clic con el ratón para ver los ejercicios que hay en cada lección"),
        Frame2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Arbre = new QTreeWidget(Frame2);
    Arbre->setObjectName(QStringLiteral("Arbre"));
    Arbre->setHeaderHidden(true);
    Arbre->setColumnCount(1);
    // The tree has the focus when keys are typed, so the dialog must filter its events to see them
    // first.
    Arbre->installEventFilter(this);
    auto* middle = new QVBoxLayout(Frame2);
    middle->addWidget(Label3);
    middle->addWidget(Arbre, 1);

    // Enter in the tree opens the exercise under the cursor; no button is the default.
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"), this);
    cmdCancelar = namedButton(QStringLiteral("cmdCancelar"), QStringLiteral("&Cancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAceptar);
    buttons->addWidget(cmdCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);
    resize(560, 520);

    // This signal also fires when code expands a node, which is why Activar blocks it around its
    // own setExpanded.
    connect(Arbre, &QTreeWidget::itemExpanded, this, &Lecciones::Arbre_Expand);
    connect(Arbre, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { Arbre_NodeClick(node); });
    connect(cmdAceptar, &QPushButton::clicked, this, &Lecciones::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Lecciones::cmdCancelar_Click);

    // Comes last because the translation writes into the buttons and labels made above.
    Form_Load();
}

Lecciones::~Lecciones() = default;

void Lecciones::Form_Load()
{
    Traduccio();
}

void Lecciones::Traduccio()
{
    // Without a language object, or with language 0, the Spanish texts set by the constructor
    // stay.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const CLeccion* texts = oIdioma->frmLeccion();
    cmdAceptar->setText(oIdioma->Aceptar());
    cmdCancelar->setText(oIdioma->Cancelar());
    Label3->setText(texts->HagaClic());
    Label2->setText(texts->ColoqueCorrec());
}

// Copies the matching table row into the state Activar reads: courseText_, additional_ and
// typeFilter_. An unknown number returns before any of it is touched.
void Lecciones::setCurso(int curso)
{
    const ChooserMode* mode = nullptr;
    for (const ChooserMode& m : chooserModes)
        if (m.curso == curso)
            mode = &m;
    if (!mode)
        return;
    curso_ = curso;
    const CLeccion* texts = oIdioma ? oIdioma->frmLeccion() : nullptr;
    // Without a language object the Spanish text is used as it is; otherwise Traduccio receives
    // both the Spanish text and its translation.
    const auto translated = [&](const char* spanish, QString (CLeccion::*getter)() const) {
        const QString original = QString::fromUtf8(spanish);
        return texts ? oIdioma->Traduccio(original, (texts->*getter)()) : original;
    };
    lbTitulo->setText(translated(mode->titulo, mode->tituloTrad));
    setWindowTitle(translated(mode->caption, mode->captionTrad));
    QLabel* shown = curso == 1   ? imgCurso1
                    : curso == 2 ? imgCurso2
                    : curso == 3 ? imgCurso3
                    : curso == 4 ? imgDictados
                                 : imgAdi;
    for (QLabel* img : {imgCurso1, imgCurso2, imgCurso3, imgDictados, imgAdi})
        img->setVisible(img == shown);
    // Kept as text because opening an added course replaces it with that course's tag: "200"
    // becomes "12:3" for course 12 of type 3.
    courseText_ = QString::number(curso);
    additional_ = curso >= 100;
    typeFilter_ = QString::fromLatin1(mode->typeFilter);
}

// Works out the exercise to offer next, for built-in courses. The table holds the last one done:
// lesson 4, exercise 6 gives exercise 7, or lesson 5, exercise 1 if lesson 4 has six exercises.
void Lecciones::readStudentPosition()
{
    Recordset student = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CURSO,LECCION,EJERCICIO FROM ALUMNOS WHERE CODIGO=?"),
        {nAlumnoActual});
    // The teacher, or a student without a row, has no position: nothing is pre-selected.
    if (student.RecordCount() == 0) {
        // No built-in course is numbered 0, so the later comparisons with the shown course all
        // fail.
        studentCourse_ = 0;
        return;
    }
    studentCourse_ = student.Fields(QStringLiteral("CURSO")).toInt();
    studentLesson_ = student.Fields(QStringLiteral("LECCION")).toInt();
    studentNextExercise_ = student.Fields(QStringLiteral("EJERCICIO")).toInt() + 1;
    // Past the last exercise of his lesson (at most 12, often fewer) the student goes on with
    // the first exercise of the next lesson.
    if (studentCourse_ == numberOf(courseText_) &&
        studentNextExercise_ > lessonExerciseCount(*oCliente, studentCourse_, studentLesson_)) {
        // If no lesson has the new number, no top node matches it in Activar and nothing is
        // pre-selected.
        ++studentLesson_;
        studentNextExercise_ = 1;
    }
}

void Lecciones::addTopNode(const QString& text, const QString& tag, int image, int selectedImage)
{
    // Passing the tree as parent appends the node at the end, where Activar looks for it to
    // remember the student's lesson.
    auto* node = new QTreeWidgetItem(Arbre, {text});
    node->setData(0, TagRole, tag);
    node->setIcon(0, chooserIcon(image, selectedImage));
    // The placeholder makes every node expandable until its contents are read.
    auto* placeholder = new QTreeWidgetItem(node, {QString()});
    placeholder->setIcon(0, chooserIcon(2, 2));
}

// Needs a successful setCurso first. State from an earlier run is cleared before the tree is
// filled, so the same chooser can be run again.
void Lecciones::Activar()
{
    interaction_ = false;
    studentLesson_ = 0;
    studentNextExercise_ = 0;
    choice_.reset();
    Arbre->clear();
    QTreeWidgetItem* remembered = nullptr;
    if (additional_) {
        // The filter is one of the program's own constants.
        lessons_ = oCliente->ObrirRecordset(
            QStringLiteral("SELECT * FROM CURSOS WHERE CURSO>4 AND %1 ORDER BY CURSO")
                .arg(typeFilter_));
    } else {
        // Must come before the loop below, which compares each lesson with the student's position.
        readStudentPosition();
        lessons_ = oCliente->ObrirRecordset(
            QStringLiteral("SELECT * FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"),
            {numberOf(courseText_)});
    }
    cmdAceptar->setEnabled(lessons_.RecordCount() > 0);
    for (; !lessons_.Eof(); lessons_.MoveNext()) {
        const QString name =
            lessons_.Fields(QStringLiteral("NOMBRE")).toString().trimmed().toUpper();
        if (additional_) {
            const int tipo = lessons_.Fields(QStringLiteral("TIPO")).toInt();
            // The tag carries both number and type, so additionalChoice can split it later without
            // another query. The icon number follows the type: type 3 uses 7.
            addTopNode(name,
                       lessons_.Fields(QStringLiteral("CURSO")).toString() + u':' +
                           QString::number(tipo),
                       tipo + 4, tipo + 4);
        } else {
            const QString tag = lessons_.Fields(QStringLiteral("CODIGO")).toString();
            addTopNode(name, tag, 1, 3);
            // Both numbers must match: lesson 5 of another course must not be opened here. The
            // code is compared as text, "5" with "5".
            if (numberOf(courseText_) == studentCourse_ && tag == QString::number(studentLesson_))
                remembered = Arbre->topLevelItem(Arbre->topLevelItemCount() - 1);
        }
    }
    if (remembered) {
        // Expanding runs the node routine, which reads the lesson's exercises and selects the
        // student's next one.
        Arbre_Expand(remembered);
        // With signals on, setExpanded would emit itemExpanded and run the node routine a second
        // time.
        const QSignalBlocker quiet(Arbre);
        remembered->setExpanded(true);
    }
    chosenLesson_.clear();
    chosenExercise_.clear();
    // Accepted with an empty choice_ is possible, when an added course has a type that opens
    // nothing; both must be tested.
    if (exec() == QDialog::Accepted && choice_)
        openExerciseScreen(*choice_);
    close();
}

void Lecciones::Arbre_Expand(QTreeWidgetItem* node)
{
    nodeRoutine(node);
}

void Lecciones::Arbre_NodeClick(QTreeWidgetItem* node)
{
    nodeRoutine(node);
}

// Clicks, expansions and Enter all end here, so each of them can load a node's children or record
// a choice.
void Lecciones::nodeRoutine(QTreeWidgetItem* node)
{
    interaction_ = true;
    if (additional_)
        openAdditionalCourse(node);
    else
        openCourseLesson(node);
}

void Lecciones::openAdditionalCourse(QTreeWidgetItem* node)
{
    if (node->childCount() == 1) {
        courseText_ = tagOf(node);
        // takeChild hands the item over to the caller, so it must be deleted here. It goes before
        // the lessons are added, while it is still child 0.
        delete node->takeChild(0);
        Recordset lessons = oCliente->ObrirRecordset(
            QStringLiteral("SELECT CODIGO,NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"),
            {numberOf(courseText_.section(u':', 0, 0))});
        for (; !lessons.Eof(); lessons.MoveNext()) {
            auto* lesson =
                new QTreeWidgetItem(node, {QStringLiteral("LECCION ") +
                                           lessons.Fields(QStringLiteral("NOMBRE")).toString()});
            lesson->setData(0, TagRole, lessons.Fields(QStringLiteral("CODIGO")).toString());
            lesson->setIcon(0, chooserIcon(2, 4));
        }
    }
    // A node without children but with a parent is a lesson. The parent test leaves out a course
    // that turned out to have no lessons. The course is taken again from the parent, as another
    // one may have been expanded since.
    if (node->childCount() == 0 && node->parent()) {
        courseText_ = tagOf(node->parent());
        chosenLesson_ = tagOf(node);
    }
}

// Same scheme as for added courses, one level deeper: top nodes are lessons, children are
// exercises, and the course stays the one set by setCurso.
void Lecciones::openCourseLesson(QTreeWidgetItem* node)
{
    if (node->childCount() == 1) {
        const QString lesson = tagOf(node);
        delete node->takeChild(0);
        Recordset exercises = oCliente->ObrirRecordset(
            QStringLiteral("SELECT EJERCICIO,COMENTARIO,TIEMPO FROM EJERCICIOS WHERE CURSO=? "
                           "AND LECCION=? ORDER BY EJERCICIO"),
            {numberOf(courseText_), numberOf(lesson)});
        QTreeWidgetItem* next = nullptr;
        for (; !exercises.Eof(); exercises.MoveNext()) {
            const int number = exercises.Fields(QStringLiteral("EJERCICIO")).toInt();
            auto* exercise = new QTreeWidgetItem(
                node, {exercises.Fields(QStringLiteral("COMENTARIO")).toString().trimmed()});
            exercise->setData(0, TagRole, QString::number(number));
            exercise->setIcon(0, chooserIcon(2, 4));
            // Course, lesson and exercise must all match, so opening other lessons leaves the
            // selection alone.
            if (numberOf(courseText_) == studentCourse_ && numberOf(lesson) == studentLesson_ &&
                number == studentNextExercise_)
                next = exercise;
        }
        if (next)
            Arbre->setCurrentItem(next);
    }
    // A childless node with a parent is an exercise; a lesson without exercises has no parent and
    // records nothing.
    if (node->childCount() == 0 && node->parent()) {
        chosenLesson_ = tagOf(node->parent());
        chosenExercise_ = tagOf(node);
    }
}

void Lecciones::Arbre_KeyUp()
{
    // Moving by keys records no choice, but it makes courseChoice look at the current item instead
    // of the stored position.
    interaction_ = true;
}

bool Lecciones::Arbre_KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QTreeWidgetItem* node = Arbre->currentItem();
        if (node && node->childCount() == 0 && node->parent()) {
            // Records this exercise first, since reaching it with the arrows did not; OK then
            // finds it.
            nodeRoutine(node);
            cmdAceptar_Click();
        }
    }
    return true;
}

bool Lecciones::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Arbre && event->type() == QEvent::KeyRelease) {
        Arbre_KeyUp();
    } else if (watched == Arbre && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Typed characters never search the tree; arrows, paging, Tab and Escape work as usual.
        const bool typed = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                           (!key->text().isEmpty() && key->text().at(0).isPrint());
        if (typed)
            return Arbre_KeyPress(key->key());
    }
    return QDialog::eventFilter(watched, event);
}

// Tries three sources in order: the exercise recorded by a click or Enter, the stored position if
// the tree was not touched, and otherwise the tree's current item.
std::optional<ExerciseRequest> Lecciones::courseChoice()
{
    if (chosenLesson_.isEmpty() || chosenExercise_.isEmpty()) {
        if (!interaction_) {
            // Nothing touched in the tree: the student's stored position (the last exercise he
            // did) is the choice, when it lies in this course.
            Recordset student = oCliente->ObrirRecordset(
                QStringLiteral("SELECT CURSO,LECCION,EJERCICIO FROM ALUMNOS WHERE CODIGO=?"),
                {nAlumnoActual});
            const bool hasRow = student.RecordCount() > 0;
            chosenLesson_ =
                hasRow ? student.Fields(QStringLiteral("LECCION")).toString() : QString();
            chosenExercise_ =
                hasRow ? student.Fields(QStringLiteral("EJERCICIO")).toString() : QString();
            const QString course =
                hasRow ? student.Fields(QStringLiteral("CURSO")).toString().trimmed() : QString();
            // A position in another course would pair its lesson with the wrong course: stored
            // course "2" is refused while "3" is shown.
            if (course.isEmpty() || course != courseText_)
                return std::nullopt;
        } else {
            QTreeWidgetItem* selected = Arbre->currentItem();
            // Touched, but nothing selected (no exercise followed the student's last one):
            // nothing to open.
            if (!selected)
                return std::nullopt;
            if (selected->parent()) {
                chosenExercise_ = tagOf(selected);
                chosenLesson_ = tagOf(selected->parent());
            } else {
                chosenLesson_ = tagOf(selected);
            }
        }
    }
    ExerciseRequest request;
    // For a built-in course its number is also its type, so both fields get the same value.
    request.courseType = numberOf(courseText_);
    request.alumno = nAlumnoActual;
    request.curso = request.courseType;
    request.leccion = numberOf(chosenLesson_);
    request.ejercicio = numberOf(chosenExercise_);
    return request;
}

std::optional<ExerciseRequest> Lecciones::additionalChoice()
{
    // Until a course node is opened the text is still "100" or "200", without a colon, so there is
    // no course to open.
    if (!courseText_.contains(u':'))
        return std::nullopt;
    ExerciseRequest request;
    request.curso = numberOf(courseText_.section(u':', 0, 0));
    request.courseType = numberOf(courseText_.section(u':', 1));
    request.alumno = nAlumnoActual;
    request.leccion = numberOf(chosenLesson_);
    // The tree of added courses stops at lessons, so a lesson starts at its first exercise.
    request.ejercicio = 1;
    Recordset course = oCliente->ObrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM CURSOS WHERE CURSO=?"), {request.curso});
    if (course.RecordCount() > 0)
        request.cursoAdicional = course.Fields(0).toString();
    return request;
}

// A missing choice shows a message and returns without accept, which keeps the chooser open for
// another try.
void Lecciones::cmdAceptar_Click()
{
    if (additional_) {
        choice_ = additionalChoice();
        if (!choice_) {
            oIdioma->MessageBox(QStringLiteral("Para poder realizar un ejercicio adicional ") +
                                    QChar(13) +
                                    QStringLiteral("debe seleccionar antes un ejercicio"),
                                vbCritical, windowTitle(), 89);
            return;
        }
        // Added courses are learning, alphanumeric or speed courses; another type opens nothing.
        if (choice_->courseType < 1 || choice_->courseType > 3)
            choice_.reset();
    } else {
        choice_ = courseChoice();
        if (!choice_) {
            oIdioma->MessageBox(QStringLiteral("No se ha seleccionado el ejercicio"), vbExclamation,
                                windowTitle(), 13);
            return;
        }
    }
    // Hiding the chooser ends its modal run; Activar then opens the chosen screen.
    accept();
}

void Lecciones::cmdCancelar_Click()
{
    // Reject alone already stops Activar from opening a screen; this also drops a choice made
    // earlier.
    choice_.reset();
    reject();
}
