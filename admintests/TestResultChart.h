#pragma once

#include "admintests/TestResultMembers.h"

#include <QDialog>

class ChartWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The speed charts of one data-entry test (GrafBaseDatos, GrafAlbVenta, GrafPruebasNumericas):
// gross keystrokes per minute by stored date above, net below, for the current user.
class TestResultChart : public QDialog
{
    Q_OBJECT

public:
    explicit TestResultChart(TestResultMember member, QWidget* parent = nullptr);

    // Fills the charts and shows the screen modally; without results only says so.
    void Activar();
    // Activar without the showing: false (after the message) when the user has no results.
    bool Iniciar();

    // Opened by its own listing: the data button then closes this screen and the listing below
    // is in front again.
    void setOpenedFromListing(bool fromListing) { m_openedFromListing = fromListing; }

    void chComparar_Click();
    void cmdDatos_Click();
    void cmdImprimir_Click();
    void cmdSalir_Click();

    TestResultMember member() const { return m_member; }

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbAlumno = nullptr;
    QPushButton* cmdDatos = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;
    QGroupBox* Frame2 = nullptr;
    ChartWidget* GrafPPMBrutas = nullptr;
    ChartWidget* GrafPPMNetas = nullptr;
    QCheckBox* chComparar = nullptr;

private:
    TestResultMember m_member;
    const TestResultKind& m_kind;
    bool m_openedFromListing = false;
};
