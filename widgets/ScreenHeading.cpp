/*
 * Builds two rows of controls that typing screens share and hands back pointers to the parts, so a
 * screen can fill or restyle them later. The labels and the box belong to the screen from the
 * start, but each row is a layout without a parent until the caller adds it to its own.
 */
#include "widgets/ScreenHeading.h"

#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

ScreenHeading buildScreenHeading(const QString& headingName, const QString& headingText, QWidget* screen)
{
    ScreenHeading parts;
    parts.heading = namedLabel(headingName, headingText, screen);
    QFont large = parts.heading->font();
    large.setPointSize(16);
    large.setBold(true);
    parts.heading->setFont(large);
    parts.Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("Alumno:"), screen);
    parts.lbAlumno = namedLabel(QStringLiteral("lbAlumno"), QString(), screen);
    parts.row = new QHBoxLayout;
    parts.row->addWidget(parts.heading);
    parts.row->addStretch();
    parts.row->addWidget(parts.Label1);
    parts.row->addWidget(parts.lbAlumno);
    return parts;
}

TextTitleRow buildTextTitleRow(QWidget* screen)
{
    TextTitleRow parts;
    parts.Label9 = namedLabel(QStringLiteral("Label9"), QStringLiteral("Co&mentario:"), screen);
    parts.txtTitulo = new QLineEdit(screen);
    parts.txtTitulo->setObjectName(QStringLiteral("txtTitulo"));
    parts.txtTitulo->setToolTip(QStringLiteral("Titulo del texto"));
    parts.txtTitulo->installEventFilter(screen);
    // The & in the caption makes Alt+M the label's shortcut, and the buddy is what sends the focus
    // to the box.
    parts.Label9->setBuddy(parts.txtTitulo);
    parts.row = new QHBoxLayout;
    parts.row->addWidget(parts.Label9);
    parts.row->addWidget(parts.txtTitulo, 1);
    return parts;
}
