#pragma once

#include "exercise/ExerciseScreen.h"

#include <QString>

#include <memory>

class AudioPlayer;
class QLabel;

// The dictation screen: the exercise screen with no on-screen keyboard, where every start
// plays the exercise's recording from the centre's audio folder. The centre may hide the model
// text ("No presentar texto en dictados"): the typing box then takes its place, a red notice
// stands below it and letters are judged without regard to case. A run passes only at the
// exercise's minimum gross speed.
class Dictados : public ExerciseScreen
{
    Q_OBJECT

public:
    // `audio` plays the recordings (not owned; the program's player when null).
    explicit Dictados(QWidget* parent = nullptr, MonotonicClock* clock = nullptr,
                      AudioPlayer* audio = nullptr);
    ~Dictados() override;

    AudioPlayer* Audio = nullptr;
    QLabel* lbSinDictados = nullptr;  // "SIN PRESENTACIÓN DE TEXTO"

    // The model text is shown (CONFIG verdictat off), as read at the opening.
    bool lVeureTexte() const { return m_veureTexte; }

protected:
    void opening() override;
    void runStarting() override;
    void runStopped(bool anotherExercise) override;
    void leaving() override;
    void adjustScoring(ScoringOptions& options) const override;

private:
    // The player could not play the recording: the run pauses and the student is told.
    void recordingFailed();

    std::unique_ptr<AudioPlayer> m_ownAudio;
    QString m_recording; // the recording playing for the current run, empty when none
    bool m_veureTexte = true;
};
