/*
 * Opens the listing or the chart of a test as a modal screen on request, through an opener that
 * can be replaced at run time.
 */
#include "admintests/TestResultOpener.h"

#include "admintests/TestResultChart.h"
#include "admintests/TestResultListing.h"

namespace {

class FolderOpener final : public TestResultOpener
{
public:
    void open(const TestResultRequest& request) override
    {
        if (request.screen == TestResultScreen::Chart) {
            // The screen lives on the stack: Activar returns only when it is closed, so the twin
            // flag must be set before that call.
            TestResultChart chart(request.member, request.parent);
            chart.setOpenedFromListing(request.fromTwin);
            chart.Activar();
        } else {
            TestResultListing listing(request.member, request.parent);
            listing.setOpenedFromChart(request.fromTwin);
            listing.Activar();
        }
    }
};

FolderOpener folderOpener;
TestResultOpener* installed = nullptr;

} // namespace

TestResultOpener::~TestResultOpener() = default;

TestResultOpener& TestResultOpener::current()
{
    return installed ? *installed : folderOpener;
}

void TestResultOpener::install(TestResultOpener* opener)
{
    installed = opener;
}
