#pragma once

#include "admintests/TestResultMembers.h"
#include "reports/ListingScreen.h"

class QGroupBox;
class QPushButton;
class QTableWidget;

// The result listing of one data-entry test (LisBaseDatos, LisAlbaranes, LisPruebasNumericas):
// the current user's results by stored date with a bold average row, printed through the output
// dialog, and the button to the chart of the same test.
class TestResultListing : public ListingScreen
{
    Q_OBJECT

public:
    explicit TestResultListing(TestResultMember member, QWidget* parent = nullptr);

    // Fills the grid, then shows the screen modally.
    void Activar();
    // Activar without the showing.
    void Iniciar();
    // The captions stay Spanish in every language.
    void Traduccio() {}

    // Opened by its own chart: the chart button then closes this screen and the chart below is
    // in front again.
    void setOpenedFromChart(bool fromChart) { m_openedFromChart = fromChart; }

    void cmdGrafica_Click();

    ListingDocument wordDocument() const override;

    TestResultMember member() const { return m_member; }
    bool hasAverageRow() const { return m_hasAverage; }

    QGroupBox* Frame2 = nullptr;
    QTableWidget* grid = nullptr;        // objectName as the test's own grid
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdGrafica = nullptr;
    QPushButton* cmdSalir = nullptr;

protected:
    void fillReport(Report& report) override;

private:
    TestResultMember m_member;
    const TestResultKind& m_kind;
    bool m_openedFromChart = false;
    bool m_hasAverage = false;
};
