/*
 * Supplies the four settings records that turn the one exercise screen into the learning,
 * alphanumeric, speed and dictation courses. Each record also carries a function that reads the
 * screen's captions from a CIdioma, so the language is looked up when that function is called and
 * not when the record is built. The caption functions share one template for the common texts;
 * speed and dictations pass its result through a second one that adds the sound and advice texts.
 */
#include "exercise/ExerciseScreenSettings.h"

#include "localisation/CIdioma.h"

namespace {

// The members the four text objects share; the course label, the sound box and the advice
// are named differently or exist on some only.
template <typename T>
ExerciseScreenTexts commonTexts(const T* t, QString (T::*course)() const)
{
    // Every member starts as an empty string, so Sonido, NoQuiera and NoSePreocupe stay empty here
    // unless withSoundAndAdvice fills them afterwards.
    ExerciseScreenTexts x;
    // Without a text object the result is wholly empty, so a user of these texts must be ready for
    // empty captions.
    if (!t)
        return x;
    x.Caption = t->Caption();
    // The getter of the course label has a different name in each text class, so the caller passes
    // it as a member pointer.
    x.Curso = (t->*course)();
    x.Alumno = t->Alumno();
    x.Leccion = t->Leccion();
    x.Comentario = t->Comentario();
    x.UltimaTecla = t->UltimaTecla();
    x.InterlineacionAuto = t->InterlineacionAuto();
    x.Bloqueo = t->Bloqueo();
    x.SeleccionEjercicios = t->SeleccionEjercicios();
    x.PresentarResultados = t->PresentarResultados();
    x.BotonErrores = t->BotonErrores();
    x.BotonGraficos = t->BotonGraficos();
    x.BotonValoracion = t->BotonValoracion();
    x.BotonIniciar = t->BotonIniciar();
    x.BotonParar = t->BotonParar();
    x.BotonPausa = t->BotonPausa();
    x.BotonReanudar = t->BotonReanudar();
    return x;
}

// Takes the common texts by value and returns them completed. With a null text object they pass
// through unchanged, which keeps the chain in velocidadTexts and dictadosTexts valid without a
// check there.
template <typename T>
ExerciseScreenTexts withSoundAndAdvice(const T* t, ExerciseScreenTexts x)
{
    if (t) {
        x.Sonido = t->Sonido();
        x.NoQuiera = t->NoQuiera();
        x.NoSePreocupe = t->NoSePreocupe();
    }
    return x;
}

ExerciseScreenTexts aprendizajeTexts(const CIdioma& idioma)
{
    return commonTexts(idioma.frmAprendizaje(), &CAprendizaje::Aprendizaje);
}

ExerciseScreenTexts alfanumericoTexts(const CIdioma& idioma)
{
    return commonTexts(idioma.frmAlfanumerico(), &CAlfanumerico::Alfanumerico);
}

ExerciseScreenTexts velocidadTexts(const CIdioma& idioma)
{
    // The pointer is fetched once because both steps read the same object; each tests it for null
    // itself.
    const CVelocidad* t = idioma.frmVelocidad();
    return withSoundAndAdvice(t, commonTexts(t, &CVelocidad::Velocidad));
}

ExerciseScreenTexts dictadosTexts(const CIdioma& idioma)
{
    const CDictados* t = idioma.frmDictados();
    return withSoundAndAdvice(t, commonTexts(t, &CDictados::Dictados));
}

} // namespace

