#pragma once
// Registers the data mixer, calculated fields and statistics windows (and
// the calculator and mixer components they hold), so that the main window
// creates them by class name. Safe to call repeatedly.
void registerMixWinClasses();
