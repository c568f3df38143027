/*
 * Hashes a list of passwords on several threads that draw indexes from one shared counter; each
 * result lands at its password's own index, so the output keeps the input's order.
 */
#include "maintenance/PasswordHashing.h"

#include "administration/Passwords.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

QStringList hashPasswords(const QStringList& passwords, int threads)
{
    std::vector<QString> hashes(size_t(passwords.size()));
    if (passwords.isEmpty())
        return {};
    // With 3 passwords and 8 cores this gives 3: two pool threads and the caller. An unknown core
    // count, reported as 0, becomes 1.
    const int workers = std::clamp(threads > 0 ? threads : int(std::thread::hardware_concurrency()), 1,
                                   int(passwords.size()));
    std::atomic<qsizetype> next{0};
    std::atomic<bool> failed{false};
    std::mutex problemLock;
    std::string problem;
    auto work = [&] {
        for (qsizetype i = next++; i < passwords.size() && !failed; i = next++) {
            try {
                hashes[size_t(i)] = Passwords::Hash(passwords[i]);
            } catch (const std::exception& error) {
                const std::lock_guard<std::mutex> guard(problemLock);
                problem = error.what();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    // Read after every join, so no thread can still be writing the message.
    if (failed)
        throw std::runtime_error(problem);
    return QStringList(hashes.begin(), hashes.end());
}
