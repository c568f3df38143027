/*
 * Turns the JSON text of a report design into a checked ReportLayout, and lists and loads the
 * designs stored under :/layouts in the Qt resources. Loading registers the resources, reads one
 * file and hands its bytes to parseReportLayout, which goes through the sections and their
 * controls in file order and stops at the first fault. A layout that passes has a detail section,
 * at most one section for each role, and controls inside both the report width and their section.
 */
#include "reports/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// Outside any namespace: the resource initialiser of this folder's static library.
static void initReportResources()
{
    // The linker may drop resources in a static library that nothing refers to; this call refers
    // to them. The macro declares the function it calls, so inside a namespace it would name one
    // that does not exist.
    Q_INIT_RESOURCE(reports_layouts);
}

namespace {

const QHash<QString, SectionRole>& roles()
{
    static const QHash<QString, SectionRole> table{
        {QStringLiteral("reportHeader"), SectionRole::ReportHeader},
        {QStringLiteral("pageHeader"), SectionRole::PageHeader},
        {QStringLiteral("detail"), SectionRole::Detail},
        {QStringLiteral("pageFooter"), SectionRole::PageFooter},
        {QStringLiteral("reportFooter"), SectionRole::ReportFooter}};
    return table;
}

const QHash<QString, ControlKind>& kinds()
{
    static const QHash<QString, ControlKind> table{
        {QStringLiteral("label"), ControlKind::Label},
        {QStringLiteral("field"), ControlKind::Field},
        {QStringLiteral("hline"), ControlKind::HorizontalLine},
        {QStringLiteral("vline"), ControlKind::VerticalLine},
        {QStringLiteral("box"), ControlKind::FilledBox},
        {QStringLiteral("frame"), ControlKind::OutlinedBox}};
    return table;
}

// Lays the keys that are present over `base`: a size of 10 alone over Arial 8.25 regular gives
// Arial 10 regular. A missing value, or one that is no object, reads as an empty object and gives
// `base` unchanged.
ReportFont readFont(const QJsonValue& value, const ReportFont& base)
{
    ReportFont font = base;
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("family")))
        font.family = object.value(QStringLiteral("family")).toString();
    if (object.contains(QStringLiteral("size")))
        font.size = object.value(QStringLiteral("size")).toDouble();
    if (object.contains(QStringLiteral("bold")))
        font.bold = object.value(QStringLiteral("bold")).toBool();
    return font;
}

// An unknown word also returns AlignLeft, so only `ok` tells it from a real left. A control
// without the key arrives here as empty text and is left aligned.
Qt::Alignment readAlignment(const QString& text, bool* ok)
{
    *ok = true;
    if (text.isEmpty() || text == QLatin1String("left"))
        return Qt::AlignLeft;
    if (text == QLatin1String("right"))
        return Qt::AlignRight;
    if (text == QLatin1String("center"))
        return Qt::AlignHCenter;
    *ok = false;
    return Qt::AlignLeft;
}

// Returns false in every case, so that a check can set its message and leave in one statement;
// `error` may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

int ReportLayout::sectionIndex(SectionRole role) const
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].role == role)
            return i;
    return -1;
}

int ReportLayout::sectionIndex(const QString& sectionName) const
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].name == sectionName)
            return i;
    return -1;
}

