#pragma once

// A computer room saving at once: one process per workstation (the benchmark's own executable,
// started again in its workstation mode), each storing attempts of a student of its own through
// the program's saving function as fast as it can, on the shared file or on a PostgreSQL server.
// A save refused after the wait for the other workstations (RecordLocked) is counted; any other
// failure of a workstation (its database not opened, a save failing otherwise, a workstation not
// ending) fails the run, with the workstation's own words (bench/BenchRun.h).
//
//   int main(argc, argv): if (RoomSaves::isWorkstation(argc, argv)) return RoomSaves::workstation(argc, argv);
//   const RoomSaves::Figures figures = RoomSaves::burst(room);
//   RoomSaves::report(state, figures);
//
// Every save of a workstation stores its number in the attempt's keystrokes (PPM), so a result
// reported saved whose row is missing, or holds an earlier save of that exercise, is lost.
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/Recordset.h"
#include "exercise/ResultSaving.h"
#include "support/Classroom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace RoomSaves {

inline constexpr const char* WorkstationArgument = "--workstation";
// A workstation still saving after this long has failed.
inline constexpr int WorkstationBoundMs = 600'000;
// The keystrokes of a workstation's first save; each next save one more.
inline constexpr qint64 FirstNumber = 1000;

struct Room
{
    QString servidor;    // empty: the shared file
    QString path;        // the school's file (on a server: the file whose schema holds the data)
    QList<int> students; // one workstation each
    int savesEach = 0;
    int exercises = 0;   // each workstation goes round that many exercises; 0: a new one every save
};

inline int exerciseOf(const Room& room, int save)
{
    return room.exercises > 0 ? 1 + save % room.exercises : 1 + save;
}

inline bool isWorkstation(int argc, char** argv)
{
    return argc == 8 && qstrcmp(argv[1], WorkstationArgument) == 0;
}

