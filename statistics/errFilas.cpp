#include "statistics/errFilas.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/KeyboardRowErrors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const int MinimumRows = 19;

} // namespace

errFilas::errFilas(QWidget* parent) : FollowUpScreen(parent, QStringLiteral("Errores por filas"))
{
    setObjectName(QStringLiteral("errFilas"));
    const CourseLessonFrame choice = buildCourseLessonFrame();
    Frame1 = choice.Frame1;
    Label8 = choice.Label8;
    cmbCursos = choice.cmbCursos;
    Label3 = choice.Label3;
    lbAlumno = choice.lbAlumno;
    Label1 = choice.Label1;
    lstLecciones = choice.lstLecciones;
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), QStringLiteral("Errores por filas"), &grFilas,
                            QStringLiteral("grFilas"));

    cmdImprimir = button(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"));
    cmdGrafica = button(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"));
    cmdGrafica->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafErrFilas")));
    cmdSalir = button(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdGrafica);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);

    // The counts sit on the right, as the grid's general alignment puts numbers.
    setupFollowUpGrid(grFilas, QStringLiteral("<Ejer. |<Nombre ejercicio|>Errores|>Superior|>Dominante|>Normal|>Inferior"),
                      {0, 4260, 1200, 1200, 1200, 1200, 1200}, sansSerif());
    grFilas->setRowCount(MinimumRows);
    setReportLayout(QStringLiteral("rptErroresFilas"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("ERRORES"),
                     QStringLiteral("SUPERIOR"), QStringLiteral("DOMINANTE"), QStringLiteral("NORMAL"),
                     QStringLiteral("INFERIOR")});

    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    connect(m_selector, &CourseLessonSelector::lessonChosen, this, &errFilas::fillGrid);
    connect(cmdImprimir, &QPushButton::clicked, this, &errFilas::cmdImprimir_Click);
    connect(cmdGrafica, &QPushButton::clicked, this, &errFilas::cmdGrafica_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 500);
}

void errFilas::Iniciar()
{
    Traduccio();
    m_selector->fillCourses();
    m_selector->start(Curso, Leccion);
    lbAlumno->setText(QLatin1Char(' ') + QString::number(Alumno) + QStringLiteral(" - ") + Nom_Alumno(Alumno));
}

void errFilas::Activar()
{
    Iniciar();
    exec();
}

void errFilas::fillGrid(int curso, int leccion)
{
    Curso = curso;
    Leccion = leccion;
    const KeyboardRowErrorTable table = keyboardRowErrors(*oCliente, Alumno, curso, leccion);
    clearRows();
    if (table.rows.isEmpty()) {
        endFill(MinimumRows);
        return;
    }
    for (const KeyboardRowErrorRow& row : table.rows) {
        QStringList cells{QString::number(row.ejercicio), row.nombre, formatCount(double(row.errores))};
        for (qint64 count : row.filas)
            cells << formatCount(double(count));
        addRow(cells);
    }
    QStringList totals{QStringLiteral("***"),
                       oIdioma->Traduccio(QStringLiteral("SUMA TOTAL"),
                                          oIdioma->frmErrFilas() ? oIdioma->frmErrFilas()->Final() : QString()),
                       formatCount(double(table.errores))};
    for (qint64 sum : table.filas)
        totals << formatCount(double(sum));
    markTotalsRow(addRow(totals));
    endFill(MinimumRows);
}

void errFilas::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrFilas())
        return;
    const CErrFilas* t = oIdioma->frmErrFilas();
    setWindowTitle(t->Caption());
    Frame1->setTitle(t->DatosAlumno());
    Frame2->setTitle(t->Caption());
    Label8->setText(oIdioma->Curso());
    Label3->setText(oIdioma->Alumno());
    Label1->setText(oIdioma->Lecciones());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
    writeHeadings({t->Ejercicio(), t->Nombre(), t->Errores(), t->Superior(), t->Dominante(), t->Normal(),
                   t->Inferior()});
}

void errFilas::cmdGrafica_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafErrFilas");
    request.values = {{QStringLiteral("Alumno"), nAlumnoActual},
                      {QStringLiteral("Curso"), m_selector->curso()},
                      {QStringLiteral("Leccion"), m_selector->leccion()}};
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void errFilas::fillReport(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(m_selector->curso()) + QStringLiteral(" - ") + cmbCursos->currentText());
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    report.setControlCaption(header, QStringLiteral("txtLeccion"),
                             QString::number(m_selector->leccion()) + QStringLiteral(" - ")
                                 + (lesson ? lesson->text() : QString()));
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrFilas())
        return;
    const CErrFilas* t = oIdioma->frmErrFilas();
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbLeccion"), oIdioma->Leccion().trimmed().toUpper());
    const QList<QPair<const char*, QString>> headings = {
        {"Etiqueta3", t->Ejercicio()}, {"Etiqueta4", t->Nombre()},    {"Etiqueta7", t->Errores()},
        {"Etiqueta11", t->Superior()}, {"Etiqueta5", t->Dominante()}, {"Etiqueta6", t->Normal()},
        {"Etiqueta8", t->Inferior()}};
    for (const auto& [control, caption] : headings)
        report.setControlCaption(QStringLiteral("Detalle"), QLatin1String(control), caption);
}

ListingDocument errFilas::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("EJERCICIO,NOMBRE DEL EJERCICIO,ERRORES,SUPERIOR,DOMINANTE,NORMAL,INFERIOR");
    document.cLens = QStringLiteral("70,230,67,67,67,67,67");
    document.cMargenes = QStringLiteral("L,L,R,R,R,R,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}

FollowUpScreen::WordHeader errFilas::wordHeader() const
{
    return {m_selector->curso(), m_selector->leccion()};
}
