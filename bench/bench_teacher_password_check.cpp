// The check that a new teacher password is no student's, over a school of 500 students, each
// with a password of their own: every stored password is a slow hash, so the check is spread
// over the machine's cores. Goal: under 3 s on 8 cores. The argument is the number of workers
// (0: every core).
#include "bench/BenchRun.h"
#include "administration/Passwords.h"
#include "administration/TeacherPasswordCheck.h"
#include "bench/BenchFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int Students = 500;

// A school's passwords: 500 distinct hashes, made once in parallel and kept in the benchmarks'
// folder (bench-teacher-hashes.txt; for the next runs where PULSORIA_BENCH_FOLDER names one).
const QStringList& schoolHashes()
{
    static const QStringList hashes = [] {
        QFile kept(QDir(benchFolder()).filePath(QStringLiteral("bench-teacher-hashes.txt")));
        if (kept.open(QIODevice::ReadOnly)) {
            const QStringList read = QString::fromUtf8(kept.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (read.size() == Students)
                return read;
            kept.close();
        }
        std::vector<QString> made(Students);
        std::atomic<int> next{0};
        std::vector<std::thread> makers;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            makers.emplace_back([&] {
                for (int i = next++; i < Students; i = next++)
                    made[size_t(i)] = Passwords::Hash(QStringLiteral("alumne%1").arg(i));
            });
        for (std::thread& t : makers)
            t.join();
        QStringList all(made.begin(), made.end());
        if (kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
            kept.write(all.join(QLatin1Char('\n')).toUtf8());
        return all;
    }();
    return hashes;
}

// The worst case: the new password is nobody's, so every hash is checked.
void BM_TeacherPasswordCheck(benchmark::State& state)
{
    const QStringList& hashes = schoolHashes();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TeacherPasswordCheck::AnyMatches(QStringLiteral("Professor-2026"), hashes, int(state.range(0))));
    state.counters["students"] = Students;
    state.counters["threads"] = state.range(0) > 0 ? double(state.range(0)) : double(std::thread::hardware_concurrency());
}

} // namespace

BENCHMARK(BM_TeacherPasswordCheck)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCH_RUN_MAIN()
