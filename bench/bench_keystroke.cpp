// The keystroke path of the exercise screens: a key event into the typing box, judged by the
// engine, then the model text's highlight and the results panel's figures updated. Run on a
// short and on a long model text: the time per keystroke must not grow with the text. The
// speed screen and the learning screen are measured whole, each the program's own screen on
// the fixture program, as a student has it (the learning screen with its on-screen keyboard);
// the learning screen offscreen and, beside that figure, on an X server (the one DISPLAY names,
// else an Xvfb of its own), where each repaint also goes to the server. Beside it, the
// yardstick: a bare window that repaints the same regions a key at a time on the same server
// (x11_bare_), and the pixels a key painted (x11_painted_px_).
// Goals, for each screen: p99 under 0.5 ms at 20,000 characters, and at most 1.25 times the
// 200-character figure (side by side); the learning screen on an X server: p99 under 1 ms.
#include "bench/BenchRun.h"
#include "core/ProgramState.h"
#include "support/PaintRecorder.h"
#include "support/ProgramFixture.h"
#include "exercise/Aprendizaje.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/MonotonicClock.h"
#include "exercise/TypingBox.h"
#include "exercise/Velocidad.h"
#include "exercise/txtMecanografia.h"
#include "keyboard/Cp1252.h"
#include "OwnXServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegion>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// CPU time of this thread: on a shared machine the wall clock also counts other processes.
double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Always a minute into the run, so every keystroke recomputes and repaints the figures.
class MinuteClock final : public MonotonicClock
{
public:
    qint64 nowMs() const override { return m_now += 60'000; }

private:
    mutable qint64 m_now = 0;
};

// Lines of about 60 characters ending in CR LF, as the exercises are written.
QString modelText(int length)
{
    static const QString words[] = {"teclado", "rápido", "mecanografía", "ejercicio", "señal",
                                    "práctica", "dedos", "posición", "Ñandú", "línea"};
    QString text;
    int line = 0;
    for (int i = 0; text.size() < length; ++i) {
        const QString& w = words[(i * 7) % 10];
        text += w;
        line += w.size();
        if (line > 55) {
            text += QStringLiteral("\r\n");
            line = 0;
        } else {
            text += QLatin1Char(' ');
            ++line;
        }
    }
    text.truncate(length);
    return text;
}

// The key event that types the character due (Enter at a line end).
void typeDue(const txtMecanografia& model, QWidget* box)
{
    const int due = model.model().expected();
    if (due == 13) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(box, &press);
        return;
    }
    const QString text(cp1252Char(due));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

// Percentiles of the keystrokes one screen took, wall clock and thread CPU.
struct KeyTimes
{
    KeyTimes()
    {
        micros.reserve(1 << 16);
        cpuMicros.reserve(1 << 16);
    }

    // Types the character due into the screen (starting it again at the end of its text, and
    // repainting it for the new run, out of the timing) and keeps how long the key took, its
    // repaint included when the screen is shown.
    template <typename AnyScreen>
    void typeOne(benchmark::State* state, AnyScreen& screen, bool painted)
    {
        if (screen.atEnd()) {
            if (state)
                state->PauseTiming();
            screen.start();
            // The new run's repaint follows the click that starts it, not its first key.
            if (painted)
                QApplication::processEvents();
            if (state)
                state->ResumeTiming();
        }
        timeOne([&] {
            screen.typeNext();
            if (painted)
                QApplication::processEvents();
        });
    }

    // Keeps how long `work` took, wall clock and thread CPU.
    template <typename Work>
    void timeOne(Work&& work)
    {
        const double c0 = threadCpuMicros();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        cpuMicros.push_back(threadCpuMicros() - c0);
    }

    static double at(std::vector<double>& v, double q)
    {
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * (v.size() - 1))];
    }

    std::vector<double> micros;
    std::vector<double> cpuMicros;
};

// The course whose screen is timed: the learning course is the fixture's course 1, the speed
// course is added as course 3.
enum class Course { Learning = 1, Speed = 3 };