// The workstation mode: --workstation servidor path student saves exercises out. Writes into
// `out` one line per save: the milliseconds it took, or "refused". Ends with 0, or with 1 and its
// reason on standard error.
inline int workstation(int argc, char** argv)
{
    if (!isWorkstation(argc, argv))
        return 2;
    Room room{QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), {QByteArray(argv[4]).toInt()},
              QByteArray(argv[5]).toInt(), QByteArray(argv[6]).toInt()};
    const int student = room.students.first();
    QFile file(QString::fromLocal8Bit(argv[7]));
    const auto failed = [student](const QString& why) {
        std::fprintf(stderr, "workstation of student %d: %s\n", student, qPrintable(why));
        return 1;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return failed(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    QTextStream lines(&file);
    Cliente::setServidor(room.servidor);
    Cliente cliente;
    try {
        cliente.ObrirBD(room.path);
        for (int i = 0; i < room.savesEach; ++i) {
            ExerciseResult attempt = Classroom::typedAttempt(student, exerciseOf(room, i));
            attempt.PPM = FirstNumber + i;
            QElapsedTimer clock;
            clock.start();
            try {
                saveExerciseResult(cliente, attempt, student);
                lines << double(clock.nsecsElapsed()) / 1e6 << '\n';
            } catch (const DatabaseError& e) {
                if (e.Number() != DatabaseError::RecordLocked)
                    throw;
                lines << "refused\n";
            }
        }
        cliente.TancarBD();
    } catch (const DatabaseError& e) {
        return failed(QStringLiteral("error %1: %2").arg(e.Number()).arg(e.Description()));
    } catch (const std::exception& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}

struct Figures
{
    double seconds = 0;
    std::vector<double> times; // of every save done, in milliseconds
    int refused = 0;
    int lost = 0;
    QString failure; // empty when every workstation did its saves
};

// The room's results on its database: for each student and exercise, the number of the save
// stored.
inline QHash<QPair<int, int>, qint64> storedNumbers(const Room& room)
{
    QHash<QPair<int, int>, qint64> stored;
    Cliente::setServidor(room.servidor);
    {
        Cliente check;
        check.ObrirBD(room.path);
        Recordset rows = check.ObrirRecordset(
            QStringLiteral("SELECT Alumno, Ejercicio, PPM FROM EJER_ALUM WHERE Curso=3 AND Leccion=1 AND Alumno BETWEEN ? AND ?"),
            {*std::min_element(room.students.cbegin(), room.students.cend()),
             *std::max_element(room.students.cbegin(), room.students.cend())});
        for (; !rows.Eof(); rows.MoveNext())
            stored.insert({rows.Fields(0).toInt(), rows.Fields(1).toInt()}, rows.Fields(2).toLongLong());
        check.TancarBD();
    }
    Cliente::setServidor(QString());
    return stored;
}

// The room's workstations saving at once, `meanwhile` run in this process once they have all
// started; the figures of the burst.
inline Figures burst(const Room& room, const std::function<void()>& meanwhile = {})
{
    Figures figures;
    std::vector<std::unique_ptr<QProcess>> running;
    QStringList outputs;
    QElapsedTimer wall;
    wall.start();
    for (const int student : room.students) {
        outputs << room.path + QStringLiteral(".workstation-%1.txt").arg(student);
        QFile::remove(outputs.last());
        auto& process = running.emplace_back(std::make_unique<QProcess>());
        process->start(QCoreApplication::applicationFilePath(),
                       {QLatin1String(WorkstationArgument), room.servidor, room.path, QString::number(student),
                        QString::number(room.savesEach), QString::number(room.exercises), outputs.last()});
    }
    if (meanwhile) {
        for (const auto& process : running)
            process->waitForStarted(WorkstationBoundMs);
        meanwhile();
    }
    QStringList failures;
    for (std::size_t k = 0; k < running.size(); ++k) {
        QProcess& process = *running[k];
        const bool ended = process.waitForFinished(int(std::max<qint64>(WorkstationBoundMs - wall.elapsed(), 1)));
        if (!ended) {
            process.kill();
            process.waitForFinished(10'000);
            failures << QStringLiteral("workstation of student %1: still saving after %2 s")
                            .arg(room.students[qsizetype(k)])
                            .arg(WorkstationBoundMs / 1000);
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            failures << (said.isEmpty() ? QStringLiteral("workstation of student %1: ended with %2 (%3)")
                                              .arg(room.students[qsizetype(k)])
                                              .arg(process.exitCode())
                                              .arg(process.errorString())
                                        : said);
        }
    }
    figures.seconds = double(wall.nsecsElapsed()) / 1e9;
    if (!failures.isEmpty()) {
        figures.failure = failures.join(QStringLiteral("; "));
        return figures;
    }

    // The number of the last save of each student's exercise reported done.
    QHash<QPair<int, int>, qint64> done;
    for (qsizetype k = 0; k < room.students.size(); ++k) {
        QFile file(outputs[k]);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            figures.failure = QStringLiteral("%1 cannot be read: %2").arg(file.fileName(), file.errorString());
            return figures;
        }
        const QList<QByteArray> lines = file.readAll().split('\n');
        int save = 0;
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            if (line == "refused") {
                ++figures.refused;
            } else {
                figures.times.push_back(line.toDouble());
                done.insert({room.students[k], exerciseOf(room, save)}, FirstNumber + save);
            }
            ++save;
        }
        if (save != room.savesEach) {
            figures.failure = QStringLiteral("workstation of student %1: %2 saves told of %3")
                                  .arg(room.students[k])
                                  .arg(save)
                                  .arg(room.savesEach);
            return figures;
        }
    }
    QHash<QPair<int, int>, qint64> stored;
    try {
        stored = storedNumbers(room);
    } catch (const DatabaseError& e) {
        figures.failure = QStringLiteral("the room's results cannot be read: error %1: %2").arg(e.Number()).arg(e.Description());
        return figures;
    }
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        if (stored.value(it.key(), -1) < it.value())
            ++figures.lost;
    return figures;
}

// The figures as the run's counters: saves per second, the median, 99th percentile and slowest
// save (ms), saves refused and results lost; a failed burst fails the run with its reason.
inline void report(benchmark::State& state, Figures figures)
{
    if (!figures.failure.isEmpty()) {
        state.SkipWithError(figures.failure.toLocal8Bit().constData());
        return;
    }
    std::sort(figures.times.begin(), figures.times.end());
    const auto at = [&](double share) {
        return figures.times.empty() ? 0.0 : figures.times[std::size_t(share * double(figures.times.size() - 1))];
    };
    state.counters["saves_per_s"] = double(figures.times.size()) / figures.seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = at(1.0);
    state.counters["refused"] = figures.refused;
    state.counters["lost"] = figures.lost;
}

} // namespace RoomSaves