bool parseReportLayout(const QByteArray& json, ReportLayout& layout, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject())
        return fail(error, QStringLiteral("not a layout: %1").arg(parseError.errorString()));
    const QJsonObject root = document.object();
    ReportLayout result;
    result.name = root.value(QStringLiteral("name")).toString();
    // A missing width, or one that is no whole number, reads as 0 and is refused by the check
    // below.
    result.width = root.value(QStringLiteral("width")).toInt();
    // Portrait stands in for a missing orientation; an empty string in the file is not replaced
    // and fails the check.
    const QString orientation = root.value(QStringLiteral("orientation")).toString(QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        return fail(error, QStringLiteral("unknown orientation %1").arg(orientation));
    result.landscape = orientation == QLatin1String("landscape");
    // Has to be read before the sections, since each control's font starts from this one.
    result.font = readFont(root.value(QStringLiteral("font")), ReportFont{QStringLiteral("Arial"), 8.25, false});
    if (result.name.isEmpty() || result.width <= 0)
        return fail(error, QStringLiteral("a layout needs a name and a width"));

    QSet<QString> sectionNames;
    QSet<int> sectionRoles;
    for (const QJsonValue& sectionValue : root.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject s = sectionValue.toObject();
        LayoutSection section;
        section.name = s.value(QStringLiteral("name")).toString();
        const QString role = s.value(QStringLiteral("role")).toString();
        // Tested before value(), which would return the first enumerator for an unknown word and
        // so pass it off as a report header. The kinds below are tested first for the same reason.
        if (!roles().contains(role))
            return fail(error, QStringLiteral("section %1: unknown role %2").arg(section.name, role));
        section.role = roles().value(role);
        section.height = s.value(QStringLiteral("height")).toInt();
        // With each role used once at most, sectionIndex(role) has a single possible answer.
        if (section.name.isEmpty() || sectionNames.contains(section.name) || sectionRoles.contains(int(section.role)))
            return fail(error, QStringLiteral("section %1: missing or repeated name or role").arg(section.name));
        sectionNames.insert(section.name);
        sectionRoles.insert(int(section.role));
        if (section.height < 0)
            return fail(error, QStringLiteral("section %1: negative height").arg(section.name));

        // Starts empty for each section, so two sections may each have a control of the same name.
        QSet<QString> controlNames;
        for (const QJsonValue& controlValue : s.value(QStringLiteral("controls")).toArray()) {
            const QJsonObject c = controlValue.toObject();
            LayoutControl control;
            control.name = c.value(QStringLiteral("name")).toString();
            const QString where = section.name + QLatin1Char('.') + control.name;
            const QString kind = c.value(QStringLiteral("kind")).toString();
            if (!kinds().contains(kind))
                return fail(error, QStringLiteral("%1: unknown kind %2").arg(where, kind));
            control.kind = kinds().value(kind);
            if (control.name.isEmpty() || controlNames.contains(control.name))
                return fail(error, QStringLiteral("%1: missing or repeated control name").arg(where));
            controlNames.insert(control.name);
            control.left = c.value(QStringLiteral("left")).toInt();
            control.top = c.value(QStringLiteral("top")).toInt();
            control.width = c.value(QStringLiteral("width")).toInt();
            control.height = c.value(QStringLiteral("height")).toInt();
            control.caption = c.value(QStringLiteral("caption")).toString();
            control.field = c.value(QStringLiteral("field")).toString();
            control.font = readFont(c.value(QStringLiteral("font")), result.font);
            bool alignmentOk = false;
            control.alignment = readAlignment(c.value(QStringLiteral("alignment")).toString(), &alignmentOk);
            if (!alignmentOk)
                return fail(error, QStringLiteral("%1: unknown alignment").arg(where));
            if (c.contains(QStringLiteral("foreColor")))
                control.foreColor = QColor(c.value(QStringLiteral("foreColor")).toString());
            if (c.contains(QStringLiteral("backColor")))
                control.backColor = QColor(c.value(QStringLiteral("backColor")).toString());
            // foreColor starts as black, so it is invalid only when the file gives an unreadable
            // one. backColor starts invalid, which means transparent, and so counts as a fault
            // only when the key is present.
            if (!control.foreColor.isValid() || (c.contains(QStringLiteral("backColor")) && !control.backColor.isValid()))
                return fail(error, QStringLiteral("%1: unreadable colour").arg(where));
            control.canGrow = c.value(QStringLiteral("canGrow")).toBool();
            control.format = c.value(QStringLiteral("format")).toString();
            if (!control.format.isEmpty() && control.format != QLatin1String("fixed2")
                && control.format != QLatin1String("grouped2"))
                return fail(error, QStringLiteral("%1: unknown format %2").arg(where, control.format));
            if (control.kind == ControlKind::Field && control.field.isEmpty())
                return fail(error, QStringLiteral("%1: a field control names no field").arg(where));
            if (control.kind == ControlKind::FilledBox && !control.backColor.isValid())
                return fail(error, QStringLiteral("%1: a filled box needs backColor").arg(where));
            // Touching the edge is allowed: in a report 9000 wide, left 8000 with width 1000 ends
            // at 9000 and passes, while left 8001 fails.
            if (control.left < 0 || control.top < 0 || control.width < 0 || control.height < 0
                || control.left + control.width > result.width
                || control.top + control.height > section.height)
                return fail(error, QStringLiteral("%1: outside the report width or its section").arg(where));
            section.controls.append(control);
        }
        result.sections.append(section);
    }
    // paginateReport uses the index of the detail section without testing it for -1.
    if (result.sectionIndex(SectionRole::Detail) < 0)
        return fail(error, QStringLiteral("a layout needs a detail section"));
    // Assigned only after the last check, so a failed parse leaves the caller's layout as it was.
    layout = result;
    return true;
}

QString reportLayoutPath(const QString& name)
{
    return QStringLiteral(":/layouts/") + name + QStringLiteral(".json");
}

QStringList reportLayoutNames()
{
    initReportResources();
    QStringList names;
    const QStringList files = QDir(QStringLiteral(":/layouts")).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Five characters are the length of ".json": "sales.json" is listed as "sales", the form
    // loadReportLayout takes.
    for (const QString& file : files)
        names.append(file.chopped(5));
    return names;
}

bool loadReportLayout(const QString& name, ReportLayout& layout, QString* error)
{
    // Must come before the open, which finds the file only once the resources are registered.
    initReportResources();
    QFile file(reportLayoutPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("layout %1 not found").arg(name));
    return parseReportLayout(file.readAll(), layout, error);
}
