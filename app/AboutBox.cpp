/*
 * Shows the about dialog with the program's version, its web address, the language in use and a
 * notice. The constructor first gives the controls Spanish texts, then adds the version and the
 * address from the database, and finally calls Traduccio, which replaces the texts if another
 * language is active. A left click on the address runs the function that the caller supplied.
 */
#include "app/AboutBox.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "app/Splash.h"
#include "localisation/CIdioma.h"
#include "widgets/NamedControls.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Gives an empty text when the database is not open or the table has no row, in which case the
// link label stays blank. The value is copied out before the recordset is closed.
QString webOfProduct()
{
    if (!oCliente || !oCliente->IsOpen())
        return QString();
    Recordset rs = oCliente->ObrirRecordset(QStringLiteral("SELECT WEB FROM PULSORIA"));
    const QString web = rs.RecordCount() > 0 ? rs.Fields(QStringLiteral("WEB")).toString() : QString();
    rs.Close();
    return web;
}

// A label that reports a click of the left button.
class ClickFilter : public QObject
{
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested first because the cast is valid only for a mouse event. A left
        // release runs the callback and goes no further; everything else takes the normal path to
        // the label.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onClick_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onClick_;
};

} // namespace

// The dialog keeps openWeb for later clicks and may be given an empty function. The title set
// first is provisional: it is replaced further down, once the translated caption is known.
AcercaDe::AcercaDe(std::function<void()> openWeb, QWidget* parent) : QDialog(parent), openWeb_(std::move(openWeb))
{
    setObjectName(QStringLiteral("AcercaDe"));
    setWindowTitle(QStringLiteral("Acerca de Pulsoria Pro 5.0"));

    Image1 = label(this, "Image1", QString());
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Label1 = label(this, "Label1", QString());
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    lbInternet = label(this, "lbInternet", QString());
    lbInternet->setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    lbInternet->setCursor(Qt::PointingHandCursor);
    // The filter belongs to the dialog and is deleted with it, so the captured pointer does not
    // outlive its target.
    lbInternet->installEventFilter(new ClickFilter(this, [this] { lbInternet_Click(); }));

    auto* Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    // These Spanish texts are what remains when Traduccio returns early.
    Label2 = label(Picture1, "Label2", QStringLiteral("Idioma:"));
    Label7 = label(Picture1, "Label7", QStringLiteral("ESPAÑOL"));
    auto* language = new QHBoxLayout(Picture1);
    language->addWidget(Label2);
    language->addWidget(Label7, 1);

    Label6 = label(this, "Label6", titulo::AdvertenciaEspanol());
    Label6->setWordWrap(true);
    cmdAceptar = namedButton(QStringLiteral("cmdAceptar"), QStringLiteral("&Aceptar"), this);
    cmdAceptar->setDefault(true);
    connect(cmdAceptar, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    auto* titles = new QVBoxLayout;
    titles->addWidget(Label1);
    titles->addWidget(lbInternet);
    titles->addStretch();
    grid->addWidget(Image1, 0, 0);
    grid->addLayout(titles, 0, 1);
    grid->addWidget(Picture1, 1, 0, 1, 2);
    grid->addWidget(Label6, 2, 0, 1, 2);
    grid->addWidget(cmdAceptar, 3, 1, Qt::AlignRight);
    // Wrapped labels get their full height only when the dialog takes the layout's size.
    Label6->setMinimumWidth(400);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Load
    Label1->setText(QStringLiteral("Pulsoria Pro ") + cVersion);
    // Stays empty when there is no language object or it has no texts for this dialog. Without a
    // language object the title falls back to the Spanish wording.
    const QString aboutCaption = oIdioma && oIdioma->frmAcercaDe() ? oIdioma->frmAcercaDe()->Caption() : QString();
    setWindowTitle((oIdioma ? oIdioma->Traduccio(QStringLiteral("Acerca de Pulsoria Pro"), aboutCaption)
                            : QStringLiteral("Acerca de Pulsoria Pro"))
                   + QLatin1Char(' ') + cTituloVersion);
    lbInternet->setText(webOfProduct());
    // Has to come after the Spanish texts are set, because it overwrites several of them, Label1
    // included.
    Traduccio();
}

// Language 0 keeps the Spanish texts, as does a language without texts for this dialog.
void AcercaDe::Traduccio()
{
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmAcercaDe())
        return;
    const CAcercaDe* texts = oIdioma->frmAcercaDe();
    Label2->setText(texts->Nombre_Idioma());
    Label6->setText(texts->Advertencia());
    cmdAceptar->setText(oIdioma->Aceptar());
    // The language name is followed by the adaptation in brackets.
    Label7->setText(oIdioma->Nom_Llengua() + QStringLiteral(" (") + oIdioma->Adaptacio() + QStringLiteral(")"));
    // Rebuilds the whole line to add the platform wording at its end, so a change to the product
    // line in the constructor has to be repeated here.
    Label1->setText(QStringLiteral("Pulsoria Pro ") + cVersion + QLatin1Char(' ') + texts->ParaWindows());
}

void AcercaDe::lbInternet_Click()
{
    // Calling an empty std::function throws, so without a handler the click does nothing.
    if (openWeb_)
        openWeb_();
}