// The fixture program whose course's lesson 1 holds the model texts: exercise `n` the text of
// the n-th length given.
class CourseProgram : ProgramFixture
{
public:
    CourseProgram(Course course, const std::vector<int>& lengths)
    {
        openProgram();
        // No time limit: the clock runs a minute a key, and the run must go on.
        execute(QStringLiteral("UPDATE CONFIG SET tiempo='00:00:00'"));
        if (course == Course::Learning) {
            for (std::size_t i = 0; i < lengths.size(); ++i)
                execute(QStringLiteral("UPDATE EJERCICIOS SET Texto=?, tiempo='00:00:00' WHERE Curso=1 AND Leccion=1 "
                                       "AND Ejercicio=?"),
                        {modelText(lengths[i]), int(i) + 1});
            return;
        }
        execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3)"));
        execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (3, 1, 'Primera')"));
        // No least speed: a run is never judged.
        for (std::size_t i = 0; i < lengths.size(); ++i)
            execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, "
                                   "Velocidad, PPM) VALUES (3, 1, ?, 'Texto', ?, '00:00:00', 0, 0)"),
                    {int(i) + 1, modelText(lengths[i])});
    }
    ~CourseProgram() { closeProgram(); }
};

// A course's exercise screen, the program's own, opened on exercise `exercise` and started, in
// the middle of its text; shown when `painted` (else the keystroke's path without its repaint).
// BENCH_SHOW=model|box|panel shows only that one of the model text, the typing box and the
// results panel, to tell their costs apart.
struct CourseScreen
{
    CourseScreen(Course course, int exercise, bool painted = true)
    {
        if (course == Course::Learning)
            screen = std::make_unique<Aprendizaje>(nullptr, &clock);
        else
            screen = std::make_unique<Velocidad>(nullptr, &clock);
        screen->Alumno = nAlumnoActual;
        screen->Curso = static_cast<int>(course);
        screen->Leccion = 1;
        screen->Ejercicio = exercise;
        if (!screen->Preparar())
            qFatal("the exercise screen did not open");
        if (painted) {
            screen->show();
            const QByteArray only = qgetenv("BENCH_SHOW");
            if (!only.isEmpty()) {
                screen->txtMecanografia->setVisible(only == "model");
                screen->txtCopia->setVisible(only == "box");
                screen->Finestra_Resultats->setVisible(only == "panel");
            }
            QApplication::processEvents();
        }
        start();
        // Start in the middle of the text, where a long text has most before and after the caret.
        const int half = screen->txtMecanografia->model().length() / 2;
        while (screen->txtMecanografia->Seguent_Posicio() < half)
            typeNext();
        QApplication::processEvents();
    }

    // Starts the run (again: stopped, then started), before the last key would end it.
    void start()
    {
        if (running)
            screen->cmdIniciar->click();
        screen->cmdIniciar->click();
        running = true;
    }

    void typeNext() { typeDue(*screen->txtMecanografia, screen->txtCopia); }
    bool atEnd() const { return screen->txtMecanografia->Final_Text(); }

    MinuteClock clock;
    std::unique_ptr<ExerciseScreen> screen;
    bool running = false;
};

void report(benchmark::State& state, KeyTimes& times)
{
    state.counters["p50_us"] = KeyTimes::at(times.micros, 0.50);
    state.counters["p99_us"] = KeyTimes::at(times.micros, 0.99);
    state.counters["max_us"] = times.micros.back();
    state.counters["cpu_p50_us"] = KeyTimes::at(times.cpuMicros, 0.50);
    state.counters["cpu_p99_us"] = KeyTimes::at(times.cpuMicros, 0.99);
}

void reportSideBySide(benchmark::State& state, KeyTimes& shortTimes, KeyTimes& longTimes)
{
    const double shortP99 = KeyTimes::at(shortTimes.micros, 0.99);
    const double longP99 = KeyTimes::at(longTimes.micros, 0.99);
    state.counters["short_p99_us"] = shortP99;
    state.counters["long_p99_us"] = longP99;
    state.counters["long_to_short_p99"] = longP99 / shortP99;
    state.counters["long_cpu_p99_us"] = KeyTimes::at(longTimes.cpuMicros, 0.99);
}

