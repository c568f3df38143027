/*
 * Builds the start-up window from fixed-size labels and keeps track of the one splash that is
 * loaded. The constructor first gives the labels their Spanish captions, then adds the
 * client/server mark and the translation, and last takes the place of an earlier splash. Both
 * oCliente and oIdioma are read only during construction, so they must be set before it; a later
 * change does not reach the window.
 */
#include "app/Splash.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

#include <QLabel>
#include <QPointer>

namespace {

// A QPointer turns null by itself when the widget is destroyed elsewhere, so instance() cannot
// return a dangling pointer.
QPointer<titulo> loaded;

constexpr int Width = 520;
constexpr int Height = 320;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The title is drawn twice, a dark copy a little offset behind the light one, for depth.
void placeTitle(QLabel* front, QLabel* shadow, int top, int pointSize)
{
    QFont font(QStringLiteral("Courier New"), pointSize, QFont::Bold);
    for (QLabel* label : {shadow, front}) {
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter);
        // The height in pixels is twice the point size: the 28-point title at top 36 ends at 92,
        // clear of the second line, which starts at 100.
        label->setGeometry(0, top, Width, pointSize * 2);
    }
    shadow->move(3, top + 3);
    shadow->setStyleSheet(QStringLiteral("color: #1b2a49; background: transparent;"));
    front->setStyleSheet(QStringLiteral("color: #f2f5fb; background: transparent;"));
    front->raise();
}

} // namespace

titulo::titulo(QWidget* parent) : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("titulo"));

    Picture1 = makeLabel(this, "Picture1", QString());
    Picture1->setGeometry(0, 0, Width, Height);
    Picture1->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a6fb0, stop:1 #13294b);"
        "border: 1px solid #0b1930;"));

    Label7 = makeLabel(this, "Label7", QStringLiteral("Pulsoria Pro 6.0"));
    Label1 = makeLabel(this, "Label1", QStringLiteral("Pulsoria Pro 6.0"));
    placeTitle(Label1, Label7, 36, 28);
    Label8 = makeLabel(this, "Label8", QStringLiteral("para Windows"));
    Label2 = makeLabel(this, "Label2", QStringLiteral("para Windows"));
    placeTitle(Label2, Label8, 100, 14);

    lbAcademia = makeLabel(this, "lbAcademia", QStringLiteral("ACADEMIA"));
    lbAcademia->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbAcademia->setGeometry(20, 150, Width - 40, 80);
    lbAcademia->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 13pt;"));
    // Hidden until the caller has put in the centre's text, so the placeholder is not seen.
    lbAcademia->setVisible(false);

    Label9 = makeLabel(this, "Label9", AdvertenciaEspanol());
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignHCenter);
    Label9->setGeometry(20, Height - 70, Width - 40, 60);
    Label9->setStyleSheet(QStringLiteral("color: #c9d4e8; background: transparent; font-size: 8pt;"));

    // The window is the picture's size plus a thin border.
    setFixedSize(Width + 1, Height + 1);

    // Front and shadow get the same mark, otherwise the centred texts would no longer line up.
    if (oCliente && oCliente->ClientServidor()) {
        Label1->setText(Label1->text() + QStringLiteral(" C/S"));
        Label7->setText(Label7->text() + QStringLiteral(" C/S"));
    }
    Traduccio();

    // The earlier splash goes before the pointer is set; in the reverse order Unload() would
    // delete the window being constructed.
    Unload();
    loaded = this;
}

titulo::~titulo() = default;

titulo* titulo::instance()
{
    return loaded.data();
}

void titulo::Unload()
{
    if (titulo* splash = loaded.data()) {
        // Cleared first, so instance() already returns nullptr while the window closes; the local
        // pointer still serves for the delete.
        loaded.clear();
        splash->close();
        delete splash;
    }
}

QString titulo::AdvertenciaEspanol()
{
    return QStringLiteral(
        "Advertencia: este programa está protegido por las leyes de derechos de autor. "
        "La reproducción o distribución no autorizadas de este programa, o de cualquier parte "
        "del mismo, está penada por la ley.");
}

void titulo::Traduccio()
{
    // Language 0 is Spanish, whose captions the constructor has already set; they also stay
    // wherever a translation object is null.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    if (oIdioma->frmTitulo()) {
        Label2->setText(oIdioma->frmTitulo()->ParaWindows());
        Label8->setText(oIdioma->frmTitulo()->ParaWindows());
    }
    if (oIdioma->frmAcercaDe())
        Label9->setText(oIdioma->frmAcercaDe()->Advertencia());
}
