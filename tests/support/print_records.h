// The records printing is given, all of a test's own: a file, the settings, the screen font, the
// page metrics and a composition that reads those settings and metrics.
#pragma once

#include "model/loadedfile.h"
#include "model/options.h"
#include "print/compose.h"
#include "print/metrics.h"
#include "print/screenfont.h"

struct TestPrintRecords {
    TestPrintRecords() {
        comp.pSettings = &settings;
        comp.pMetrics = &metrics;
    }
    TestPrintRecords(const TestPrintRecords &) = delete;
    TestPrintRecords &operator=(const TestPrintRecords &) = delete;

    LoadedFile file;
    Settings settings;
    ScreenFont font;
    PageMetrics metrics;
    Composition comp;
    PrintRecords records = {&file, &settings, &font, &metrics, &comp, nullptr};
};
