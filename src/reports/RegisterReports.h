#pragma once
// Makes the report components that stored definitions may name known to
// component streams (the record painter inside custom report settings).
void RegisterReportsClasses();
