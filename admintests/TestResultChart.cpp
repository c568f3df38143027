/*
 * Shows one data-entry test's gross and net speeds as two line charts over the current user's
 * stored dates. The constructor only builds and connects the widgets; Iniciar reads the results
 * through readTestResultRows and fills both charts with the same date labels. Activar goes modal
 * only when Iniciar found something to draw. The data button reaches the listing through
 * TestResultOpener, or just closes this screen when the listing is already underneath.
 */
#include "admintests/TestResultChart.h"

#include "admintests/TestResultOpener.h"
#include "admintests/TestResultRows.h"
#include "analysis/ChartPage.h"
#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Slots on the date axis, empty ones after the dates when there are fewer dates.
constexpr int minimumSlots = 10;

ChartWidget* speedChart(const QString& name, const QString& title, const QString& axisTitle, QWidget* parent)
{
    auto* chart = new ChartWidget(parent);
    chart->setObjectName(name);
    chart->setKind(ChartWidget::Kind::Line);
    chart->setTitle(title);
    chart->setValueAxisTitle(axisTitle);
    chart->setCategoryAxisTitle(QStringLiteral("Fechas"));
    return chart;
}

// The speeds of the slots with a date, the empty slots after them at 0; the axis drawn so that
// the highest speed of a date stands at three quarters of it. A highest speed of 0 or below
// leaves the axis up to 0.
void fillSpeedChart(ChartWidget* chart, const QString& seriesName, const QList<double>& speeds,
                    const QStringList& labels)
{
    // Starts below zero so that the first speed replaces it; an empty list would leave -999, which
    // the lower bound on the axis maximum turns into 0.
    double largest = -999.0;
    for (double speed : speeds)
        largest = std::max(largest, speed);
    // The copy is padded because labels may be longer than speeds: 3 dates with 10 labels become 3
    // speeds and 7 zeros.
    QList<double> points = speeds;
    while (points.size() < labels.size())
        points.append(0.0);
    chart->setSeries({{seriesName, points, QColor()}}, labels);
    // Scales by 100/75, so a highest speed of 150 gives an axis up to 200, and 150 is three
    // quarters of that.
    chart->setValueMaximum(std::max(largest * 100.0 / 75.0, 0.0));
}

} // namespace

// m_kind refers into the static table behind testResultKind, so it stays valid for the life of the
// screen.
TestResultChart::TestResultChart(TestResultMember member, QWidget* parent)
    : QDialog(parent), m_member(member), m_kind(testResultKind(member))
{
    setObjectName(QString::fromLatin1(m_kind.chartName));
    setWindowTitle(QString::fromUtf8(m_kind.chartCaption));
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("Alumno:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    lbAlumno = new QLabel(Frame1);
    lbAlumno->setObjectName(QStringLiteral("lbAlumno"));
    QFont arial(QStringLiteral("Arial"));
    Label1->setFont(arial);
    lbAlumno->setFont(arial);
    cmdDatos = namedButton(QStringLiteral("cmdDatos"), QStringLiteral("&Datos"), Frame1);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), Frame1);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), Frame1);
    auto* top = new QHBoxLayout(Frame1);
    top->addWidget(Label1);
    top->addWidget(lbAlumno, 1);
    top->addWidget(cmdDatos);
    top->addWidget(cmdImprimir);
    top->addWidget(cmdSalir);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    GrafPPMBrutas = speedChart(QStringLiteral("GrafPPMBrutas"), QString::fromUtf8(m_kind.grossTitle),
                               QStringLiteral("PPM Brutas"), Frame2);
    GrafPPMNetas = speedChart(QStringLiteral("GrafPPMNetas"), QString::fromUtf8(m_kind.netTitle),
                              QStringLiteral("PPM Netas"), Frame2);
    chComparar = new QCheckBox(QStringLiteral("Presentar datos de las gráficas"), Frame2);
    chComparar->setObjectName(QStringLiteral("chComparar"));
    auto* charts = new QVBoxLayout(Frame2);
    charts->addWidget(GrafPPMBrutas, 1);
    charts->addWidget(GrafPPMNetas, 1);
    charts->addWidget(chComparar, 0, Qt::AlignLeft);

    // The charts keep their height: a screen too small for them scrolls.
    auto* layout = new QVBoxLayout(scrollingContent(this));
    layout->addWidget(Frame1);
    layout->addWidget(Frame2, 1);

    connect(chComparar, &QCheckBox::toggled, this, &TestResultChart::chComparar_Click);
    connect(cmdDatos, &QPushButton::clicked, this, &TestResultChart::cmdDatos_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &TestResultChart::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &TestResultChart::cmdSalir_Click);
}

void TestResultChart::Activar()
{
    // Iniciar has already told the user when there are no results, so no empty chart is shown.
    if (Iniciar())
        showModal(*this);
}

bool TestResultChart::Iniciar()
{
    Centrar_Formulari(this);
    lbAlumno->setText(QLatin1Char(' ') + QString::number(nAlumnoActual) + QStringLiteral(" - ")
                      + Nom_Alumno(nAlumnoActual));
    const QList<TestResultRow> rows = readTestResultRows(*oCliente, m_kind, nAlumnoActual);
    if (rows.isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("No hay datos para este alumno"), 48, windowTitle(), 17);
        return false;
    }
    // The three lists grow together, one entry per row, so an index means the same date in each.
    QList<double> gross;
    QList<double> net;
    QStringList labels;
    for (const TestResultRow& row : rows) {
        gross.append(row.figures.gross);
        net.append(row.figures.net);
        labels.append(row.dateLabel());
    }
    // Pads with empty labels up to 10 slots; 12 dates stay 12. This must come before the
    // fillSpeedChart calls, which size their points by the label list.
    while (labels.size() < minimumSlots)
        labels.append(QString());
    fillSpeedChart(GrafPPMBrutas, QStringLiteral("Seg. PPM Brutas "), gross, labels);
    fillSpeedChart(GrafPPMNetas, QStringLiteral("Seg. PPM Netas "), net, labels);
    return true;
}

void TestResultChart::chComparar_Click()
{
    const bool shown = chComparar->isChecked();
    GrafPPMBrutas->setDataTableVisible(shown);
    GrafPPMNetas->setDataTableVisible(shown);
}

void TestResultChart::cmdDatos_Click()
{
    // The listing that opened this chart is still waiting in its own open call, so closing returns
    // to it; opening another would stack modal screens.
    if (m_openedFromListing) {
        accept();
        return;
    }
    // The final true marks the new listing as opened by its twin, so its chart button closes it
    // instead of opening a second chart. The call returns once that listing is closed, with this
    // chart still in place.
    TestResultOpener::current().open({TestResultScreen::Listing, m_member, this, true});
}

void TestResultChart::cmdImprimir_Click()
{
    printTwoCharts(*GrafPPMBrutas, *GrafPPMNetas);
}

void TestResultChart::cmdSalir_Click()
{
    accept();
}
