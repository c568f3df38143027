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
#include "widgets/ScreenHelpers.h"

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
    const QString file =
        dictationAudioFile(cRutaAudio, exerciseField(QStringLiteral("mp3")).toString());
    if (file.isEmpty())
        oIdioma->MessageBox(noRecordingText, vbExclamation, windowTitle(), messageNoRecording);
    else
        Audio->open(file);
}

void Dictados::runStopped(bool anotherExercise)
{
    // A move of the navigator leaves the recording playing until the next start or the exit.
    if (!anotherExercise)
        Audio->stop();
}

void Dictados::leaving()
{
    Audio->stop();
}

void Dictados::adjustScoring(ScoringOptions& options) const
{
    options.ignoreCase = !m_veureTexte;
}
