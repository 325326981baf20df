#pragma once
// The alias manager's knowledge of alias parameters: the names its users
// see for the engine's drivers, the parameters each of our drivers reads,
// and the fixed value cycles that a double click walks through.

#include <QString>
#include <optional>

// The engine's folder driver as users know it.
inline const QString kStandardDriver = QStringLiteral("STANDARD");
inline const QString kStandardDriverShown = QStringLiteral("Paradox / dBase");

// "STANDARD" becomes "Paradox / dBase"; other names stay.
QString ShownDriverName(const QString& engineDriver);
// The reverse, for every call to the engine.
QString EngineDriverName(const QString& shownDriver);

// Whether `engineDriver` reads the parameter `name` when it connects
// (letter case ignored, as the engine reads them). Parameters it does not
// read are kept in the alias but change nothing.
bool DriverUsesParam(const QString& engineDriver, const QString& name);

// Whether a parameter holds a password (kept in memory only, never saved).
bool IsPasswordParam(const QString& name);

// The next value of a parameter with a fixed set of values, by its exact
// name: names beginning with "ENABLE" (FALSE/TRUE), "OPEN MODE",
// "SQLPASSTHRU MODE", "SQLQRYMODE". Nothing for other names.
std::optional<QString> NextParamValue(const QString& name, const QString& value);
