#include "administration/TeacherPasswordCheck.h"

#include "administration/Passwords.h"
#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace TeacherPasswordCheck {

namespace {

// Spanish, Catalan, English: the progress dialog's label.
const char* const CheckingText[] = {"Comprobando las claves de los alumnos...",
                                    "Comprovant les claus dels alumnes...",
                                    "Checking the students' passwords..."};

} // namespace

bool AnyMatches(const QString& typed, const QStringList& hashes, int threads, std::atomic<int>* checked,
                const std::atomic<bool>* cancel)
{
    if (typed.trimmed().isEmpty() || hashes.isEmpty())
        return false;
    const int workers = std::clamp(threads > 0 ? threads : int(std::thread::hardware_concurrency()), 1,
                                   int(hashes.size()));
    std::atomic<int> next{0};
    std::atomic<bool> found{false};
    auto work = [&] {
        for (int i = next++; i < hashes.size(); i = next++) {
            if (found || (cancel && *cancel))
                return;
            if (Passwords::Verify(typed, hashes[i]))
                found = true;
            if (checked)
                ++*checked;
        }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return found && !(cancel && *cancel);
}

QStringList StudentHashes()
{
    QStringList hashes;
    Recordset students = oCliente->ObrirRecordset(QStringLiteral("SELECT CLAVE FROM ALUMNOS"));
    for (; !students.Eof(); students.MoveNext())
        hashes << students.Fields(QStringLiteral("CLAVE")).toString();
    return hashes;
}

Outcome CheckWithProgress(const QString& typed, QWidget* parent)
{
    if (typed.trimmed().isEmpty())
        return Free;
    const QStringList hashes = StudentHashes();
    if (hashes.isEmpty())
        return Free;

    const int idioma = oIdioma ? std::clamp(oIdioma->Idioma(), 0, 2) : 0;
    QProgressDialog progress(QString::fromUtf8(CheckingText[idioma]),
                             oIdioma ? oIdioma->Cancelar().remove(QLatin1Char('&')) : QStringLiteral("Cancelar"), 0,
                             int(hashes.size()), parent);
    progress.setObjectName(QStringLiteral("TeacherPasswordProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setValue(0);

    std::atomic<int> checked{0};
    std::atomic<bool> cancel{false};
    bool taken = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { taken = AnyMatches(typed, hashes, 0, &checked, &cancel); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &progress, [&] { progress.setValue(checked); });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { cancel = true; });
    tick.start(50);
    worker->start();
    loop.exec();
    worker->wait();
    progress.reset();
    if (cancel)
        return Cancelled;
    return taken ? Taken : Free;
}

} // namespace TeacherPasswordCheck
