// The check that a new teacher password is no student's, over a school of 500 students: every
// stored password is a slow hash, so the check is spread over the machine's cores. Goal: under
// 3 s on 8 cores. The argument is the number of threads (0: every core).
#include "administration/Passwords.h"
#include "administration/TeacherPasswordCheck.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

constexpr int Students = 500;

// Verifying costs the same whatever the hash, so a few distinct hashes (made in parallel)
// stand for the whole school.
const QStringList& schoolHashes()
{
    static const QStringList hashes = [] {
        std::vector<QString> distinct(8);
        std::vector<std::thread> makers;
        for (size_t i = 0; i < distinct.size(); ++i)
            makers.emplace_back([&distinct, i] { distinct[i] = Passwords::Hash(QStringLiteral("alumne%1").arg(i)); });
        for (std::thread& t : makers)
            t.join();
        QStringList all;
        for (int i = 0; i < Students; ++i)
            all << distinct[i % distinct.size()];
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

BENCHMARK(BM_TeacherPasswordCheck)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
