#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

// How every benchmark executable runs its benchmarks and ends: with a failing status when a run
// failed (state.SkipWithError), so that a figure not measured is never taken for one measured.
// A run that cannot be made here (no server, no school year named) is skipped with a word
// instead, which is no failure.
namespace BenchRun {

// What a skip's line begins with (this Google Benchmark tells a skip as an error).
inline const std::string SkipMark = "skipped: ";

// Ends `state`'s run untimed as one that cannot be made here, saying why.
inline void skip(benchmark::State& state, const std::string& why)
{
    state.SkipWithError((SkipMark + why).c_str());
}

// The display the flags ask for (--benchmark_format), counting the runs that failed.
class FailureCount final : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred && run.error_message.rfind(SkipMark, 0) != 0)
                ++failed_;
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }
    int failed() const { return failed_; }

private:
    // The library's own, which it keeps.
    benchmark::BenchmarkReporter* shown_ = benchmark::CreateDefaultDisplayReporter();
    int failed_ = 0;
};

// After benchmark::Initialize: runs the benchmarks the flags name and shuts the library down;
// gives the executable's status, 1 when a run failed (every failure said on its line), else 0.
inline int runSpecified()
{
    FailureCount shown;
    benchmark::RunSpecifiedBenchmarks(&shown);
    benchmark::Shutdown();
    if (shown.failed() > 0)
        std::fprintf(stderr, "%d benchmark run(s) failed\n", shown.failed());
    return shown.failed() > 0 ? 1 : 0;
}

} // namespace BenchRun

// The main of a benchmark that needs no application object (Google Benchmark's BENCHMARK_MAIN,
// with the status above).
#define BENCH_RUN_MAIN()                                                                           \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        benchmark::Initialize(&argc, argv);                                                        \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                    \
            return 1;                                                                              \
        return BenchRun::runSpecified();                                                           \
    }
