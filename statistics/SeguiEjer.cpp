#include "statistics/SeguiEjer.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "exercise/FigureFormats.h"
#include "exercise/Formulas.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/ExerciseResults.h"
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

QString rate(double value)
{
    return formatFigure(value, 2);
}

} // namespace

SeguiEjer::SeguiEjer(QWidget* parent) : FollowUpScreen(parent, QStringLiteral("Seguimiento de ejercicios"))
{
    setObjectName(QStringLiteral("SeguiEjer"));
    const CourseLessonFrame choice = buildCourseLessonFrame();
    Frame1 = choice.Frame1;
    Label8 = choice.Label8;
    cmbCursos = choice.cmbCursos;
    Label3 = choice.Label3;
    lbAlumno = choice.lbAlumno;
    Label1 = choice.Label1;
    lstLecciones = choice.lstLecciones;
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), QStringLiteral("Seguimiento de ejercicios"), &grEjercicios,
                            QStringLiteral("grEjercicios"));

    cmdDedos = button(QStringLiteral("cmdDedos"), QStringLiteral("Errores por &dedos"));
    cmdFilas = button(QStringLiteral("cmdFilas"), QStringLiteral("Errores por &filas"));
    cmdLetras = button(QStringLiteral("cmdLetras"), QStringLiteral("Errores por &letras"));
    cmdGrafica = button(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"));
    cmdImprimir = button(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"));
    cmdSalir = button(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"));
    const QList<QPair<QPushButton*, const char*>> targets = {
        {cmdDedos, "LisErrores"}, {cmdFilas, "errFilas"}, {cmdLetras, "ErrLetras"}, {cmdGrafica, "EvolucionGraf"}};
    for (const auto& [target, screen] : targets)
        target->setEnabled(FollowUpScreens::exists(QLatin1String(screen)));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdDedos, cmdFilas, cmdLetras})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {cmdGrafica, cmdImprimir, cmdSalir})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);

    setupFollowUpGrid(grEjercicios,
                      QStringLiteral("<Ej. |<Nombre del ejercicio |<T.Estimado |<T.Real |>Errores |>C.Err |>Puls. "
                                     "|>PPM Brut. |>PPM Net.  "),
                      {500, 3900, 1150, 950, 700, 600, 925, 1100, 1100}, QFont(QStringLiteral("Arial"), 8));
    grEjercicios->setRowCount(20);
    setReportLayout(QStringLiteral("rptEjercicios"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("T_ESTIMADO"),
                     QStringLiteral("T_REAL"), QStringLiteral("ERRORES"), QStringLiteral("C_ERR"),
                     QStringLiteral("PULSACIONES"), QStringLiteral("PPM_BRUTAS"), QStringLiteral("PPM_NETAS")});

    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    connect(m_selector, &CourseLessonSelector::lessonChosen, this, &SeguiEjer::fillGrid);
    connect(cmdDedos, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("LisErrores"), {{QStringLiteral("Curso"), m_selector->curso()},
                                                  {QStringLiteral("Leccion"), m_selector->leccion()},
                                                  {QStringLiteral("Alumno"), m_alumno}});
    });
    connect(cmdFilas, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("errFilas"), {{QStringLiteral("Alumno"), m_alumno},
                                                {QStringLiteral("Curso"), m_selector->curso()},
                                                {QStringLiteral("Leccion"), m_selector->leccion()}});
    });
    connect(cmdLetras, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("ErrLetras"), {{QStringLiteral("Alumno"), nAlumnoActual},
                                                 {QStringLiteral("Curso"), m_selector->curso()},
                                                 {QStringLiteral("Leccion"), m_selector->leccion()}});
    });
    connect(cmdGrafica, &QPushButton::clicked, this, [this] {
        openScreen(QStringLiteral("EvolucionGraf"),
                   {{QStringLiteral("Curso"), m_selector->curso()},
                    {QStringLiteral("Leccion"), m_selector->leccion()},
                    {QStringLiteral("Alumno"), m_alumno}},
                   {QStringLiteral("chComparar")});
    });
    connect(cmdImprimir, &QPushButton::clicked, this, &SeguiEjer::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(860, 540);
}

