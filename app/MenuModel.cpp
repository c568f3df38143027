/*
 * Keeps the menu tree and the toolbar as two constant tables and answers questions about them by
 * (array, index). A row stores a Spanish caption plus a MenuText and a property name; caption()
 * turns that pair into text through textObject(), which picks the language object, and byName(),
 * which reads the property from it. The tables hold no widgets and nothing about the current user,
 * so showing, enabling and running items is done elsewhere with the same keys. They are filled
 * during static initialisation, so a static initialiser in another file must not rely on them.
 */
#include "app/MenuModel.h"

#include "localisation/CIdioma.h"

namespace {

using T = MenuText;

// clang-format off
const QList<MenuItemRow> Items = {
    // File
    {"mnuOpcion", 10, "", 0, "&Archivo", T::BarraMenu, "MenuArchivo", nullptr},
    {"mnuArchivos", 5, "mnuOpcion", 10, "Clases ...", T::Archivo, "Clases", nullptr},
    {"mnuArchivos", 10, "mnuOpcion", 10, "Alumnos ...", T::Archivo, "FichaDelAlumno", nullptr},
    {"mnuArchivos", 14, "mnuOpcion", 10, "-", T::None, nullptr, nullptr},
    {"mnuArchivos", 15, "mnuOpcion", 10, "Cursos ...", T::Archivo, "Cursos", nullptr},
    {"mnuArchivos", 20, "mnuOpcion", 10, "Lecciones ...", T::Archivo, "Lecciones", nullptr},
    {"mnuArchivos", 25, "mnuOpcion", 10, "Ejercicios ...", T::Archivo, "Ejercicios", nullptr},
    {"mnuArchivos", 60, "mnuOpcion", 10, "-", T::None, nullptr, nullptr},
    {"mnuArchivos", 65, "mnuOpcion", 10, "Importar datos del alumno ...", T::Archivo, "ImportarDatosAlumno", nullptr},
    {"mnuArchivos", 70, "mnuOpcion", 10, "Exportar datos del alumno ...", T::Archivo, "ExportarDatosAlumno", nullptr},
    {"mnuArchivos", 90, "mnuOpcion", 10, "-", T::None, nullptr, nullptr},
    {"mnuArchivos", 100, "mnuOpcion", 10, "Salir", T::Archivo, "Salir", "Ctrl+X"},
    // Learning
    {"mnuOpcion", 30, "", 0, "Curso de A&prendizaje", T::BarraMenu, "MenuCursoDeAprendizaje", nullptr},
    {"mnuAprendizaje", 15, "mnuOpcion", 30, "Iniciación al ordenador ...", T::Aprendizaje, "InciacionAlOrdenador", nullptr},
    {"mnuAprendizaje", 16, "mnuOpcion", 30, "-", T::None, nullptr, nullptr},
    {"mnuAprendizaje", 20, "mnuOpcion", 30, "Curso de aprendizaje ...", T::Aprendizaje, "CursoAprendizaje", nullptr},
    {"mnuAprendizaje", 30, "mnuOpcion", 30, "Ejercicios alfanuméricos ...", T::Aprendizaje, "EjerciciosAlfanumericos", nullptr},
    {"mnuAprendizaje", 40, "mnuOpcion", 30, "Lecciones de refuerzo ...", T::Aprendizaje, "LeccionesRefuerzo", nullptr},
    // Speed, with the administrative tests
    {"mnuOpcion", 40, "", 0, "Curso de &Velocidad", T::BarraMenu, "MenuCursoDeVelocidad", nullptr},
    {"mnuVelocidad", 10, "mnuOpcion", 40, "Curso de velocidad y perfección ...", T::Velocidad, "CursoVelocidadYPerfeccion", nullptr},
    {"mnuVelocidad", 20, "mnuOpcion", 40, "Editor de textos ...", T::Velocidad, "EditorDeTextos", nullptr},
    {"mnuVelocidad", 30, "mnuOpcion", 40, "Pruebas de control ...", T::Velocidad, "PruebasDeControl", nullptr},
    {"mnuVelocidad", 40, "mnuOpcion", 40, "Pruebas administrativas ...", T::Velocidad, "PruebasAdministrativas", nullptr},
    {"mnuPruebasAd", 10, "mnuVelocidad", 40, "Base de datos ...", T::Administrativas, "BaseDeDatos", nullptr},
    {"mnuPruebasAd", 20, "mnuVelocidad", 40, "Albaranes de venta ...", T::Administrativas, "AlbaranesDeVenta", nullptr},
    {"mnuPruebasAd", 30, "mnuVelocidad", 40, "Pruebas numéricas ...", T::Administrativas, "PruebasNumericas", nullptr},
    {"mnuVelocidad", 50, "mnuOpcion", 40, "Lecciones de refuerzo ...", T::Velocidad, "LeccionesDeRefuerzo", nullptr},
    {"mnuVelocidad", 55, "mnuOpcion", 40, "-", T::None, nullptr, nullptr},
    {"mnuVelocidad", 60, "mnuOpcion", 40, "Dictados mecanográficos ...", T::Velocidad, "DictadosMecanograficos", nullptr},
    {"mnuVelocidad", 70, "mnuOpcion", 40, "-", T::None, nullptr, nullptr},
    {"mnuVelocidad", 80, "mnuOpcion", 40, "Optimización de resultados ...", T::None, nullptr, nullptr},
    // Listings, with the administrative follow-up
    {"mnuOpcion", 50, "", 0, "&Listados", T::BarraMenu, "MenuListados", nullptr},
    {"mnuSegui", 5, "mnuOpcion", 50, "Seguimiento de ejercicios ...", T::Listados, "SeguimientoDeEjercicios", nullptr},
    {"mnuSegui", 10, "mnuOpcion", 50, "Seguimiento de lecciones ...", T::Listados, "SeguimientoDeLecciones", nullptr},
    {"mnuSegui", 15, "mnuOpcion", 50, "Seguimiento de cursos ...", T::Listados, "SeguimientoDeCursos", nullptr},
    {"mnuSegui", 17, "mnuOpcion", 50, "Seguimiento administrativo", T::Listados, "SeguimientoAdministrativo", nullptr},
    {"mnuSeguiAd", 10, "mnuSegui", 17, "Base de datos ...", T::Listados, "BaseDeDatos", nullptr},
    {"mnuSeguiAd", 20, "mnuSegui", 17, "Albaranes de venta ...", T::Listados, "AlbaranesVenta", nullptr},
    {"mnuSeguiAd", 30, "mnuSegui", 17, "Pruebas numéricas ...", T::Listados, "PruebasNumericas", nullptr},
    {"mnuSegui", 20, "mnuOpcion", 50, "-", T::None, nullptr, nullptr},
    {"mnuSegui", 40, "mnuOpcion", 50, "Valoración lección ...", T::Listados, "ValoracionLeccion", nullptr},
    {"mnuSegui", 50, "mnuOpcion", 50, "-", T::None, nullptr, nullptr},
    {"mnuSegui", 60, "mnuOpcion", 50, "Errores por lección ...", T::Listados, "ErroresPorLeccion", nullptr},
    {"mnuSegui", 70, "mnuOpcion", 50, "Errores por letras ...", T::Listados, "ErroresPorLetras", nullptr},
    {"mnuSegui", 80, "mnuOpcion", 50, "Errores por filas ...", T::Listados, "ErroresPorFilas", nullptr},
    {"mnuSegui", 90, "mnuOpcion", 50, "-", T::None, nullptr, nullptr},
    {"mnuSegui", 100, "mnuOpcion", 50, "Listado de alumnos ...", T::Listados, "ListadoAlumnos", nullptr},
    {"mnuSegui", 107, "mnuOpcion", 50, "Ranking por PPM ...", T::Listados, "RankingPPM", nullptr},
    {"mnuSegui", 110, "mnuOpcion", 50, "-", T::None, nullptr, nullptr},
    {"mnuSegui", 120, "mnuOpcion", 50, "Clases ...", T::Listados, "Clases", nullptr},
    {"mnuSegui", 130, "mnuOpcion", 50, "Cursos ...", T::Listados, "Cursos", nullptr},
    {"mnuSegui", 140, "mnuOpcion", 50, "Lecciones ...", T::Listados, "Lecciones", nullptr},
    {"mnuSegui", 150, "mnuOpcion", 50, "Ejercicios ...", T::Listados, "Ejercicios", nullptr},
    // Charts, with the administrative follow-up
    {"mnuOpcion", 60, "", 0, "&Gráficos", T::BarraMenu, "MenuGraficos", nullptr},
    {"mnuGrafico", 5, "mnuOpcion", 60, "Seguimiento de ejercicios ...", T::Graficos, "SeguimientoDeEjercicios", nullptr},
    {"mnuGrafico", 10, "mnuOpcion", 60, "Seguimiento de lecciones ...", T::Graficos, "SeguimientoDeLecciones", nullptr},
    {"mnuGrafico", 15, "mnuOpcion", 60, "Seguimiento de cursos ...", T::Graficos, "SeguimientoDeCursos", nullptr},
    {"mnuGrafico", 17, "mnuOpcion", 60, "Seguimiento administrativo", T::Graficos, "SeguimientoAdministrativo", nullptr},
    {"mnuGrafSeguiAdmin", 10, "mnuGrafico", 17, "Base de datos ...", T::Graficos, "BaseDeDades", nullptr},
    {"mnuGrafSeguiAdmin", 20, "mnuGrafico", 17, "Albaranes de ventas ...", T::Graficos, "AlbaranVenta", nullptr},
    {"mnuGrafSeguiAdmin", 30, "mnuGrafico", 17, "Pruebas numéricas ...", T::Graficos, "PruebasNumericas", nullptr},
    {"mnuGrafico", 18, "mnuOpcion", 60, "-", T::None, nullptr, nullptr},
    {"mnuGrafico", 20, "mnuOpcion", 60, "Errores por lección ...", T::Graficos, "ErroresPorLeccion", nullptr},
    {"mnuGrafico", 25, "mnuOpcion", 60, "Errores por letras ...", T::Graficos, "ErroresPorLetras", nullptr},
    {"mnuGrafico", 28, "mnuOpcion", 60, "Errores por filas ...", T::Graficos, "ErroresPorFilas", nullptr},
    // Messaging
    {"mnuOpcion7", -1, "", 0, "&Mensajería", T::BarraMenu, "MenuMensajeria", nullptr},
    {"mnuMensajes", 10, "mnuOpcion7", -1, "Enviar mensajes ...", T::Mensajeria, "EnviarMensajes", nullptr},
    {"mnuMensajes", 20, "mnuOpcion7", -1, "Obtener mensajes ...", T::Mensajeria, "ObtenerMensajes", nullptr},
    // Tools
    {"mnuOpcion8", -1, "", 0, "&Herramientas", T::BarraMenu, "MenuHerramientas", nullptr},
    {"mnuHerram", 10, "mnuOpcion8", -1, "&Opciones ...", T::Herram, "Opciones", nullptr},
    {"mnuHerram", 12, "mnuOpcion8", -1, "-", T::None, nullptr, nullptr},
    {"mnuHerram", 15, "mnuOpcion8", -1, "&Nuevo curso ...", T::Herram, "NuevoCurso", nullptr},
    {"mnuHerram", 17, "mnuOpcion8", -1, "O&ptimización de resultados del alumno ...", T::Herram, "Optimizacion", nullptr},
    {"mnuHerram", 18, "mnuOpcion8", -1, "Borrado de pruebas administrativas ...", T::Herram, "BorradoPruebasAdmin", nullptr},
    {"mnuHerram", 19, "mnuOpcion8", -1, "-", T::None, nullptr, nullptr},
    {"mnuHerram", 35, "mnuOpcion8", -1, "Realizar copia de seguridad ...", T::Herram, "RealizarCopia", nullptr},
    {"mnuHerram", 37, "mnuOpcion8", -1, "Recuperar copia de seguridad ...", T::Herram, "RestaurarCopia", nullptr},
    {"mnuHerram", 38, "mnuOpcion8", -1, "Importación datos de Pulsoria Pro 5.0 ...", T::Herram, "ImportarDatos", nullptr},
    {"mnuHerram", 39, "mnuOpcion8", -1, "-", T::None, nullptr, nullptr},
    {"mnuHerram", 40, "mnuOpcion8", -1, "Cambiar de alumno ...", T::Herram, "CambiarDeAlumno", nullptr},
    // Help
    {"mnuOpcion6", -1, "", 0, "Ay&uda", T::BarraMenu, "MenuAyuda", nullptr},
    {"mnuAyuda", 6, "mnuOpcion6", -1, "Actualizar Pulsoria Pro ...", T::Ayuda, "ActualizarPulsoria", nullptr},
    {"mnuAyuda", 7, "mnuOpcion6", -1, "-", T::None, nullptr, nullptr},
    {"mnuAyuda", 20, "mnuOpcion6", -1, "Libro en pantalla ...", T::Ayuda, "LibroEnPantalla", nullptr},
    {"mnuAyuda", 30, "mnuOpcion6", -1, "Tutorial gráfico ...", T::Ayuda, "TutorialGrafico", nullptr},
    {"mnuAyuda", 50, "mnuOpcion6", -1, "Pulsoria Pro en el Web ...", T::Ayuda, "PulsoriaWeb", nullptr},
    {"mnuAyuda", 60, "mnuOpcion6", -1, "-", T::None, nullptr, nullptr},
    {"mnuAyuda", 70, "mnuOpcion6", -1, "Acerca de Pulsoria ...", T::Ayuda, "AcercaDePulsoria", nullptr},
    {"mnuAyuda", 90, "mnuOpcion6", -1, "-", T::None, nullptr, nullptr},
    {"mnuAyuda", 100, "mnuOpcion6", -1, "Conflictos del sistema ...", T::Ayuda, "ConflictosDelSistema", nullptr},
};

// The key is what the window hands to MenuVisibility::toolbarButtonEnabled and to the button's
// action, so renaming one means changing it there too; "Salir" is compared by name. A separator
// has a key of its own, Separ_1 to Separ_3, but nullptr in its other fields, so code that makes
// strings from them must test the caption first.
const QList<ToolbarButtonRow> Toolbar = {
    {"Aprendizaje", "Aprendizaje", "Curso de aprendizaje", "IconoAprendizaje", "ToolTipIconoAprendizaje", "input-keyboard"},
    {"Alfanumerico", "Alfanumérico", "Curso alfanumérico", "IconoAlfanumerico", "ToolTipIconoAlfanumerico", "format-text-bold"},
    {"Separ_1", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Velocidad", "Velocidad", "Curso de Velocidad", "IconoVelocidad", "ToolTipIconoVelocidad", "media-seek-forward"},
    {"Dictados", "Dictados", "Dictados mecanográficos", "IconoDictados", "ToolTipIconoDictados", "audio-volume-high"},
    {"Editor", "Editor de textos", "Editor de textos", "IconoEditorTextos", "ToolTipIconoEditorTextos", "accessories-text-editor"},
    {"Control", "P. Control", "Pruebas de control", "IconoPruebasControl", "ToolTipIconoPruebasControl", "task-due"},
    {"Separ_2", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Valoracion", "Valoración", "Valoración de las lecciones", "IconoValoracion", "ToolTipIconoValoracion", "emblem-important"},
    {"Graficas", "Gráficas", "Gráficas del alumno", "IconoGraficas", "ToolTipIconoGraficas", "x-office-spreadsheet"},
    {"Separ_3", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"Ayuda", "Ayuda", "Ayuda de Pulsoria Pro", "IconoAyuda", "ToolTipIconoAyuda", "help-contents"},
    {"Salir", "Salir", "Salir del Pulsoria Pro", "IconoSalir", "ToolTipIconoSalir", "application-exit"},
};
// clang-format on

const TextObject* textObject(const CIdioma& idioma, MenuText text)
{
    // The bar is the root of the menu texts and may be null. The branches that go below it test it
    // first, so a missing bar gives nullptr, and caption() then falls back to the Spanish text.
    const CMenus* bar = idioma.BarraMenu();
    switch (text) {
    // The separators end here, and so does (mnuVelocidad, 80), which has a real caption but no
    // property and therefore reads the same in every language.
    case MenuText::None: return nullptr;
    case MenuText::BarraMenu: return bar;
    case MenuText::Archivo: return bar ? bar->Menu_Archivo() : nullptr;
    case MenuText::Aprendizaje: return bar ? bar->Menu_Aprendizaje() : nullptr;
    case MenuText::Velocidad: return bar ? bar->Menu_Velocidad() : nullptr;
    case MenuText::Administrativas:
        // This object lies two levels below the bar, so the speed menu's object needs its own null
        // test before the last step.
        return bar && bar->Menu_Velocidad() ? bar->Menu_Velocidad()->Menu_Administrativas() : nullptr;
    case MenuText::Listados: return bar ? bar->Menu_Listados() : nullptr;
    case MenuText::Graficos: return bar ? bar->Menu_Graficos() : nullptr;
    case MenuText::Mensajeria: return bar ? bar->Menu_Mensajeria() : nullptr;
    case MenuText::Herram: return bar ? bar->Menu_Herram() : nullptr;
    case MenuText::Ayuda: return bar ? bar->Menu_Ayuda() : nullptr;
    // These texts hang directly on the localisation object and not on the menu bar, so they are
    // found even when the bar is null.
    case MenuText::Principal: return idioma.frmPrincipal();
    }
    // The switch has no default label, which lets a compiler warn when a new MenuText gets no
    // case. This return serves a value outside the enumeration.
    return nullptr;
}

} // namespace

namespace MenuModel {

// Hands out the table itself and not a copy. The row of a parent stands before the rows that hang
// under it, for example (mnuVelocidad, 40) before (mnuPruebasAd, 10), so a reader can create the
// tree in one pass. Keep that order when adding rows.
const QList<MenuItemRow>& items()
{
    return Items;
}

// Also a reference to the constant table, separators included, so a caller that wants real buttons
// has to skip the rows with a null caption.
const QList<ToolbarButtonRow>& toolbar()
{
    return Toolbar;
}

// Scans the table from the top, which is enough for its size. The pair must stay unique: with a
// duplicate the first row would win and the second could not be reached. The pointer goes into the
// constant table, so the caller must not delete it and may keep it while the program runs.
const MenuItemRow* find(const QString& array, int index)
{
    // The loop variable has to be a reference, because its address is returned; a copy would be
    // gone after the loop. The index is compared first, so the text comparison runs just for rows
    // whose number already matches.
    for (const MenuItemRow& row : Items)
        if (row.index == index && array == QLatin1String(row.array))
            return &row;
    // A pair that names no row is an ordinary answer here, so callers test for nullptr before they
    // read a field.
    return nullptr;
}

// Gives one text per item, which also serves as a key in sets: the window collects these names to
// remember which items the user's rights decide.
QString objectName(const QString& array, int index)
{
    // The underscore keeps a single control apart from an array element: ("mnuOpcion6", -1) gives
    // "mnuOpcion6", while ("mnuOpcion", 60) gives "mnuOpcion_60". Index 0 counts as a real index
    // and would give "_0".
    return index < 0 ? array : array + QLatin1Char('_') + QString::number(index);
}

// The property is read on the row's own text object, so equal property names do not clash:
// "Clases" is looked up on the file menu's object for (mnuArchivos, 5) and on the listings' object
// for (mnuSegui, 120).
QString caption(const MenuItemRow& row, const CIdioma& idioma)
{
    // Looked up before the language is tested; that is harmless for Spanish, since a null result
    // is handled by the next condition.
    const TextObject* object = textObject(idioma, row.text);
    // Any one of three things selects the built-in caption: language 0, a row without a property,
    // or a text object that is not there. The literal is read as UTF-8 because the captions hold
    // accented letters.
    if (idioma.Idioma() == 0 || !row.property || !object)
        return QString::fromUtf8(row.caption);
    // Property names are plain ASCII, so Latin-1 reads them unchanged. For (mnuPruebasAd, 10) in
    // language 1 this asks the administrative tests' object for "BaseDeDatos".
    return object->byName(QString::fromLatin1(row.property));
}

// Differs from caption() in that it tests no language and has no Spanish text to fall back on. A
// caller that wants to keep a built-in Spanish heading must therefore not call it for language 0.
QString principalText(const CIdioma& idioma, const char* property)
{
    // Passing the fixed value Principal reuses the selection above, so the null handling stays in
    // one place.
    const TextObject* object = textObject(idioma, MenuText::Principal);
    // Without the object the result is an empty string, which a caller cannot tell from a property
    // whose text is empty.
    return object ? object->byName(QString::fromLatin1(property)) : QString();
}

} // namespace MenuModel
