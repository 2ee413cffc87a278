#pragma once
// Printed reports in the program: the event list, the customer card and the programming sheet,
// made as report/make_report.h makes them and shown in the preview.

#include <QString>

#include "report/make_report.h"

class QWidget;

namespace delvo {

class DataModule;
class TFMain;

// Makes the report and shows it in the preview (modal). False when it could not be made: the
// person has been told why.
bool ShowReport(QWidget *parent, DataModule &data, const ReportRequest &request);

// The request of the main window's run: the current customer, the logged-in user, the panel
// identified in this run (before any, the model of the customer's latest transfer).
ReportRequest ReportRequestFor(TFMain &main, ReportKind kind);

// "Εκτύπωση" of the events page: with no events read, says so ("Δεν υπάρχουν συμβάντα προς
// εκτύπωση.") and shows nothing; otherwise the preview of the event list.
bool ShowEventReport(TFMain &main);
// "Εκτύπωση..." of the customers page: the preview of the current customer's card.
bool ShowCustomerReport(TFMain &main);
// "Φύλλο προγραμματισμού..." (the customers page, the File menu): the preview of the current
// customer's whole programming.
bool ShowProgrammingReport(TFMain &main);

}  // namespace delvo
