#include "administration/CentreSettings.h"

#include "administration/LimitForm.h"
#include "administration/Passwords.h"
#include "core/FolderRules.h"
#include "core/TimeHelpers.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"

#include <QRegularExpression>

#include <algorithm>

namespace CentreSettings {

const std::array<Option, 14> Options = {{
    {"BLOQUEO", "Bloqueo de errores", &CConfig::Bloqueo, true, false},
    {"EJERCICIOS", "Selección de ejercicios", &CConfig::Ejercicios, false, false},
    {"ULT_TECLA", "Presentar última tecla pulsada", &CConfig::UltTecla, true, false},
    {"Resultados", "Presentar resultados", &CConfig::Resultados, true, false},
    {"INTERLINEA", "Interlineación automática", &CConfig::InterLinea, true, false},
    {"Mensajeria", "Mensajería entre alumnos-alumnos", &CConfig::Mensajeria, false, false},
    {"Mensa_AlPro", "Mensajería entre profesor-alumno", nullptr, true, false},
    {"disket", "Guardar ejercicios en disket", &CConfig::Disket, false, false},
    {"verdictat", "No presentar texto en dictados", nullptr, false, false},
    {"acc_automat", "Control automático de accesos a cursos", nullptr, false, false},
    {"so_Error", "Sonido de aviso de error en los ejercicios", nullptr, true, false},
    {"ejer_ppm", "Control de ejercicios por pulsaciones", nullptr, false, false},
    {"PC_RET", "Interlineación automática en pruebas de control", nullptr, false, true},
    {"PC_BORRAR", "Utilizar la tecla de borrado en pruebas de control", nullptr, false, true},
}};

const std::array<int, 14> TranslatedOrder = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 6, 11, 12, 13};

const std::array<const char*, 5> TimeColumns = {"tiempo", "tie_bd", "tie_alb", "tie_prue",
                                                "tie_pc"};
const std::array<const char*, 5> ColourColumns = {"col_men", "col_anu", "col_med", "col_ind",
                                                  "col_pul"};
const std::array<const char*, 6> CentreColumns = {"Nombre",   "Direccion", "Poblacion",
                                                  "Provincia", "Telefono",  "Email"};
const std::array<const char*, 3> SystemNames = {"Windows 2000", "Windows XP", "Windows 95/98/NT"};

namespace {

// The colour a Null colour column shows: the ring finger pale yellow, the others pale pink.
constexpr std::array<int, 5> nullColours = {PalePink, PaleYellow, PalePink, PalePink, PalePink};

const QString defaultTime = QStringLiteral("00:05:00");

QString timeText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("00:00:00");
    const QString text = value.toString();
    // Stored as "hh:mm:ss" text; anything else is shown through its seconds.
    static const QRegularExpression form(QStringLiteral("^\\d{2,}:\\d{2}:\\d{2}$"));
    return form.match(text).hasMatch() ? text : Segons_Hora(Hora_Segons(text));
}

} // namespace

