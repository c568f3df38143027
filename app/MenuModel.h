#pragma once

#include <QList>
#include <QString>

class CIdioma;

// The main window's menu tree and toolbar as data: every menu item of every control array with
// its index, the item it hangs under, its built-in Spanish caption and where its caption comes
// from in other languages. The builder (app/MainMenu.h) turns these rows into widgets; the
// visibility rules and the actions address items by the same (array, index) pairs.

// Which text object of the localisation object gives an item's caption in Catalan or English.
enum class MenuText {
    None,            // keeps its Spanish caption in every language
    BarraMenu,       // the menu bar's own text object (top-level menus)
    Archivo,         // BarraMenu()->Menu_Archivo()
    Aprendizaje,
    Velocidad,
    Administrativas, // BarraMenu()->Menu_Velocidad()->Menu_Administrativas()
    Listados,
    Graficos,
    Mensajeria,
    Herram,
    Ayuda,
    Principal        // frmPrincipal(): toolbar and list captions
};

// One item: (array, index) names it; (parentArray, parentIndex) names the item whose submenu
// holds it, an empty parentArray the menu bar. Index -1: a single control without index.
struct MenuItemRow
{
    const char* array;
    int index;
    const char* parentArray;
    int parentIndex;
    const char* caption;  // "-" is a separator
    MenuText text;
    const char* property; // nullptr: no text property
    const char* shortcut; // nullptr: none
};

// One toolbar button, in toolbar order. Separators have a key and no caption.
struct ToolbarButtonRow
{
    const char* key;
    const char* caption;     // nullptr: a separator
    const char* toolTip;
    const char* captionProperty;
    const char* toolTipProperty;
    const char* icon;        // freedesktop icon name
};

namespace MenuModel {

// The rows in menu order (menu bar order, each menu's items in index order, a submenu's items
// right after the item that holds them).
const QList<MenuItemRow>& items();
const QList<ToolbarButtonRow>& toolbar();

// The row of (array, index), or nullptr.
const MenuItemRow* find(const QString& array, int index);

// The objectName of an item: "mnuHerram_40", or the bare array name for a single control.
QString objectName(const QString& array, int index);

// The caption of a row in the given language: the Spanish caption for 0 or for a row without
// a text property, else the text object's property as it comes (an empty text included).
QString caption(const MenuItemRow& row, const CIdioma& idioma);
// A text of frmPrincipal by property name, as it comes.
QString principalText(const CIdioma& idioma, const char* property);

} // namespace MenuModel
