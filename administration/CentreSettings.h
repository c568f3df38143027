#pragma once

#include "core/LanguageLocale.h"
#include "db/Recordset.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

class CConfig;

// The rules of the centre's single CONFIG row as the settings screen shows, proposes and
// stores it. No widget here: the screen copies CentreFields into its controls and back.
namespace CentreSettings {

// One of the fourteen options of the option list.
struct Option
{
    const char* key;        // the column the save writes
    const char* spanish;    // caption in Spanish
    QString (CConfig::*translated)() const; // caption in the other languages; nullptr: Spanish
    bool firstRun;          // ticked on a first run
    bool nullIsFalse;       // the column may be Null on load (read as unticked)
};
extern const std::array<Option, 14> Options;
// The option list's order (indexes into Options) when the row exists in Catalan or English.
extern const std::array<int, 14> TranslatedOrder;

// An entry of the option list: caption (trimmed), ticked state, key.
struct OptionEntry
{
    QString caption;
    bool ticked = false;
    QString key;
};

// Columns of the five time limits and of the five finger colours, in screen order.
extern const std::array<const char*, 5> TimeColumns;
extern const std::array<const char*, 5> ColourColumns;
// The centre data columns, in screen order (name, address, town, province, phone, e-mail).
extern const std::array<const char*, 6> CentreColumns;

// RGB(255,255,185) and RGB(255,185,185) as colour values (r + 256 g + 65536 b).
inline constexpr int PaleYellow = 12189695;
inline constexpr int PalePink = 12171775;

struct CentreFields
{
    std::array<QString, 6> centre;   // name, address, town, province, phone, e-mail
    // The new teacher password typed; empty keeps the stored one. A first run proposes the
    // initial password here.
    QString clave;
    QString penaliza;                // "000"
    QString coeficiente;             // limit form, "00,00"
    std::array<QString, 5> tiempos;  // "hh:mm:ss"
    QString pathAudio;
    int teclado = 0;                 // layout number
    std::array<int, 5> colores{};    // colour values
    QList<OptionEntry> options;
};

// Colour value of a colour and back.
int ColourValue(const QColor& colour);
QColor ColourOf(int value);

// The first-run audio folder: the backup folder without "/CURSOS/COPIASEG" (letter case
// ignored; the path keeps its own case, as file names are case-sensitive here), then "/AUDIO/".
QString FirstRunAudioFolder(const QString& backupFolder);

// The screen's values on a first run: times "00:05:00", coefficient in the limit form of 0,
// penalty "001", the given initial password, the audio folder above, the detected keyboard,
// pale yellow fingers and the options with their first-run states and Spanish captions.
CentreFields FirstRun(const QString& backupFolder, int windowsLayout,
                      const QString& initialPassword, const QLocale& locale = programLocale());

// The screen's values from the row. `language` and `texts` choose the option captions and
// order (Spanish order and captions for language 0 or without texts).
CentreFields Load(const Recordset& config, int language, const CConfig* texts,
                  const QLocale& locale = programLocale());

// The option list in the given order and language.
QList<OptionEntry> OptionList(const std::array<bool, 14>& ticked, bool translated,
                              const CConfig* texts);

// Leaving a time field: a full duration ("1:02:03") is written "hh:mm:ss"; any other text
// shorter than 8 characters (trimmed) becomes "00:05:00"; a longer one stays as typed, for the
// save to refuse.
QString NormaliseTime(const QString& text);
// The input mask of a time field showing `time`: "99:99:99", with more hour places for a stored
// time of 100 hours or more, so showing it never cuts it.
QString TimeMask(const QString& time);
// The first of the five times (0 to 4) that is not a duration ("00:75:00"); -1 when all are.
int FirstInvalidTime(const CentreFields& fields);
// Why the save refuses `time`, in the language given (0 Spanish, 1 Catalan, 2 English).
QString InvalidTimeText(const QString& time, int language);
// A penalty as shown: three digits.
QString PenaltyText(int penalty);
// A folder as stored: a "/" appended when it does not end in a separator.
QString StoredFolder(const QString& folder);

// The ticked state of the first entry with that key; false when none has it.
bool Consultar_Valor_Node(const QList<OptionEntry>& options, const QString& key);
// Unticks the first entry with that key.
void Establir_Valor_Node(QList<OptionEntry>& options, const QString& key);

// The rule tying the maximum coefficient to free exercise selection: a coefficient above 0
// unticks EJERCICIOS. True when it had to (the screen tells the user).
bool ApplyCoefficientRule(CentreFields& fields, const QLocale& locale = programLocale());

// True when the save has no teacher password: nothing typed and nothing usable stored.
bool PasswordMissing(const QString& typed, const QString& storedHash);
// The teacher must type a password of their own: none is typed or stored, or the typed one is
// the shipped first password (`shipped`, empty when the settings give none). Blanks around
// either do not count.
bool OwnPasswordNeeded(const QString& typed, const QString& storedHash, const QString& shipped);

// Writes every column into the row being added or edited: centre texts (a blank for an empty
// one), the password (a hash of the typed one; the stored one kept when nothing was typed),
// penalty, coefficient, times, audio folder, keyboard number, colours, the fourteen options,
// a blank `copia` when it is empty, and the logo when one was chosen.
void Write(Recordset& config, const CentreFields& fields, int tecladoNumber,
           const QByteArray& logo, bool logoChosen, const QLocale& locale = programLocale());

// The operating-system list: position 0 "Windows 2000", 1 "Windows XP", 2 "Windows 95/98/NT".
struct SystemChoice
{
    bool valid = false;
    QString value;      // settings value "1", "2", "3"
    bool lWin2000 = false;
    int nWinXP = 0;
    bool changed = false;
};
extern const std::array<const char*, 3> SystemNames;
// The list position of the current flags.
int SystemPosition(bool lWin2000, int nWinXP);
SystemChoice ChooseSystem(int position, bool lWin2000, int nWinXP);

// The keyboard list position showing layout `name`: the first position from 1 whose text is
// that name exactly; 0 when none (position 0 is never searched).
int KeyboardPosition(const QStringList& listNames, const QString& name);

} // namespace CentreSettings