int ColourValue(const QColor& colour)
{
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

QColor ColourOf(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QString FirstRunAudioFolder(const QString& backupFolder)
{
    return FolderRules::ProgramFolder(backupFolder) + QStringLiteral("/AUDIO/");
}

QList<OptionEntry> OptionList(const std::array<bool, 14>& ticked, bool translated,
                              const CConfig* texts)
{
    QList<OptionEntry> list;
    for (size_t n = 0; n < Options.size(); ++n) {
        const size_t i = translated ? static_cast<size_t>(TranslatedOrder[n]) : n;
        const Option& option = Options[i];
        QString caption = QString::fromUtf8(option.spanish);
        if (translated && texts && option.translated)
            caption = (texts->*option.translated)();
        list.append({caption.trimmed(), ticked[i], QLatin1String(option.key)});
    }
    return list;
}

CentreFields FirstRun(const QString& backupFolder, int windowsLayout,
                      const QString& initialPassword, const QLocale& locale)
{
    CentreFields f;
    f.tiempos.fill(defaultTime);
    f.coeficiente = LimitForm::Format(0.0, locale);
    f.penaliza = QStringLiteral("001");
    f.clave = initialPassword;
    f.pathAudio = FirstRunAudioFolder(backupFolder);
    f.teclado = windowsLayout;
    f.colores.fill(PaleYellow);
    std::array<bool, 14> ticked{};
    for (size_t i = 0; i < Options.size(); ++i)
        ticked[i] = Options[i].firstRun;
    f.options = OptionList(ticked, false, nullptr);
    return f;
}

CentreFields Load(const Recordset& config, int language, const CConfig* texts,
                  const QLocale& locale)
{
    CentreFields f;
    for (size_t i = 0; i < CentreColumns.size(); ++i)
        f.centre[i] = config.Fields(QLatin1String(CentreColumns[i])).toString();
    // The stored password is a hash: it is never shown, an empty field keeps it.
    f.clave.clear();
    // A row never saved through the screen (older data) may hold Null here: the first-run
    // value is shown then.
    const QVariant penalty = config.Fields(QStringLiteral("PENALIZA")).Value();
    f.penaliza = penalty.isNull() ? QStringLiteral("001") : PenaltyText(penalty.toInt());
    f.coeficiente =
        LimitForm::Format(config.Fields(QStringLiteral("COEFERROR")).toDouble(), locale);
    for (size_t i = 0; i < TimeColumns.size(); ++i)
        f.tiempos[i] = timeText(config.Fields(QLatin1String(TimeColumns[i])).Value());
    f.pathAudio = config.Fields(QStringLiteral("PATH_AUDIO")).toString();
    f.teclado = config.Fields(QStringLiteral("Teclado")).toInt();
    for (size_t i = 0; i < ColourColumns.size(); ++i) {
        const QVariant colour = config.Fields(QLatin1String(ColourColumns[i])).Value();
        f.colores[i] = colour.isNull() ? nullColours[i] : colour.toInt();
    }
    std::array<bool, 14> ticked{};
    for (size_t i = 0; i < Options.size(); ++i)
        ticked[i] = config.Fields(QLatin1String(Options[i].key)).toBool();
    f.options = OptionList(ticked, language != 0 && texts, texts);
    return f;
}

QString NormaliseTime(const QString& text)
{
    // The mask gives "h:mm:ss" when the hours' second digit is left out: still a full time.
    if (text.count(u':') == 2)
        if (const std::optional<qint64> seconds = durationSeconds(text))
            return Segons_Hora(double(*seconds));
    return text.trimmed().size() < 8 ? defaultTime : text;
}

QString TimeMask(const QString& time)
{
    const qsizetype hourDigits = std::max<qsizetype>(2, time.indexOf(u':'));
    return QString(hourDigits, u'9') + QStringLiteral(":99:99");
}

int FirstInvalidTime(const CentreFields& fields)
{
    for (size_t i = 0; i < fields.tiempos.size(); ++i)
        if (!durationSeconds(fields.tiempos[i]))
            return int(i);
    return -1;
}

QString InvalidTimeText(const QString& time, int language)
{
    return MsgTextIn(language, Msg::InvalidTime, time.trimmed());
}

QString PenaltyText(int penalty)
{
    return QStringLiteral("%1").arg(penalty, 3, 10, QLatin1Char('0'));
}

QString StoredFolder(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool Consultar_Valor_Node(const QList<OptionEntry>& options, const QString& key)
{
    for (const OptionEntry& entry : options)
        if (entry.key == key)
            return entry.ticked;
    return false;
}

void Establir_Valor_Node(QList<OptionEntry>& options, const QString& key)
{
    for (OptionEntry& entry : options) {
        if (entry.key == key) {
            entry.ticked = false;
            return;
        }
    }
}

bool ApplyCoefficientRule(CentreFields& fields, const QLocale& locale)
{
    const QString key = QStringLiteral("EJERCICIOS");
    if (LimitForm::Stored(fields.coeficiente, locale) > 0 && Consultar_Valor_Node(fields.options, key)) {
        Establir_Valor_Node(fields.options, key);
        return true;
    }
    return false;
}

bool PasswordMissing(const QString& typed, const QString& storedHash)
{
    return typed.trimmed().isEmpty() && !Passwords::IsHash(storedHash);
}

bool OwnPasswordNeeded(const QString& typed, const QString& storedHash, const QString& shipped)
{
    return PasswordMissing(typed, storedHash)
           || (!shipped.trimmed().isEmpty() && typed.trimmed() == shipped.trimmed());
}

void Write(Recordset& config, const CentreFields& f, int tecladoNumber, const QByteArray& logo,
           bool logoChosen, const QLocale& locale)
{
    for (size_t i = 0; i < CentreColumns.size(); ++i)
        config.Fields(QLatin1String(CentreColumns[i])) =
            f.centre[i].isEmpty() ? QStringLiteral(" ") : f.centre[i];
    if (!f.clave.trimmed().isEmpty())
        config.Fields(QStringLiteral("Clave")) = Passwords::Hash(f.clave);
    config.Fields(QStringLiteral("PENALIZA")) = static_cast<int>(leadingNumber(f.penaliza));
    config.Fields(QStringLiteral("COEFERROR")) = LimitForm::Stored(f.coeficiente, locale);
    for (size_t i = 0; i < TimeColumns.size(); ++i)
        config.Fields(QLatin1String(TimeColumns[i])) = NormaliseTime(f.tiempos[i]);
    config.Fields(QStringLiteral("PATH_AUDIO")) = StoredFolder(f.pathAudio);
    config.Fields(QStringLiteral("Teclado")) = tecladoNumber;
    for (size_t i = 0; i < ColourColumns.size(); ++i)
        config.Fields(QLatin1String(ColourColumns[i])) = f.colores[i];
    for (const OptionEntry& entry : f.options)
        config.Fields(entry.key) = entry.ticked ? 1 : 0;
    if (config.Fields(QStringLiteral("copia")).toString().isEmpty())
        config.Fields(QStringLiteral("copia")) = QStringLiteral(" ");
    if (logoChosen)
        config.Fields(QStringLiteral("logo")) = logo.isEmpty() ? QVariant() : QVariant(logo);
}

int SystemPosition(bool lWin2000, int nWinXP)
{
    if (!lWin2000)
        return 2;
    return nWinXP == 1 ? 1 : 0;
}

SystemChoice ChooseSystem(int position, bool lWin2000, int nWinXP)
{
    SystemChoice c;
    switch (position) {
    case 0:
        c = {true, QStringLiteral("1"), true, 0, !(lWin2000 && nWinXP == 0)};
        break;
    case 1:
        c = {true, QStringLiteral("2"), true, 1, !(lWin2000 && nWinXP == 1)};
        break;
    case 2:
        c = {true, QStringLiteral("3"), false, 0, lWin2000};
        break;
    default:
        break;
    }
    return c;
}

int KeyboardPosition(const QStringList& listNames, const QString& name)
{
    for (qsizetype i = 1; i < listNames.size(); ++i)
        if (listNames[i] == name)
            return static_cast<int>(i);
    return 0;
}

} // namespace CentreSettings