void BM_SpeedScreen(benchmark::State& state)
{
    const bool painted = state.range(1) != 0;
    KeyTimes times;
    {
        const CourseProgram program(Course::Speed, {static_cast<int>(state.range(0))});
        CourseScreen screen(Course::Speed, 1, painted);
        for (auto _ : state)
            times.typeOne(&state, screen, painted);
    }
    report(state, times);
}

// A short and a long text typed a key each in turn, both screens shown: the machine's load
// weighs on both alike, so the long text's p99 against the short one's is a steady figure.
void BM_SpeedScreenSideBySide(benchmark::State& state)
{
    const CourseProgram program(Course::Speed, {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    CourseScreen shortScreen(Course::Speed, 1);
    CourseScreen longScreen(Course::Speed, 2);
    KeyTimes shortTimes;
    KeyTimes longTimes;
    for (auto _ : state) {
        shortTimes.typeOne(&state, shortScreen, true);
        longTimes.typeOne(&state, longScreen, true);
    }
    reportSideBySide(state, shortTimes, longTimes);
}

// The X11 run: this program started again with these arguments on an X server types the
// learning screen's keys and writes their figures on one line, then those of the yardstick.
constexpr char x11Run[] = "--learning-screen-on-x11";

// The yardstick: a bare window of the same size that fills, a key at a time, the same regions
// the screen painted, in alternating colours. Its flush carries the same pixels to the server,
// without the screen's own work.
class BareWindow : public QWidget
{
public:
    explicit BareWindow(const QSize& size)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(size);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& rect : event->region())
            painter.fillRect(rect, m_odd ? Qt::white : Qt::lightGray);
        m_odd = !m_odd;
    }

private:
    bool m_odd = false;
};

void shownAndExposed(QWidget& window)
{
    window.show();
    for (int i = 0; i < 500 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    QApplication::processEvents();
}

int typeLearningScreenOnX11(int chars, int keys)
{
    KeyTimes times;
    std::vector<QRegion> painted;
    QSize windowSize;
    {
        const CourseProgram program(Course::Learning, {chars});
        {
            CourseScreen screen(Course::Learning, 1);
            for (int i = 0; i < keys; ++i)
                times.typeOne(nullptr, screen, true);
        }
        // The same keys again, untimed, to keep what each painted.
        CourseScreen screen(Course::Learning, 1);
        windowSize = screen.screen->size();
        PaintRecorder recorder(screen.screen.get());
        for (int i = 0; i < keys; ++i) {
            if (screen.atEnd()) {
                screen.start();
                QApplication::processEvents();
            }
            recorder.take();
            screen.typeNext();
            QApplication::processEvents();
            painted.push_back(recorder.take());
        }
    }
    KeyTimes bare;
    BareWindow window(windowSize);
    shownAndExposed(window);
    for (const QRegion& region : painted) {
        bare.timeOne([&] {
            window.update(region);
            QApplication::processEvents();
        });
    }
    std::vector<double> pixels;
    for (const QRegion& region : painted) {
        double area = 0;
        for (const QRect& rect : region)
            area += static_cast<double>(rect.width()) * rect.height();
        pixels.push_back(area);
    }
    const double p50 = KeyTimes::at(times.micros, 0.50);
    const double p99 = KeyTimes::at(times.micros, 0.99);
    std::printf("%f %f %f %f %f %f %f %f\n", p50, p99, times.micros.back(), KeyTimes::at(times.cpuMicros, 0.99),
                KeyTimes::at(bare.micros, 0.50), KeyTimes::at(bare.micros, 0.99), KeyTimes::at(pixels, 0.50),
                KeyTimes::at(pixels, 0.99));
    return 0;
}

std::unique_ptr<OwnXServer>& xServer()
{
    static std::unique_ptr<OwnXServer> server;
    return server;
}

// The learning screen's keys typed on an X server, its figures beside the offscreen p99.
void reportOnX11(benchmark::State& state, int chars, int keys, double offscreenP99)
{
    if (!xServer())
        xServer() = std::make_unique<OwnXServer>();
    if (xServer()->display().isEmpty()) {
        state.SetLabel("no X server");
        return;
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), xServer()->display());
    run.setProcessEnvironment(environment);
    run.setStandardErrorFile(QProcess::nullDevice());
    run.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(x11Run), QString::number(chars), QString::number(keys)});
    if (!run.waitForFinished(600'000)) {
        run.kill();
        run.waitForFinished(5000);
    }
    const QList<QByteArray> figures = run.readAllStandardOutput().trimmed().split(' ');
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 || figures.size() != 8) {
        state.SetLabel("the X11 run failed");
        return;
    }
    state.counters["x11_p50_us"] = figures[0].toDouble();
    state.counters["x11_p99_us"] = figures[1].toDouble();
    state.counters["x11_max_us"] = figures[2].toDouble();
    state.counters["x11_cpu_p99_us"] = figures[3].toDouble();
    state.counters["x11_to_offscreen_p99"] = figures[1].toDouble() / offscreenP99;
    state.counters["x11_bare_p50_us"] = figures[4].toDouble();
    state.counters["x11_bare_p99_us"] = figures[5].toDouble();
    state.counters["x11_painted_px_p50"] = figures[6].toDouble();
    state.counters["x11_painted_px_p99"] = figures[7].toDouble();
}

