/*
 * Holds the single program-wide pointer to the installed output, null until set.
 */
#include "reports/WordOutput.h"

namespace {
WordOutput* installedOutput = nullptr;
}

WordOutput* WordOutput::current()
{
    return installedOutput;
}

void WordOutput::install(WordOutput* output)
{
    installedOutput = output;
}
