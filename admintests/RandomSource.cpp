/*
 * Hands out one shared source of random draws: the installed one while there is one, otherwise a
 * generator created on first use and kept until the program ends.
 */
#include "admintests/RandomSource.h"

#include <random>

namespace {

class ProgramRandom final : public RandomSource
{
public:
    double next() override { return m_distribution(m_engine); }

private:
    std::mt19937_64 m_engine{std::random_device{}()};
    std::uniform_real_distribution<double> m_distribution{0.0, 1.0};
};

RandomSource* installed = nullptr;

} // namespace

RandomSource::~RandomSource() = default;

RandomSource& RandomSource::current()
{
    static ProgramRandom program;
    return installed ? *installed : program;
}

void RandomSource::install(RandomSource* source)
{
    installed = source;
}
