#include "statistics/LessonFollowUpScreen.h"

#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"
#include "statistics/CourseLessonSelector.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int MinimumRows = 19;

} // namespace

LessonFollowUpScreen::LessonFollowUpScreen(QWidget* parent, const QString& caption, const QString& gridName)
    : FollowUpScreen(parent, caption)
{
    buildStudentFrame();
    Frame2 = buildGridFrame(QStringLiteral("Frame2"), caption, &m_lessonGrid, gridName);
    m_selector = new CourseLessonSelector(cmbCursos, lstLecciones, this);
    connect(m_selector, &CourseLessonSelector::lessonChosen, this,
            [this](int curso, int leccion) { fillGrid(curso, leccion); });
}

void LessonFollowUpScreen::buildStudentFrame()
{
    Frame1 = new QGroupBox(QStringLiteral("Datos Alumno"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    styleFrame(Frame1);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), Frame1);
        l->setObjectName(QLatin1String(name));
        styleLabel(l, true);
        return l;
    };
    Label3 = label("Label3", "Alumno:");
    lbAlumno = new QLabel(Frame1);
    lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    styleValueLabel(lbAlumno);
    Label8 = label("Label8", "Curso:");
    cmbCursos = new QComboBox(Frame1);
    cmbCursos->setObjectName(QStringLiteral("cmbCursos"));
    cmbCursos->setFont(listFont());
    Label1 = label("Label1", "Lecciones:");
    lstLecciones = new QListWidget(Frame1);
    lstLecciones->setObjectName(QStringLiteral("lstLecciones"));
    lstLecciones->setFont(listFont());
    lstLecciones->setMaximumHeight(90);
    auto* choice = new QGridLayout(Frame1);
    choice->addWidget(Label3, 0, 0);
    choice->addWidget(lbAlumno, 0, 1);
    choice->addWidget(Label8, 1, 0);
    choice->addWidget(cmbCursos, 1, 1);
    choice->addWidget(Label1, 0, 2, Qt::AlignTop);
    choice->addWidget(lstLecciones, 0, 3, 3, 1);
    choice->setColumnStretch(1, 1);
    choice->setColumnStretch(3, 1);
    choice->setRowStretch(2, 1);
}

void LessonFollowUpScreen::layOutScreen(QHBoxLayout* buttons)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);
    connect(cmdImprimir, &QPushButton::clicked, this, &LessonFollowUpScreen::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);
}

void LessonFollowUpScreen::Activar()
{
    Iniciar();
    exec();
}

void LessonFollowUpScreen::startChoice(int curso, int leccion, int alumno)
{
    m_selector->fillCourses();
    m_selector->start(curso, leccion);
    lbAlumno->setText(QLatin1Char(' ') + QString::number(alumno) + QStringLiteral(" - ") + Nom_Alumno(alumno));
}

void LessonFollowUpScreen::translateScreen(const QString& caption, const QString& studentFrame)
{
    setWindowTitle(caption);
    Frame1->setTitle(studentFrame);
    Frame2->setTitle(caption);
    Label8->setText(oIdioma->Curso());
    Label3->setText(oIdioma->Alumno());
    Label1->setText(oIdioma->Lecciones());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdGrafica->setText(oIdioma->Grafica());
    cmdSalir->setText(oIdioma->Salir());
}

void LessonFollowUpScreen::showLessonRows(const QList<QStringList>& rows, const QStringList& totals)
{
    clearRows();
    if (!rows.isEmpty()) {
        for (const QStringList& row : rows)
            addRow(row);
        markTotalsRow(addRow(totals));
    }
    endLessonFill();
}

void LessonFollowUpScreen::endLessonFill()
{
    endFill(MinimumRows);
}

QString LessonFollowUpScreen::lessonText() const
{
    const QListWidgetItem* lesson = lstLecciones->currentItem();
    return lesson ? lesson->text() : QString();
}

void LessonFollowUpScreen::fillHeaderCaptions(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("txtAlumno"), lbAlumno->text().trimmed());
    report.setControlCaption(header, QStringLiteral("txtCurso"),
                             QString::number(m_selector->curso()) + QStringLiteral(" - ") + cmbCursos->currentText());
    report.setControlCaption(header, QStringLiteral("txtLeccion"),
                             QString::number(m_selector->leccion()) + QStringLiteral(" - ") + lessonText());
}

void LessonFollowUpScreen::translateHeaderCaptions(Report& report)
{
    const QString header = QStringLiteral("Cabecera");
    report.setControlCaption(header, QStringLiteral("Etiqueta1"), windowTitle().toUpper());
    report.setControlCaption(header, QStringLiteral("lbAlumno"), oIdioma->Alumno().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbCurso"), oIdioma->Curso().trimmed().toUpper());
    report.setControlCaption(header, QStringLiteral("lbLeccion"), oIdioma->Leccion().trimmed().toUpper());
}

FollowUpScreen::WordHeader LessonFollowUpScreen::wordHeader() const
{
    return {m_selector->curso(), m_selector->leccion()};
}