void SeguiEjer::Iniciar()
{
    m_alumno = nAlumnoActual;
    m_selector->fillCourses();
    Traduccio();
    m_selector->start(0, 0);
    lbAlumno->setText(QLatin1Char(' ') + QString::number(m_alumno) + QStringLiteral(" - ") + Nom_Alumno(m_alumno));
}

void SeguiEjer::Activar()
{
    Iniciar();
    exec();
}

QString SeguiEjer::lessonText() const
{
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    return lesson ? lesson->text() : QString();
}

void SeguiEjer::fillGrid(int curso, int leccion)
{
    const ExerciseResultTable table = exerciseResults(*oCliente, m_alumno, curso, leccion);
    clearRows();
    if (table.rows.isEmpty()) {
        endFill(MinimumRows);
        return;
    }
    for (const ExerciseResultRow& row : table.rows)
        addRow({QLatin1Char(' ') + QString::number(row.ejercicio), row.nombre, row.tiempoEstimado, row.tiempo,
                formatCount(row.errores), rate(row.coef), formatCount(double(row.pulsaciones)), rate(row.brutas),
                rate(row.netas)});
    const qint64 keys = table.pulsaciones;
    const qint64 errors = table.errores;
    const qint64 seconds = table.segundos;
    const int last = addRow({QStringLiteral("***"), lessonText(), QString(), Segons_Hora(double(seconds)),
                             formatCount(double(errors)), rate(errorCoefficient(keys, errors)),
                             formatCount(double(keys)), rate(grossKpm(keys, seconds)),
                             rate(storedNetKpm(keys, errors, seconds))});
    markTotalsRow(last);
    endFill(MinimumRows);
}

void SeguiEjer::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmSeguiEjer())
        return;
    const CSeguiEjer* t = oIdioma->frmSeguiEjer();
    setWindowTitle(t->Caption());
    Frame1->setTitle(t->DatosAlumno());
    Frame2->setTitle(t->Caption());
    Label8->setText(oIdioma->Curso());
    Label3->setText(oIdioma->Alumno());
    Label1->setText(oIdioma->Lecciones());
    cmdDedos->setText(t->BotonErroresDedos());
    cmdLetras->setText(t->BotonErroresLetras());
    cmdFilas->setText(t->BotonErroresFilas());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
    writeHeadings({t->Ejercicio(), t->Nombre(), t->TEstimado(), t->TReal(), t->Errores(), t->CErr(), t->Puls(),
                   t->PPM_Brutas(), t->PPM_Netas()});
}

void SeguiEjer::openScreen(const QString& screen, const QList<QPair<QString, QVariant>>& values,
                           const QStringList& ticked)
{
    FollowUpRequest request;
    request.screen = screen;
    request.values = values;
    request.tickedBoxes = ticked;
    request.parent = this;
    FollowUpScreens::open(request);
}

void SeguiEjer::fillReport(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(m_selector->curso()) + QStringLiteral(" - ") + cmbCursos->currentText());
    report.setControlCaption(header, QStringLiteral("txtLeccion"),
                             QString::number(m_selector->leccion()) + QStringLiteral(" - ") + lessonText());
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmSeguiEjer())
        return;
    const CSeguiEjer* t = oIdioma->frmSeguiEjer();
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbLeccion"), oIdioma->Leccion().trimmed().toUpper());
    const QStringList captions = {t->Ejercicio(), t->Nombre(), t->TEstimado(), t->TReal(),    t->Errores(),
                                  t->CErr(),      t->Puls(),   t->PPM_Brutas(), t->PPM_Netas()};
    for (int i = 0; i < captions.size(); ++i)
        report.setControlCaption(QStringLiteral("Detalle"), QStringLiteral("Etiqueta%1").arg(i + 2), captions[i]);
}

ListingDocument SeguiEjer::wordDocument() const
{
    ListingDocument document;
    document.landscape = true;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral(
        "EJER.,NOMBRE DEL EJERCICIO,T.ESTIMADO,T.REAL,ERRORES,C. Err.(%),PULSACIONES,PPM BRUTAS,PPM NETAS");
    document.cLens = QStringLiteral("35,170,70,50,50,50,70,70,70");
    document.cMargenes = QStringLiteral("R,L,R,R,R,R,R,R,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}

FollowUpScreen::WordHeader SeguiEjer::wordHeader() const
{
    return {m_selector->curso(), m_selector->leccion()};
}
