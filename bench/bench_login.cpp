// The password part of a login (the rest is a few small queries): a student with his own
// password, the teacher, a student with the teacher's password, and one Argon2id verification
// of a new hash as the yardstick. The hashes are made as the program makes new ones; the
// "moderate" case is a hash stored with libsodium's stronger (slower) limits, which the first
// good login upgrades.
#include "bench/BenchRun.h"
#include "administration/LoginRules.h"
#include "administration/Passwords.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sodium.h>

namespace {

const QString StudentPassword = QStringLiteral("ana1");
const QString TeacherPassword = QStringLiteral("Mestre");

const QString& studentHash()
{
    static const QString hash = Passwords::Hash(StudentPassword);
    return hash;
}

const QString& teacherHash()
{
    static const QString hash = Passwords::Hash(TeacherPassword);
    return hash;
}

QString moderateHash(const QString& password)
{
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), plain.size(), crypto_pwhash_OPSLIMIT_MODERATE,
                          crypto_pwhash_MEMLIMIT_MODERATE) != 0)
        return {};
    return QString::fromLatin1(out);
}

void BM_VerifyOneHash(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Passwords::Verify(StudentPassword, studentHash()));
}
BENCHMARK(BM_VerifyOneHash)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudentLogin(benchmark::State& state)
{
    for (auto _ : state) {
        const auto check = LoginRules::CheckPassword(1, StudentPassword, studentHash(), teacherHash());
        if (!check.accepted)
            state.SkipWithError("refused");
    }
}
BENCHMARK(BM_StudentLogin)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TeacherLogin(benchmark::State& state)
{
    for (auto _ : state) {
        const auto check = LoginRules::CheckPassword(LoginRules::TeacherEntry, TeacherPassword, QString(),
                                                     teacherHash());
        if (!check.accepted)
            state.SkipWithError("refused");
    }
}
BENCHMARK(BM_TeacherLogin)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudentWithTeachersPassword(benchmark::State& state)
{
    for (auto _ : state) {
        const auto check = LoginRules::CheckPassword(1, TeacherPassword, studentHash(), teacherHash());
        if (!check.accepted || !check.teacherPassword)
            state.SkipWithError("refused");
    }
}
BENCHMARK(BM_StudentWithTeachersPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyModerateHash(benchmark::State& state)
{
    const QString hash = moderateHash(StudentPassword);
    for (auto _ : state)
        benchmark::DoNotOptimize(Passwords::Verify(StudentPassword, hash));
}
BENCHMARK(BM_VerifyModerateHash)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return BenchRun::runSpecified();
}
