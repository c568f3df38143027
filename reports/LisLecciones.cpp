#include "reports/LisLecciones.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "reports/Report.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

LisLecciones::LisLecciones(QWidget* parent) : ListingScreen(parent, QStringLiteral("Listado de lecciones"))
{
    setObjectName(QStringLiteral("LisLecciones"));
    Frame1 = new QGroupBox(QStringLiteral("Selección de cursos"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("Curso:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    auto* choice = new QHBoxLayout(Frame1);
    choice->addWidget(Label1);
    choice->addWidget(cmbCursos, 1);
    Frame2 = new QGroupBox(QStringLiteral("Lecciones por curso"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    grLecciones = new QTableWidget(Frame2);
    grLecciones->setObjectName(QStringLiteral("grLecciones"));
    (new QVBoxLayout(Frame2))->addWidget(grLecciones);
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
    connect(cmbCursos, &QComboBox::currentIndexChanged, this, &LisLecciones::Llistat_Lecciones);
    connect(cmdImprimir, &QPushButton::clicked, this, &LisLecciones::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    setupGrid(grLecciones, QStringLiteral("<Lección. |<Nombre de la lección |>Ejercicios"), {1000, 6975, 1000});
    grLecciones->setRowCount(19);
    setReportLayout(QStringLiteral("rptLisLecciones"),
                    {QStringLiteral("LECCION"), QStringLiteral("NOM_LEC"), QStringLiteral("EJERCICIOS")});
    resize(680, 560);
}

void LisLecciones::Iniciar()
{
    Traduccio();
    Recordset courses = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CURSOS ORDER BY CURSO"));
    const int position = fillCodeList(cmbCursos, courses, QStringLiteral("CURSO"), QStringLiteral("NOMBRE"), m_curso);
    {
        const QSignalBlocker blocker(cmbCursos);
        cmbCursos->setCurrentIndex(cmbCursos->count() > 0 ? position : -1);
    }
    Llistat_Lecciones();
}

void LisLecciones::Activar()
{
    Iniciar();
    exec();
}

void LisLecciones::Llistat_Lecciones()
{
    const QVariant course = cmbCursos->currentData();
    Recordset lessons = oCliente->ObrirRecordset(
        QStringLiteral("SELECT CODIGO,NOMBRE FROM LECCIONES WHERE CURSO=? ORDER BY CODIGO"), {course});
    clearRows();
    qlonglong total = 0;
    int lessonCount = 0;
    while (!lessons.Eof()) {
        const QVariant code = lessons.Fields(QStringLiteral("CODIGO")).Value();
        Recordset count = oCliente->ObrirRecordset(
            QStringLiteral("SELECT COUNT(*) AS TOTAL FROM EJERCICIOS WHERE CURSO=? AND LECCION=?"), {course, code});
        const qlonglong exercises = count.Fields(QStringLiteral("TOTAL")).toLongLong();
        addRow({code.toString(), lessons.Fields(QStringLiteral("NOMBRE")).toString(), countText(exercises)});
        total += exercises;
        ++lessonCount;
        lessons.MoveNext();
    }
    setRowBold(addRow({QString(), QStringLiteral("TOTAL DE EJERCICIOS"), countText(total)}));
    finishFill(lessonCount < 19 ? 19 : 0);
    // Narrower beside the scroll bar of a long list.
    setColumnWidthTwips(1, lessonCount < 19 ? 6975 : 6700);
}

void LisLecciones::fillReport(Report& report)
{
    report.setControlCaption(QStringLiteral("Cabecera"), QStringLiteral("txtCurso"), cmbCursos->currentText());
}

ListingDocument LisLecciones::wordDocument() const
{
    ListingDocument document;
    document.title = windowTitle().toUpper();
    document.headingLines = {QStringLiteral("CURSO: ") + cmbCursos->currentText(), QString()};
    document.cTitulos = QStringLiteral("Lección,Nombre de la lección,Ejercicios");
    document.cLens = QStringLiteral("50,300,50");
    document.cMargenes = QStringLiteral("L,L,R");
    document.lUltima_Fila_Negreta = true;
    return document;
}
