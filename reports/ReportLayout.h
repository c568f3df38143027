#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// A printed report's design, read from a layout file (JSON in the resources). Every length is
// in twips (1/1440 inch), positions relative to the section's top left corner.

enum class SectionRole { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

enum class ControlKind {
    Label,        // fixed caption, which the screen may change before printing
    Field,        // text of a recordset field, bound by name (case ignored)
    HorizontalLine,
    VerticalLine,
    FilledBox,
    OutlinedBox
};

struct ReportFont
{
    QString family;
    double size = 0;
    bool bold = false;
};

struct LayoutControl
{
    QString name;
    ControlKind kind = ControlKind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString caption;            // labels
    QString field;              // fields
    ReportFont font;            // the report's default font with the control's own settings over it
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor foreColor = Qt::black;
    QColor backColor;           // invalid: transparent (a filled box's colour otherwise)
    bool canGrow = false;       // a text that needs more lines makes the control taller
    // Fields only: "fixed2" prints the value, read as a number of the program's language, with two
    // decimals; "grouped2" with two decimals and digit grouping; empty prints it as stored.
    QString format;

    bool isText() const { return kind == ControlKind::Label || kind == ControlKind::Field; }
};

struct LayoutSection
{
    QString name;
    SectionRole role = SectionRole::Detail;
    int height = 0;
    QList<LayoutControl> controls;
};

struct ReportLayout
{
    QString name;
    int width = 0;
    bool landscape = false;
    ReportFont font;
    QList<LayoutSection> sections;

    // The section of a role, or -1 when the layout has none.
    int sectionIndex(SectionRole role) const;
    // By name (exact); -1 when there is none.
    int sectionIndex(const QString& name) const;
};

// Reads a layout from its JSON text. On a fault returns false and says what is wrong in
// `error` (unknown kind or role, missing section, duplicate names, a control outside the report
// width or its section).
bool parseReportLayout(const QByteArray& json, ReportLayout& layout, QString* error);

// The layouts compiled into the program: ":/layouts/<name>.json" of every folder's resources.
QString reportLayoutPath(const QString& name);
QStringList reportLayoutNames();
// Loads a compiled-in layout by name; false with `error` set when it is missing or faulty.
bool loadReportLayout(const QString& name, ReportLayout& layout, QString* error);