void BM_LearningScreen(benchmark::State& state)
{
    KeyTimes times;
    {
        const CourseProgram program(Course::Learning, {static_cast<int>(state.range(0))});
        CourseScreen screen(Course::Learning, 1);
        for (auto _ : state)
            times.typeOne(&state, screen, true);
    }
    report(state, times);
    reportOnX11(state, static_cast<int>(state.range(0)), static_cast<int>(times.micros.size()),
                KeyTimes::at(times.micros, 0.99));
}

void BM_LearningScreenSideBySide(benchmark::State& state)
{
    const CourseProgram program(Course::Learning, {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    CourseScreen shortScreen(Course::Learning, 1);
    CourseScreen longScreen(Course::Learning, 2);
    KeyTimes shortTimes;
    KeyTimes longTimes;
    for (auto _ : state) {
        shortTimes.typeOne(&state, shortScreen, true);
        longTimes.typeOne(&state, longScreen, true);
    }
    reportSideBySide(state, shortTimes, longTimes);
}

// BENCH_ITER sets the keystrokes per run (5,000 by default).
int keystrokesPerRun()
{
    const int given = qEnvironmentVariableIntValue("BENCH_ITER");
    return given > 0 ? given : 5000;
}

} // namespace

// The speed screen. Arguments: model text length; 1 when the screen is shown and repainted
// after each key. A 200-character text fits the view; longer ones scroll it once per line, so
// 2,000 shows the cost of scrolling apart from the cost of length.
BENCHMARK(BM_SpeedScreen)
    ->ArgNames({"chars", "painted"})
    ->Args({200, 0})
    ->Args({20000, 0})
    ->Args({200, 1})
    ->Args({2000, 1})
    ->Args({20000, 1})
    ->Iterations(keystrokesPerRun())
    ->Unit(benchmark::kMicrosecond);

// Arguments: the short and the long model text's length.
BENCHMARK(BM_SpeedScreenSideBySide)
    ->ArgNames({"short", "long"})
    ->Args({200, 20000})
    ->Iterations(keystrokesPerRun())
    ->Unit(benchmark::kMicrosecond);

// The learning screen with its keyboard, shown and repainted after each key, offscreen and then
// on an X server (the x11_ counters). Arguments: model text length; then the short and the long
// text typed side by side, offscreen.
BENCHMARK(BM_LearningScreen)
    ->ArgNames({"chars"})
    ->Arg(200)
    ->Arg(20000)
    ->Iterations(keystrokesPerRun())
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearningScreenSideBySide)
    ->ArgNames({"short", "long"})
    ->Args({200, 20000})
    ->Iterations(keystrokesPerRun())
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const bool onX11 = argc == 4 && std::strcmp(argv[1], x11Run) == 0;
    if (!onX11)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (onX11)
        return typeLearningScreenOnX11(std::atoi(argv[2]), std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = BenchRun::runSpecified();
    xServer().reset();
    return status;
}
