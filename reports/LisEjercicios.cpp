#include "reports/LisEjercicios.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "reports/Report.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

LisEjercicios::LisEjercicios(QWidget* parent) : ListingScreen(parent, QStringLiteral("Listado de ejercicios"))
{
    setObjectName(QStringLiteral("LisEjercicios"));
    Frame1 = new QGroupBox(QStringLiteral("Selección de curso y lección"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("Curso:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    Label2 = new QLabel(QStringLiteral("Lección:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmbLeccion = new QComboBox(Frame1);
    cmbLeccion->setObjectName(QStringLiteral("cmbLeccion"));
    auto* choice = new QGridLayout(Frame1);
    choice->addWidget(Label1, 0, 0);
    choice->addWidget(cmbCursos, 0, 1);
    choice->addWidget(Label2, 1, 0);
    choice->addWidget(cmbLeccion, 1, 1);
    choice->setColumnStretch(1, 1);
    Frame2 = new QGroupBox(QStringLiteral("Ejercicios por lección"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    grEjer = new QTableWidget(Frame2);
    grEjer->setObjectName(QStringLiteral("grEjer"));
    (new QVBoxLayout(Frame2))->addWidget(grEjer);
    cmdImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    cmdImprimir->setObjectName(QStringLiteral("cmdImprimir"));
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImprimir);
    buttons->addWidget(cmdSalir);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);
    connect(cmbCursos, &QComboBox::currentIndexChanged, this, &LisEjercicios::Omplir_Lecciones);
    connect(cmbLeccion, &QComboBox::currentIndexChanged, this, &LisEjercicios::Llistat_Ejercicios);
    connect(cmdImprimir, &QPushButton::clicked, this, &LisEjercicios::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    setupGrid(grEjer, QStringLiteral("<Ejercicio |<Nombre del ejercicio |>Tiempo"), {1000, 7375, 1000});
    grEjer->setRowCount(21);
    setReportLayout(QStringLiteral("rptLisEjer"),
                    {QStringLiteral("EJERCICIO"), QStringLiteral("NOM_EJER"), QStringLiteral("TIEMPO")});
    resize(720, 600);
}

void LisEjercicios::Iniciar()
{
    Traduccio();
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY CURSO"));
    const int position = fillCodeList(cmbCursos, courses, QStringLiteral("CURSO"), QStringLiteral("NOMBRE"), m_curso);
    {
        const QSignalBlocker blocker(cmbCursos);
        cmbCursos->setCurrentIndex(cmbCursos->count() > 0 ? position : -1);
    }
    Omplir_Lecciones();
}

void LisEjercicios::Activar()
{
    Iniciar();
    exec();
}

void LisEjercicios::Omplir_Lecciones()
{
    const QVariant course = cmbCursos->currentData();
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CODIGO,NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {course});
    // The given lesson only within the given course; any other course opens on its first lesson.
    const int wanted = course.toInt() == m_curso ? m_leccion : -1;
    const int position = fillCodeList(cmbLeccion, lessons, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"), wanted);
    {
        const QSignalBlocker blocker(cmbLeccion);
        cmbLeccion->setCurrentIndex(cmbLeccion->count() > 0 ? position : -1);
    }
    // A course without lessons empties the grid rather than keeping the last course's rows.
    Llistat_Ejercicios();
}

void LisEjercicios::Llistat_Ejercicios()
{
    clearRows();
    if (cmbLeccion->currentIndex() >= 0) {
        Recordset exercises = oCliente->ObrirRecordset(
            QStringLiteral("SELECT EJERCICIO,COMENTARIO,TIEMPO FROM EJERCICIOS WHERE CURSO=? AND LECCION=? ORDER BY EJERCICIO"),
            {cmbCursos->currentData(), cmbLeccion->currentData()});
        while (!exercises.Eof()) {
            addRow({exercises.Fields(QStringLiteral("EJERCICIO")).toString(),
                    exercises.Fields(QStringLiteral("COMENTARIO")).toString(),
                    exercises.Fields(QStringLiteral("TIEMPO")).toString()});
            exercises.MoveNext();
        }
    }
    finishFill(21);
}

void LisEjercicios::fillReport(Report& report)
{
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso"), cmbCursos->currentText());
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtLeccion"), cmbLeccion->currentText());
}

ListingDocument LisEjercicios::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    document.headingLines = {QStringLiteral("CURSO: ") + cmbCursos->currentText(),
                             QStringLiteral("LECCIÓN:") + cmbLeccion->currentText(), QString()};
    document.cTitulos = QStringLiteral("Ejercicio,Nombre del ejercicio,Tiempo");
    document.cLens = QStringLiteral("50,300,50");
    document.cMargenes = QStringLiteral("L,L,R");
    return document;
}
