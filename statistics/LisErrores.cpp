#include "statistics/LisErrores.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FingerErrors.h"
#include "statistics/FollowUpScreens.h"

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

QString sumText(qint64 sum)
{
    return QLatin1Char(' ') + QString::number(sum);
}

} // namespace

LisErrores::LisErrores(QWidget* parent) : FollowUpScreen(parent, QStringLiteral("Errores por lección"))
{
    setObjectName(QStringLiteral("LisErrores"));
    const CourseLessonFrame choice = buildCourseLessonFrame();
    Frame1 = choice.Frame1;
    Label8 = choice.Label8;
    cmbCursos = choice.cmbCursos;
    Label3 = choice.Label3;
    lbAlumno = choice.lbAlumno;
    Label1 = choice.Label1;
    lstLecciones = choice.lstLecciones;
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), QStringLiteral("Errores por lección"), &grEjercicios,
                            QStringLiteral("grEjercicios"));

    cmdImprimir = button(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"));
    cmdGrafica = button(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"));
    cmdGrafica->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafErrores")));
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

    const QFont gridFont = sansSerif();
    setupFollowUpGrid(grEjercicios,
                      QStringLiteral("<Eje. |<Nombre del ejercicio |>Errores |>Meñique |>Anular |>Medio |>Índice "
                                     "|>Pulgar |>Pulgar |>Índice |>Medio |>Anular |>Meñique "),
                      {0, 3680}, gridFont);
    grEjercicios->setRowCount(MinimumRows);
    setReportLayout(QStringLiteral("rptErrores"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("ERRORES"),
                     QStringLiteral("MENIQUE_ESQ"), QStringLiteral("ANULAR_ESQ"), QStringLiteral("MEDIO_ESQ"),
                     QStringLiteral("INDICE_ESQ"), QStringLiteral("PULGAR_ESQ"), QStringLiteral("PULGAR_DRET"),
                     QStringLiteral("INDICE_DRET"), QStringLiteral("MEDIO_DRET"), QStringLiteral("ANULAR_DRET"),
                     QStringLiteral("MENIQUE_DRET")});

    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    connect(m_selector, &CourseLessonSelector::lessonChosen, this, &LisErrores::fillGrid);
    connect(cmdImprimir, &QPushButton::clicked, this, &LisErrores::cmdImprimir_Click);
    connect(cmdGrafica, &QPushButton::clicked, this, &LisErrores::cmdGrafica_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(780, 500);
}

void LisErrores::Iniciar()
{
    Traduccio();
    m_selector->fillCourses();
    m_selector->start(Curso, Leccion);
    lbAlumno->setText(QLatin1Char(' ') + QString::number(Alumno) + QStringLiteral(" - ") + Nom_Alumno(Alumno));
}

void LisErrores::Activar()
{
    Iniciar();
    exec();
}

void LisErrores::fillGrid(int curso, int leccion)
{
    Curso = curso;
    Leccion = leccion;
    const FingerErrorTable table = fingerErrors(*oCliente, Alumno, curso, leccion);
    clearRows();
    if (table.rows.isEmpty()) {
        endFill(MinimumRows);
        return;
    }
    for (const FingerErrorRow& row : table.rows) {
        QStringList cells{QString::number(row.ejercicio), row.nombre, formatCount(row.errores)};
        for (qint64 count : row.dedos)
            cells << formatCount(double(count));
        addRow(cells);
    }
    QStringList totals{QStringLiteral("***"), oIdioma->Traduccio(QStringLiteral("SUMA TOTAL"),
                                                                 oIdioma->frmErrLec() ? oIdioma->frmErrLec()->Final()
                                                                                      : QString()),
                       sumText(table.errores)};
    for (qint64 sum : table.dedos)
        totals << sumText(sum);
    markTotalsRow(addRow(totals));
    endFill(MinimumRows);
}

void LisErrores::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrLec())
        return;
    const CErrLec* t = oIdioma->frmErrLec();
    setWindowTitle(t->Caption());
    Frame1->setTitle(t->DatosAlumno());
    Frame2->setTitle(t->Caption());
    Label8->setText(oIdioma->Curso());
    Label3->setText(oIdioma->Alumno());
    Label1->setText(oIdioma->Lecciones());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
    writeHeadings({t->Ejercicio(), t->Nombre(), t->Errores(), t->Menique(), t->Anular(), t->Medio(), t->Indice(),
                   t->Pulgar(), t->Pulgar(), t->Indice(), t->Medio(), t->Anular(), t->Menique()});
}

void LisErrores::cmdGrafica_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafErrores");
    request.values = {{QStringLiteral("Alumno"), nAlumnoActual},
                      {QStringLiteral("Curso"), m_selector->curso()},
                      {QStringLiteral("Leccion"), m_selector->leccion()}};
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void LisErrores::fillReport(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(m_selector->curso()) + QStringLiteral(" - ") + cmbCursos->currentText());
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    report.setControlCaption(header, QStringLiteral("txtLeccion"),
                             QString::number(m_selector->leccion()) + QStringLiteral(" - ")
                                 + (lesson ? lesson->text() : QString()));
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmErrLec())
        return;
    const CErrLec* t = oIdioma->frmErrLec();
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbLeccion"), oIdioma->Leccion().trimmed().toUpper());
    const QList<QPair<const char*, QString>> fingers = {
        {"Men_1", t->Menique()},   {"lbAnul_1", t->Anular()}, {"lbMed_1", t->Medio()},
        {"lbInd_1", t->Indice()},  {"lbPul_1", t->Pulgar()},  {"lbPul_2", t->Pulgar()},
        {"lbInd_2", t->Indice()},  {"lbMed_2", t->Medio()},   {"lbAnu_2", t->Anular()},
        {"Etiqueta2", t->Menique()}, {"lbIzquierda", t->Mano_Izquierda()}, {"lbDerecha", t->Mano_Derecha()}};
    for (const auto& [control, caption] : fingers)
        report.setControlCaption(header, QLatin1String(control), caption);
}

ListingDocument LisErrores::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("EJER.,NOMBRE DEL EJERCICIO,ERRORES,MEÑIQUE,ANULAR,MEDIO,ÍNDICE,PULGAR,PULGAR,"
                                       "ÍNDICE,MEDIO,ANULAR,MEÑIQUE");
    document.cLens = QStringLiteral("35,140,47,47,47,47,47,47,47,47,47,47,47");
    document.cMargenes = QStringLiteral("R,L,R,R,R,R,R,R,R,R,R,R,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}

FollowUpScreen::WordHeader LisErrores::wordHeader() const
{
    return {m_selector->curso(), m_selector->leccion()};
}
