#include "app/AdviceWindow.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The advice names this platform's printing pieces (the print service and the desktop's
// printer settings) instead of the other system's driver packages. Spanish, Catalan, English.
const char* const FirstAdvice[] = {
    "Si en el momento de realizar una impresión de cualquier listado del programa aparece algún "
    "error será debido a la configuración del sistema. Pulsoria Pro recomienda comprobar en la "
    "configuración de impresoras del escritorio que la impresora esté instalada, encendida y "
    "marcada como predeterminada, y que el servicio de impresión del sistema (CUPS) esté en marcha.",
    "Si en el moment de realitzar la impressió de qualsevol llistat de l'aplicació surt algun error "
    "serà degut a la configuració del sistema. Pulsoria Pro recomana comprovar a la configuració "
    "d'impressores de l'escriptori que la impressora estigui instal·lada, engegada i marcada com a "
    "predeterminada, i que el servei d'impressió del sistema (CUPS) estigui en marxa.",
    "If an error appears while printing any report of the program, it comes from the system's "
    "set-up. Pulsoria Pro recommends checking in the desktop's printer settings that the printer "
    "is installed, switched on and set as the default, and that the system's print service (CUPS) "
    "is running.",
};

const char* const SecondAdvice[] = {
    "En caso que no haya ninguna impresora disponible, desde la vista preliminar de cualquier "
    "listado puede guardarlo como archivo PDF e imprimirlo más tarde desde otro equipo.",
    "En cas que no hi hagi cap impressora disponible, des de la visualització prèvia de qualsevol "
    "llistat el podeu desar com a fitxer PDF i imprimir-lo més tard des d'un altre equip.",
    "When no printer is available, the print preview of any report can save it as a PDF file to be "
    "printed later from another computer.",
};

int languageIndex(int idioma)
{
    return idioma >= 0 && idioma <= 2 ? idioma : 0;
}

} // namespace

QString Conflictos::SiEnElMomento(int idioma)
{
    return QString::fromUtf8(FirstAdvice[languageIndex(idioma)]);
}

QString Conflictos::EnCaso(int idioma)
{
    return QString::fromUtf8(SecondAdvice[languageIndex(idioma)]);
}

Conflictos::Conflictos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Conflictos"));
    setWindowTitle(QStringLiteral("Conflictos del sistema"));
    Label1 = new QLabel(SiEnElMomento(0), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(EnCaso(0), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1_0"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdSalir = new QPushButton(QStringLiteral("&Salir"), this);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(line);
    layout->addWidget(cmdSalir, 0, Qt::AlignRight);
    // Wrapped labels get their full height only when the dialog takes the layout's size.
    Label1->setMinimumWidth(420);
    Label2->setMinimumWidth(420);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Traduccio();
}

void Conflictos::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    if (oIdioma->frmConflictos())
        setWindowTitle(oIdioma->frmConflictos()->Caption());
    Label1->setText(SiEnElMomento(oIdioma->Idioma()));
    Label2->setText(EnCaso(oIdioma->Idioma()));
    cmdSalir->setText(oIdioma->Salir());
}
