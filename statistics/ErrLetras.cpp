#include "statistics/ErrLetras.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "exercise/FigureFormats.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/CourseLessonSelector.h"
#include "statistics/FollowUpScreens.h"
#include "statistics/LetterErrors.h"
#include "widgets/GridHelpers.h"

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

QStringList group(const QString& letter, qint64 errors, qint64 total)
{
    return {letter, formatCount(double(errors)), formatFigure(total > 0 ? double(errors) / double(total) * 100.0 : 0, 2)};
}

} // namespace

ErrLetras::ErrLetras(QWidget* parent) : FollowUpScreen(parent, QStringLiteral("Errores por letras"))
{
    setObjectName(QStringLiteral("ErrLetras"));
    const CourseLessonFrame choice = buildCourseLessonFrame();
    Frame1 = choice.Frame1;
    Label8 = choice.Label8;
    cmbCursos = choice.cmbCursos;
    Label3 = choice.Label3;
    lbAlumno = choice.lbAlumno;
    Label1 = choice.Label1;
    lstLecciones = choice.lstLecciones;
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), QStringLiteral("Errores por letras"), &grLetras,
                            QStringLiteral("grLetras"));

    cmdImprimir = button(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"));
    cmdGrafica = button(QStringLiteral("cmdGrafica"), QStringLiteral("&Gráfica"));
    cmdGrafica->setEnabled(FollowUpScreens::exists(QStringLiteral("GrafErrLetras")));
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

    // Letters on the left, counts and shares on the right.
    setupFollowUpGrid(grLetras, QStringLiteral("<Letra |>Errores|>% |<Letras|>Errores|>% |<Letra|>Errores|> %"),
                      {1300, 900, 1100, 1100, 1100, 1100, 1100, 1100, 1100}, sansSerif());
    grLetras->setRowCount(MinimumRows);
    setReportLayout(QStringLiteral("rptLetras"),
                    {QStringLiteral("LETRA_1"), QStringLiteral("ERROR_1"), QStringLiteral("TAN_1"),
                     QStringLiteral("LETRA_2"), QStringLiteral("ERROR_2"), QStringLiteral("TAN_2"),
                     QStringLiteral("LETRA_3"), QStringLiteral("ERROR_3"), QStringLiteral("TAN_3")});

    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    connect(m_selector, &CourseLessonSelector::lessonChosen, this, &ErrLetras::fillGrid);
    connect(cmdImprimir, &QPushButton::clicked, this, &ErrLetras::cmdImprimir_Click);
    connect(cmdGrafica, &QPushButton::clicked, this, &ErrLetras::cmdGrafica_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 500);
}

void ErrLetras::Iniciar()
{
    Traduccio();
    m_selector->fillCourses();
    m_selector->start(Curso, Leccion);
    lbAlumno->setText(QLatin1Char(' ') + QString::number(Alumno) + QStringLiteral(" - ") + Nom_Alumno(Alumno));
}

void ErrLetras::Activar()
{
    Iniciar();
    exec();
}

void ErrLetras::fillGrid(int curso, int leccion)
{
    Curso = curso;
    const LetterErrorTable table = letterErrors(*oCliente, Alumno, curso, leccion);
    m_total = table.total;
    m_totalsRow = 0;
    clearRows();
    if (table.letras.isEmpty() && table.espacio == 0) {
        endFill(MinimumRows);
        return;
    }
    QStringList row;
    for (const LetterErrorCount& letter : table.letras) {
        row << group(letter.letra, letter.errores, table.total);
        if (row.size() == 9) {
            addRow(row);
            row.clear();
        }
    }
    if (table.espacio > 0) {
        const QString label = oIdioma->Traduccio(
            QStringLiteral("Espacio"), oIdioma->frmErrLetras() ? oIdioma->frmErrLetras()->Espacio() : QString());
        row << group(label, table.espacio, table.total);
    }
    if (!row.isEmpty())
        addRow(row);
    // The printout takes the letter rows only: they are the filled rows.
    finishFill(0);
    const QString final = oIdioma->Traduccio(QStringLiteral("ERRORES"),
                                             oIdioma->frmErrLetras() ? oIdioma->frmErrLetras()->Final() : QString());
    m_totalsRow = addRow({QStringLiteral("*** ") + final, formatCount(double(table.total))});
    for (int c = 0; c < 2; ++c) {
        QFont font = grLetras->item(m_totalsRow, c)->font();
        font.setBold(true);
        grLetras->item(m_totalsRow, c)->setFont(font);
    }
    grLetras->setCurrentCell(m_totalsRow, 0);
    while (grLetras->rowCount() < MinimumRows)
        addRow({});
    fitColumns();
}

void ErrLetras::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmErrLetras())
        return;
    const CErrLetras* t = oIdioma->frmErrLetras();
    setWindowTitle(t->Caption());
    Frame1->setTitle(t->DatosAlumno());
    Frame2->setTitle(t->Caption());
    Label8->setText(oIdioma->Curso());
    Label3->setText(oIdioma->Alumno());
    Label1->setText(oIdioma->Lecciones());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
    for (int c : {0, 3, 6}) {
        Escriure_Cela(grLetras, t->Letra(), c, 0);
        Escriure_Cela(grLetras, t->Errores(), c + 1, 0);
    }
}

void ErrLetras::cmdGrafica_Click()
{
    FollowUpRequest request;
    request.screen = QStringLiteral("GrafErrLetras");
    request.values = {{QStringLiteral("Alumno"), nAlumnoActual},
                      {QStringLiteral("Curso"), m_selector->curso()},
                      {QStringLiteral("Leccion"), m_selector->leccion()}};
    request.disabledButtons = {QStringLiteral("cmdDatos")};
    request.parent = this;
    FollowUpScreens::open(request);
}

void ErrLetras::fillReport(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(m_selector->curso()) + QStringLiteral(" - ") + cmbCursos->currentText());
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    report.setControlCaption(header, QStringLiteral("txtLeccion"),
                             QString::number(m_selector->leccion()) + QStringLiteral(" - ")
                                 + (lesson ? lesson->text() : QString()));
    report.setControlCaption(QStringLiteral("Resumen"), QStringLiteral("txtTotal"), formatCount(double(m_total)));
    if (!oIdioma || oIdioma->Idioma() <= 0 || !oIdioma->frmErrLetras())
        return;
    const CErrLetras* t = oIdioma->frmErrLetras();
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbLeccion"), oIdioma->Leccion().trimmed().toUpper());
    const QString page = QStringLiteral("Detalle");
    for (const char* name : {"Etiqueta18", "Etiqueta21", "Etiqueta24"})
        report.setControlCaption(page, QLatin1String(name), t->Letra());
    for (const char* name : {"Etiqueta19", "Etiqueta22", "Etiqueta25"})
        report.setControlCaption(page, QLatin1String(name), t->Errores());
    report.setControlCaption(page, QStringLiteral("Etiqueta17"), windowTitle().toUpper());
    report.setControlCaption(QStringLiteral("Resumen"), QStringLiteral("Etiqueta37"), t->Final());
}

ListingDocument ErrLetras::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    document.cTitulos = QStringLiteral("LETRA,ERROR,%,LETRA,ERROR,%,LETRA,ERROR,%");
    document.cLens = QStringLiteral("48,48,48,48,48,48,48,48,48");
    document.cMargenes = QStringLiteral("L,R,R,L,R,R,L,R,R");
    return document;
}

FollowUpScreen::WordHeader ErrLetras::wordHeader() const
{
    return {m_selector->curso(), m_selector->leccion()};
}
