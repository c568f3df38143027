#include "localisation/QMessageBoxPresenter.h"

#include "localisation/OwnMessages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct ButtonKind
{
    QMessageBox::StandardButton button;
    int code;
    MsgKey<0> caption;
};

constexpr ButtonKind okButton{QMessageBox::Ok, vbOK, Msg::ButtonOk};
constexpr ButtonKind cancelButton{QMessageBox::Cancel, vbCancel, Msg::ButtonCancel};
constexpr ButtonKind abortButton{QMessageBox::Abort, vbAbort, Msg::ButtonAbort};
constexpr ButtonKind retryButton{QMessageBox::Retry, vbRetry, Msg::ButtonRetry};
constexpr ButtonKind ignoreButton{QMessageBox::Ignore, vbIgnore, Msg::ButtonIgnore};
constexpr ButtonKind yesButton{QMessageBox::Yes, vbYes, Msg::ButtonYes};
constexpr ButtonKind noButton{QMessageBox::No, vbNo, Msg::ButtonNo};

// The buttons of each Windows button set, left to right (the default-button bits count in
// this order).
std::vector<ButtonKind> buttonsOf(int style)
{
    switch (style & 0x0F) {
    case vbOKCancel:
        return {okButton, cancelButton};
    case vbAbortRetryIgnore:
        return {abortButton, retryButton, ignoreButton};
    case vbYesNoCancel:
        return {yesButton, noButton, cancelButton};
    case vbYesNo:
        return {yesButton, noButton};
    case vbRetryCancel:
        return {retryButton, cancelButton};
    default:
        return {okButton};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0xF0) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Catalogue texts break lines with a carriage return alone.
QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The window manager draws the title in a font of its own, often bold and larger than the
// program's, between the window's icon and its buttons; QMessageBox leaves the title only its
// width in the program's font and 50 pixels, so a short message under a longer title ("La clave
// no es correcta" under "Entrada de usuario") had its title cut. The box is as wide as the title
// in a bold font a fifth larger, with room for the icon and three buttons, within the screen.
int titleBarWidth(const QMessageBox& box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    const QFontMetrics metrics(font);
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 6 * metrics.height();
    const QScreen* screen = box.screen();
    return screen ? std::min(wanted, screen->availableGeometry().width() * 3 / 4) : wanted;
}

} // namespace

int QMessageBoxPresenter::show(const QString& text, int style, const QString& title)
{
    return showWithButtonsIn(runningLanguage(), text, style, title);
}

int QMessageBoxPresenter::showWithButtonsIn(int language, const QString& text, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(iconOf(style));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    box.setText(withLineBreaks(text));
    box.setTextFormat(Qt::PlainText);

    const std::vector<ButtonKind> kinds = buttonsOf(style);
    QMessageBox::StandardButtons buttons;
    for (const ButtonKind& kind : kinds)
        buttons |= kind.button;
    box.setStandardButtons(buttons);
    for (const ButtonKind& kind : kinds)
        box.button(kind.button)->setText(MsgTextIn(language, kind.caption));

    const std::size_t defaultIndex = std::size_t((style & 0xF00) >> 8);
    box.setDefaultButton(kinds[defaultIndex < kinds.size() ? defaultIndex : 0].button);

    // Escape answers Cancel where there is one, and OK on a box with OK alone.
    for (const ButtonKind& kind : kinds) {
        if (kind.code == vbCancel || kinds.size() == 1)
            box.setEscapeButton(kind.button);
    }

    // Below everything, as wide as the title bar needs (the box sizes itself on its layout).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonKind& kind : kinds) {
        if (clicked == box.button(kind.button))
            return kind.code;
    }
    // Closed without a button: Windows answers Cancel, or OK for a box with OK alone.
    return kinds.size() == 1 ? vbOK : vbCancel;
}
