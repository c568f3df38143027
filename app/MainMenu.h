#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class CIdioma;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// Builds the main window's menu bar and toolbar from the rows of app/MenuModel.h and keeps
// them addressable as the control arrays the rest of the window uses: item(array, index) is
// the QAction of `mnuHerram(40)` (objectName "mnuHerram_40"); a top-level menu or an item that
// holds a submenu is its QMenu's menuAction().
//
// A click on an item is reported as triggered(array, index); a toolbar button as
// buttonClicked(key). Separators and items that hold a submenu report nothing.
class MainMenu : public QObject
{
    Q_OBJECT

public:
    // Fills `bar` and `toolbar` (both owned by the window) with the Spanish design captions.
    MainMenu(QMenuBar* bar, QToolBar* toolbar, QObject* parent = nullptr);

    QAction* item(const QString& array, int index) const;
    // The submenu of a top-level menu or of a submenu item, nullptr for a plain item.
    QMenu* submenu(const QString& array, int index) const;
    // All items of one array by index.
    QMap<int, QAction*> array(const QString& array) const;

    // Toolbar buttons, first to last, separators included; and one by key.
    QList<QAction*> buttons() const { return buttons_; }
    QAction* button(const QString& key) const;

    // Applies the captions of the current language to the menus and toolbar (nothing in
    // Spanish): items with a text property, top-level menus, button captions and tool tips.
    void Traduccio(const CIdioma& idioma);

signals:
    void triggered(const QString& array, int index);
    void buttonClicked(const QString& key);

private:
    QHash<QString, QMap<int, QAction*>> arrays_;
    QHash<QString, QMenu*> menus_;
    QList<QAction*> buttons_;
};