// The learning record stands apart from the other three: it alone sets its captions at opening,
// upper-cases the student, converts the model text and has no minimum speed.
const ExerciseScreenSettings& aprendizajeSettings()
{
    // Built on the first call and kept until the program ends. ExerciseScreen holds only a
    // reference to its settings, so the record must outlive the screen. The initialisers have to
    // follow the member order of the struct.
    static const ExerciseScreenSettings s{
        .courseType = 1,
        .objectName = "Aprendizaje",
        .caption = QStringLiteral("Curso de aprendizaje"),
        .courseLabel = QStringLiteral("APRENDIZAJE"),
        .captionsAtOpening = true,
        .upperCaseStudent = true,
        .convertModelText = true,
        .missingLesson = MissingLessonRule::RefuseWithMessage,
        .startLock = StartLockRule::CapsLockAfterJudging,
        .keyboard = OnScreenKeyboardRule::ColouredAtOpening,
        .minimumSpeed = false,
        .comment = CommentForm::Compact,
        .analysisExerciseLine = AnalysisExerciseLine::NumberThenComment,
        .speedAdvice = false,
        .singleLastKeyCaption = true,
        .soundShown = false,
        .texts = &aprendizajeTexts,
    };
    return s;
}

// The only record that tests Num Lock, which goes with its numeric keypad. Like the learning
// course it tests the lock after judging the last run and writes the comment in compact form.
const ExerciseScreenSettings& alfanumericoSettings()
{
    static const ExerciseScreenSettings s{
        .courseType = 2,
        .objectName = "Alfanumerico",
        .caption = QStringLiteral("Curso de ejercicios alfanuméricos"),
        .courseLabel = QStringLiteral("EJERCICIOS ALFANUMÉRICOS"),
        .captionsAtOpening = false,
        .upperCaseStudent = false,
        .convertModelText = false,
        .missingLesson = MissingLessonRule::RefuseWithMessage,
        .startLock = StartLockRule::NumLockAfterJudging,
        .keyboard = OnScreenKeyboardRule::KeypadColouredAtStart,
        .minimumSpeed = true,
        .comment = CommentForm::Compact,
        .analysisExerciseLine = AnalysisExerciseLine::CommentLine,
        .speedAdvice = false,
        .singleLastKeyCaption = false,
        .soundShown = false,
        .texts = &alfanumericoTexts,
    };
    return s;
}

// The only record that still shows the screen when the lesson is missing, and the only one with
// the speed advice options.
const ExerciseScreenSettings& velocidadSettings()
{
    static const ExerciseScreenSettings s{
        .courseType = 3,
        .objectName = "Velocidad",
        .caption = QStringLiteral("Curso de velocidad"),
        .courseLabel = QStringLiteral("VELOCIDAD"),
        .captionsAtOpening = false,
        .upperCaseStudent = false,
        .convertModelText = false,
        .missingLesson = MissingLessonRule::IdleScreen,
        .startLock = StartLockRule::CapsLockFirst,
        .keyboard = OnScreenKeyboardRule::None,
        .minimumSpeed = true,
        .comment = CommentForm::Spaced,
        .analysisExerciseLine = AnalysisExerciseLine::CommentLine,
        .speedAdvice = true,
        .singleLastKeyCaption = false,
        .soundShown = true,
        .texts = &velocidadTexts,
    };
    return s;
}

// Behaves as the speed record does for lock key, keyboard, minimum speed, comment form and sound,
// but refuses a missing lesson and has no speed advice.
const ExerciseScreenSettings& dictadosSettings()
{
    static const ExerciseScreenSettings s{
        .courseType = 4,
        .objectName = "Dictados",
        .caption = QStringLiteral("Curso de dictados mecanográficos"),
        .courseLabel = QStringLiteral("DICTADOS MECANOGRÁFICOS"),
        .captionsAtOpening = false,
        .upperCaseStudent = false,
        .convertModelText = false,
        .missingLesson = MissingLessonRule::RefuseWithMessage,
        .startLock = StartLockRule::CapsLockFirst,
        .keyboard = OnScreenKeyboardRule::None,
        .minimumSpeed = true,
        .comment = CommentForm::Spaced,
        .analysisExerciseLine = AnalysisExerciseLine::CommentLine,
        .speedAdvice = false,
        .singleLastKeyCaption = false,
        .soundShown = true,
        .texts = &dictadosTexts,
    };
    return s;
}
