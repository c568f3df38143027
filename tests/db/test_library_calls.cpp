// A library's calls taken by name: each table is filled by the first caller alone, however many
// threads ask at once and whatever later callers pass.
#include "db/LibraryCalls.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct ZlibCalls
{
    const char* (*version)() = nullptr;
};

std::atomic<int> fills{0};

const ZlibCalls* zlibCalls()
{
    return LibraryCalls::load<ZlibCalls>(QStringLiteral("z"), 1, [](ZlibCalls& calls, LibraryCalls& resolve) {
        ++fills;
        // The other callers arrive while the table is being filled.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        resolve(calls.version, "zlibVersion");
    });
}

} // namespace

class TestLibraryCalls : public QObject
{
    Q_OBJECT

private slots:
    void aTableIsFilledOnceWhoeverAsks()
    {
        std::array<const ZlibCalls*, 8> answers{};
        std::vector<std::thread> callers;
        for (std::size_t i = 0; i < answers.size(); ++i)
            callers.emplace_back([&answers, i] { answers[i] = zlibCalls(); });
        for (std::thread& caller : callers)
            caller.join();
        QCOMPARE(fills.load(), 1);
        QVERIFY(answers[0] && answers[0]->version);
        QCOMPARE(answers[0]->version()[0], '1');
        for (const ZlibCalls* answer : answers)
            QCOMPARE(answer, answers[0]);

        const ZlibCalls* later = LibraryCalls::load<ZlibCalls>(QStringLiteral("no-such-library"), 9,
                                                               [](ZlibCalls&, LibraryCalls&) { ++fills; });
        QCOMPARE(later, answers[0]);
        QCOMPARE(fills.load(), 1);
    }
};

QTEST_MAIN(TestLibraryCalls)
#include "test_library_calls.moc"
