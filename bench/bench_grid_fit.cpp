// Fitting a listing's columns to their texts (fitGridColumns): a grid laid out as the speed
// ranking, its heading row bold, filled with a synthetic school's rows (every name its own,
// courses and lessons repeated, dates and figures of a school year), for a class's listing and
// for a whole school's.
#include "bench/BenchRun.h"
#include "widgets/GridFit.h"

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>

#include <benchmark/benchmark.h>

namespace {

const QStringList firstNames = {"María", "Jordi", "Ana", "Pau", "Lucía", "Marc", "Núria", "Àlex", "Carmen", "Iñaki",
                                "Laia", "Joan", "Elena", "Pere", "Montserrat", "Óscar", "Irene", "Guillem"};
const QStringList surnames = {"García", "Puig", "Fernández", "Vila", "Martínez", "Soler", "López", "Ferrer",
                              "Sánchez", "Roca", "Pérez", "Serra", "Gómez", "Font", "Muñoz", "Camps", "Ibáñez"};
const QStringList courses = {"APRENDIZAJE", "ALFANUMÉRICO", "VELOCIDAD", "DICTADOS", "CURSO PROPIO"};
const QStringList headings = {"Alumno", "Curso", "Lección", "Ejercicio", "Fecha",
                              "P.P.M. brutas", "P.P.M. netas", "P.P.M.", "Errores", "Coef. (%)"};

QString figure(int units, int hundredths)
{
    return QStringLiteral("%1,%2").arg(units).arg(hundredths, 2, 10, QLatin1Char('0'));
}

// The ranking's grid, `rows` rows below its heading.
void fill(QTableWidget& grid, int rows)
{
    grid.setColumnCount(int(headings.size()));
    grid.setRowCount(rows + 1);
    QFont bold = grid.font();
    bold.setBold(true);
    for (int c = 0; c < headings.size(); ++c) {
        auto* head = new QTableWidgetItem(headings[c]);
        head->setFont(bold);
        grid.setItem(0, c, head);
    }
    for (int r = 1; r <= rows; ++r) {
        const QString name = surnames[r % surnames.size()] + QLatin1Char(' ') + surnames[(r / 7) % surnames.size()]
                             + QStringLiteral(", ") + firstNames[(r * 5) % firstNames.size()] + QLatin1Char(' ')
                             + QString::number(r);
        const QStringList cells = {name,
                                   courses[r % courses.size()],
                                   QStringLiteral("Lección %1").arg(1 + r % 12),
                                   QString::number(1 + r % 10),
                                   QStringLiteral("%1/%2/26").arg(1 + r % 28, 2, 10, QLatin1Char('0')).arg(1 + r % 12, 2, 10, QLatin1Char('0')),
                                   figure(80 + r % 300, r % 100),
                                   figure(70 + r % 280, (r * 3) % 100),
                                   QString::number(100 + r % 250),
                                   QString::number(r % 40),
                                   figure(r % 12, (r * 7) % 100)};
        for (int c = 0; c < cells.size(); ++c)
            grid.setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void BM_FitGridColumns(benchmark::State& state)
{
    QTableWidget grid;
    fill(grid, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Every fit starts from narrow columns, as a new fill's does.
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setColumnWidth(c, 10);
        fitGridColumns(&grid);
    }
    state.counters["cells"] = double(grid.rowCount()) * grid.columnCount();
}

} // namespace

// Argument: the rows below the heading (a class, a school of 500 students' results).
BENCHMARK(BM_FitGridColumns)->ArgNames({"rows"})->Arg(30)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // A benchmark needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return BenchRun::runSpecified();
}
