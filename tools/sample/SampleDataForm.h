#pragma once
// The sample's data form: the customers, one at a time, with a label and
// an editor for each of their fields, as a user would lay them out.

#include <QString>

class TFormNorvexMain;

inline const QString kSampleDataForm = QStringLiteral("Customers");

// Adds the data form object to the main window's open project.
void AddSampleDataForm(TFormNorvexMain& main);
