#include "exercise/Dictados.h"

#include "core/ProgramState.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/AudioPlayer.h"
#include "exercise/DictationAudioFile.h"
#include "exercise/KeystrokeScorer.h"
#include "exercise/TypingBox.h"
#include "exercise/txtMecanografia.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"
#include "widgets/ScreenHelpers.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString noRecordingText = QStringLiteral(
    "La voz del dictado no sonará\r\rPor favor valide la ruta del audio \r"
    "en la configuración del centro");
constexpr int messageNoRecording = 62;

// The typing box's height when it takes the model text's place.
constexpr int hiddenTextBoxTwips = 5500;

} // namespace

Dictados::Dictados(QWidget* parent, MonotonicClock* clock, AudioPlayer* audio)
    : ExerciseScreen(dictadosSettings(), parent, clock)
{
    if (!audio) {
        m_ownAudio = makeMediaAudioPlayer(this);
        audio = m_ownAudio.get();
    }
    Audio = audio;
    Audio->onFailure = [this] { recordingFailed(); };

    // Spanish in every language.
    lbSinDictados = new QLabel(QStringLiteral("SIN PRESENTACIÓN DE TEXTO"), this);
    lbSinDictados->setObjectName(QStringLiteral("lbSinDictados"));
    QPalette palette = lbSinDictados->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lbSinDictados->setPalette(palette);
    QFont bold = lbSinDictados->font();
    bold.setBold(true);
    lbSinDictados->setFont(bold);
    lbSinDictados->setVisible(false);
    textColumn()->addWidget(lbSinDictados, 0, Qt::AlignHCenter);
}

Dictados::~Dictados() = default;

void Dictados::opening()
{
    // Read once: a change of the setting takes effect at the next opening.
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT verdictat FROM CONFIG"));
    m_veureTexte = !(config.RecordCount() > 0 && config.Fields(0).toBool());
    config.Close();
    if (m_veureTexte)
        return;
    txtMecanografia->setVisible(false);
    txtCopia->setMinimumHeight(twipsToPixels(hiddenTextBoxTwips, logicalDpiY()));
    lbSinDictados->setVisible(true);
}

void Dictados::runStarting()
{
    // The recording of the exercise now shown: after a pass the next one's.
    Audio->stop();
    m_recording.clear();
    // Said before the clock starts; the run then goes on without sound, as without a recording.
    if (!Audio->hasOutput()) {
        MsgBox(MsgText(Msg::DictationNoSoundOutput), vbExclamation, windowTitle());
        return;
    }
    const QString file =
        dictationAudioFile(cRutaAudio, exerciseField(QStringLiteral("mp3")).toString());
    if (file.isEmpty()) {
        oIdioma->MessageBox(noRecordingText, vbExclamation, windowTitle(), messageNoRecording);
    } else {
        m_recording = file;
        Audio->open(file);
    }
}

void Dictados::recordingFailed()
{
    // A late report of a recording no longer playing, or of one left playing after the
    // navigator moved, concerns no run.
    if (m_recording.isEmpty() || !runInProgress())
        return;
    const QString file = m_recording;
    m_recording.clear();
    pauseRun();
    MsgBox(MsgText(Msg::DictationRecordingFailed, QDir::toNativeSeparators(file)), vbExclamation, windowTitle());
}

void Dictados::runStopped(bool anotherExercise)
{
    // A move of the navigator leaves the recording playing until the next start or the exit.
    if (!anotherExercise) {
        Audio->stop();
        m_recording.clear();
    }
}

void Dictados::leaving()
{
    Audio->stop();
    m_recording.clear();
}

void Dictados::adjustScoring(ScoringOptions& options) const
{
    options.ignoreCase = !m_veureTexte;
}
