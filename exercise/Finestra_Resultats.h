#pragma once

#include <QString>
#include <QWidget>

class CIdioma;
class Cronometro;
class MonotonicClock;
class QLabel;
class TimeLimitOwner;

// The live results panel of an exercise: exercise number, elapsed time (its own stopwatch),
// keystrokes, gross and net keystrokes per minute, penalised errors, real errors (only with a
// penalty above 1) and the error coefficient. Screens report keystrokes and errors through
// `Pulsacions` and `Fallos`; the figures follow from the formulas in Formulas.h.
class Finestra_Resultats : public QWidget
{
    Q_OBJECT

public:
    explicit Finestra_Resultats(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);

    // Copy of the stopwatch's flag, refreshed at every tick and cleared by Activar(true).
    bool TiempoSuperado = false;

    // The screen whose Final_Cronometro is called once the time limit is passed.
    void setObjecte_SuperarTemps(TimeLimitOwner* owner) { m_owner = owner; }
    // Headings in the current language; the stopwatch shows its warning through it.
    void setTraduccio(CIdioma* traduccio);

    // True: a new run (figures and counts zeroed, stopwatch from 00:00:00); False ends the
    // run: the stopwatch stops and gross, net and coefficient are computed once more over the
    // time shown (the limit, for a run ended by it), then stay.
    bool Activar() const { return m_active; }
    void setActivar(bool value);

    // Penalised error count F. Setting v stores v + p − 1 (so the current count plus one adds
    // the penalty p) and recomputes.
    qint64 Fallos() const { return m_fallos; }
    void setFallos(qint64 value);
    qint64 Pulsacions() const { return m_pulsacions; }
    void setPulsacions(qint64 value);
    // Real errors R = ⌊F ÷ p⌋, kept while p > 1.
    qint64 ErrorsReals() const { return m_reals; }

    bool Presentar_Resultats() const { return m_showFigures; }
    void setPresentar_Resultats(bool value);

    QString Temps() const;
    void setTemps(const QString& value);
    // The figure the errors label shows.
    double Errors() const;
    void setErrors(double value);
    int Exercici() const;
    void setExercici(int value);
    // Net rate as last computed; the setter only shows a value.
    double PPM_NETAS() const { return m_net; }
    void setPPM_NETAS(double value);
    double PPM_BRUTAS() const { return m_gross; }
    // Coefficient as last computed; the setter only shows a value.
    double Coeficient() const { return m_coefficient; }
    void setCoeficient(double value);
    bool Pausa() const;
    void setPausa(bool value);
    // A penalty below 1 (none set, or "000" in the settings) counts as 1: every error counts.
    double Penalizacion() const { return m_penalty; }
    void setPenalizacion(double value);
    QString Tiempo_Final() const;
    void setTiempo_Final(const QString& value);

    // Figures of a stored result (see Formulas.h).
    static double Recalcular_PPM_Brutas(const QString& cTiempo, qint64 nPulsacions);
    static double Recalcular_PPM_Netas(const QString& cTiempo, qint64 nPulsacions,
                                       qint64 nErrors);
    static double Recalcular_COEF(qint64 nPulsacions, qint64 nErrors);

    QLabel* Label10 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lbReal = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbEjercicio = nullptr;
    Cronometro* xCronometro = nullptr;
    QLabel* lbPulsaciones = nullptr;
    QLabel* lbPPMBrutas = nullptr;
    QLabel* lbPPMNetas = nullptr;
    QLabel* lbErrores = nullptr;
    QLabel* lbPenaliza = nullptr;
    QLabel* lbCoeficiente = nullptr;

private:
    void recompute();
    void showCounts();
    void showRates(qint64 seconds);
    void finalFigures();
    void onLimitReached();
    void onTick();
    void paintFigures();
    void fitHeadings();

    TimeLimitOwner* m_owner = nullptr;
    CIdioma* m_traduccio = nullptr;
    bool m_active = false;
    bool m_showFigures = false;
    bool m_callingOwner = false;
    qint64 m_pulsacions = 0;
    qint64 m_fallos = 0;
    qint64 m_reals = 0;
    double m_gross = 0.0;
    double m_net = 0.0;
    double m_coefficient = 0.0;
    double m_penalty = 1.0;
};
