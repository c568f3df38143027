/*
 * Holds the fixed texts, table name and column widths of each data-entry test in one static array
 * and hands out a reference to the entry of the requested test.
 */
#include "admintests/TestResultMembers.h"

namespace {

// Entries follow the order of the TestResultMember enumerators, which serve directly as the index:
// PruebasNumericas has value 2 and so gets the ALUM_PNUMER entry. A new enumerator needs its entry
// at the same position.
const TestResultKind kinds[] = {
    {"ALUM_BD", "LisBaseDatos", "grBaseDatos", "Seguimiento de Base de datos",
     "Pruebas administrativas de base de datos realizadas", {2900, 1100, 1100, 1100, 1100, 1100, 1100},
     "* MEDIA BASE DE DATOS ", "rptBaseDatos", "GrafBaseDatos", "Seguimiento de entrada de base de datos",
     "SEGUIMIENTO PPM BRUTAS BASE DE DATOS", "SEGUIMIENTO PPM NETAS BASE DE DATOS"},
    {"ALUM_ALB", "LisAlbaranes", "grAlbaranes", "Seguimiento de Albaranes de Venta",
     "Pruebas administrativas de Albaranes de venta realizadas", {3000, 1000, 1100, 1100, 1100, 1100, 1100},
     "* MEDIA ALBARANES DE VENTA ", "rptAlbaranes", "GrafAlbVenta", "Seguimiento de entrada de albaranes de venta",
     "SEGUIMIENTO PPM BRUTAS ALBARANES DE VENTA", "SEGUIMIENTO PPM NETAS ALBARANES DE VENTA"},
    {"ALUM_PNUMER", "LisPruebasNumericas", "grPruebasNumer", "Seguimiento de Pruebas numéricas",
     "Pruebas administrativas de ejercicios numéricos realizadas", {2900, 1100, 1100, 1100, 1100, 1100, 1100},
     "* MEDIA PRUEBAS NUMÉRICAS ", "rptPruebasNum", "GrafPruebasNumericas", "Seguimiento de pruebas numéricas",
     "SEGUIMIENTO PPM BRUTAS PRUEBAS NUMÉRICAS", "SEGUIMIENTO PPM NETAS PRUEBAS NUMÉRICAS"},
};

} // namespace

const TestResultKind& testResultKind(TestResultMember member)
{
    return kinds[static_cast<int>(member)];
}
