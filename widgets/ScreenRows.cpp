/*
 * Builds the rows that screens place at the top and bottom of their layout. Each function returns
 * a row without a parent, so the caller must add it to a layout, which then owns it.
 */
#include "widgets/ScreenRows.h"

#include "widgets/NamedControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QHBoxLayout* buildScreenHeading(QWidget* screen, const QString& headingName, const QString& headingText,
                                QLabel*& heading, QLabel*& Label1, QLabel*& lbAlumno)
{
    // The labels are handed back through reference parameters, overwriting whatever the caller's
    // pointers held.
    heading = namedLabel(headingName, headingText, screen);
    QFont large = heading->font();
    large.setPointSize(16);
    large.setBold(true);
    heading->setFont(large);
    Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("Alumno:"), screen);
    lbAlumno = namedLabel(QStringLiteral("lbAlumno"), QString(), screen);
    auto* row = new QHBoxLayout;
    row->addWidget(heading);
    row->addStretch();
    row->addWidget(Label1);
    row->addWidget(lbAlumno);
    return row;
}

QHBoxLayout* buildTextTitleRow(QWidget* screen, QLabel*& Label9, QLineEdit*& txtTitulo)
{
    Label9 = namedLabel(QStringLiteral("Label9"), QStringLiteral("Co&mentario:"), screen);
    txtTitulo = new QLineEdit(screen);
    txtTitulo->setObjectName(QStringLiteral("txtTitulo"));
    txtTitulo->setToolTip(QStringLiteral("Titulo del texto"));
    // The screen's eventFilter sees the box's events before the box does, so it can consume a key.
    txtTitulo->installEventFilter(screen);
    // Without a buddy the ampersand does nothing; with it, Alt+M puts the focus in txtTitulo.
    Label9->setBuddy(txtTitulo);
    auto* row = new QHBoxLayout;
    row->addWidget(Label9);
    row->addWidget(txtTitulo, 1);
    return row;
}

QHBoxLayout* buttonRow(const QList<QWidget*>& left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    for (QWidget* button : left)
        row->addWidget(button);
    // The stretch takes all spare width, pushing `right` to the far edge.
    row->addStretch();
    row->addWidget(right);
    return row;
}
