/*
 * Builds the menu bar and toolbar by walking the rows of MenuModel once, then finds the resulting
 * actions again by array and index or by button key. The constructor creates each action and
 * connects the clickable ones to the two signals. Traduccio later walks the same rows and rewrites
 * the captions in place, so the actions and their connections survive a change of language.
 */
#include "app/MainMenu.h"

#include "app/MenuModel.h"
#include "localisation/CIdioma.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace {

// The object name doubles as the key of menus_, so a child row finds its parent's menu from its
// array and index.
QString keyOf(const QString& array, int index)
{
    return MenuModel::objectName(array, index);
}

// Decides whether a row becomes a menu or a plain item, by looking for a row that names it as
// parent.
bool holdsSubmenu(const MenuItemRow& row)
{
    for (const MenuItemRow& other : MenuModel::items())
        if (other.parentIndex == row.index && QLatin1String(other.parentArray) == QLatin1String(row.array))
            return true;
    return false;
}

// Pictures of the style for the buttons when the desktop has no icon theme.
const QHash<QString, QStyle::StandardPixmap> StyleIcons = {
    {QStringLiteral("Aprendizaje"), QStyle::SP_FileDialogStart},
    {QStringLiteral("Alfanumerico"), QStyle::SP_FileDialogDetailedView},
    {QStringLiteral("Velocidad"), QStyle::SP_MediaSeekForward},
    {QStringLiteral("Dictados"), QStyle::SP_MediaVolume},
    {QStringLiteral("Editor"), QStyle::SP_FileDialogContentsView},
    {QStringLiteral("Control"), QStyle::SP_DialogApplyButton},
    {QStringLiteral("Valoracion"), QStyle::SP_FileDialogInfoView},
    {QStringLiteral("Graficas"), QStyle::SP_FileDialogListView},
    {QStringLiteral("Ayuda"), QStyle::SP_DialogHelpButton},
    {QStringLiteral("Salir"), QStyle::SP_DialogCloseButton},
};

// The desktop's theme comes first, then the style's picture for the key; a key not in StyleIcons
// gets the plain file picture.
QIcon iconFor(const QString& key, const char* name)
{
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? QApplication::style()->standardIcon(StyleIcons.value(key, QStyle::SP_FileIcon)) : icon;
}

} // namespace

MainMenu::MainMenu(QMenuBar* bar, QToolBar* toolbar, QObject* parent) : QObject(parent)
{
    for (const MenuItemRow& row : MenuModel::items()) {
        const QString array = QString::fromLatin1(row.array);
        const QString name = MenuModel::objectName(array, row.index);
        const QString caption = QString::fromUtf8(row.caption);
        QAction* action = nullptr;
        // The parent's menu must already exist, so a parent row has to come before its children. A
        // child placed earlier would find nothing here and become a top-level menu.
        QMenu* parentMenu = QLatin1String(row.parentArray).isEmpty()
                                ? nullptr
                                : menus_.value(keyOf(QString::fromLatin1(row.parentArray), row.parentIndex));
        QWidget* menuParent = parentMenu ? static_cast<QWidget*>(parentMenu) : static_cast<QWidget*>(bar);
        // A row without a parent is a menu even when nothing hangs from it, so the two branches
        // below can use parentMenu without a test.
        if (!parentMenu || holdsSubmenu(row)) {
            auto* menu = new QMenu(caption, menuParent);
            menu->setObjectName(name);
            menus_.insert(name, menu);
            action = parentMenu ? parentMenu->addMenu(menu) : bar->addMenu(menu);
        } else if (caption == QLatin1String("-")) {
            // Separators are given a name and filed by index like other items, so they too can be
            // reached through item.
            action = parentMenu->addSeparator();
        } else {
            action = parentMenu->addAction(caption);
            if (row.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            // The lambda runs long after the loop, so it captures copies of the array name and
            // index.
            const int index = row.index;
            connect(action, &QAction::triggered, this, [this, array, index] { emit triggered(array, index); });
        }
        action->setObjectName(name);
        // For a menu, this is the action that stands for it in its parent, so hiding or disabling
        // it affects the whole submenu.
        arrays_[array].insert(row.index, action);
    }

    for (const ToolbarButtonRow& row : MenuModel::toolbar()) {
        QAction* action = nullptr;
        const QString key = QString::fromLatin1(row.key);
        if (!row.caption) {
            action = toolbar->addSeparator();
        } else {
            action = toolbar->addAction(iconFor(key, row.icon), QString::fromUtf8(row.caption));
            action->setToolTip(QString::fromUtf8(row.toolTip));
            connect(action, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
        }
        action->setObjectName(QStringLiteral("Toolbar1_") + key);
        // The key is stored on separators too, which lets button find them as well as the real
        // buttons.
        action->setData(key);
        buttons_.append(action);
    }
}

QAction* MainMenu::item(const QString& array, int index) const
{
    // An unknown array gives an empty map and an unknown index gives nullptr, so nothing is
    // inserted by asking.
    return arrays_.value(array).value(index);
}

QMenu* MainMenu::submenu(const QString& array, int index) const
{
    return menus_.value(keyOf(array, index));
}

QMap<int, QAction*> MainMenu::array(const QString& array) const
{
    // A copy of the map: changing it leaves the menu's own table alone, though the actions in it
    // are the real ones.
    return arrays_.value(array);
}

QAction* MainMenu::button(const QString& key) const
{
    for (QAction* action : buttons_)
        if (action->data().toString() == key)
            return action;
    return nullptr;
}

void MainMenu::Traduccio(const CIdioma& idioma)
{
    if (idioma.Idioma() == 0)
        return;
    for (const MenuItemRow& row : MenuModel::items()) {
        if (!row.property)
            continue;
        QAction* action = item(QString::fromLatin1(row.array), row.index);
        // A row with a submenu is translated through its QMenu, whose title is also the text of
        // its action.
        if (QMenu* menu = submenu(QString::fromLatin1(row.array), row.index))
            menu->setTitle(MenuModel::caption(row, idioma));
        else if (action)
            action->setText(MenuModel::caption(row, idioma));
    }
    for (const ToolbarButtonRow& row : MenuModel::toolbar()) {
        if (!row.caption)
            continue;
        QAction* action = button(QString::fromLatin1(row.key));
        // No null test is needed: the constructor made an action with this key for each captioned
        // row.
        action->setText(MenuModel::principalText(idioma, row.captionProperty));
        action->setToolTip(MenuModel::principalText(idioma, row.toolTipProperty));
    }
}
