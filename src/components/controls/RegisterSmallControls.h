#pragma once
// Makes the program's small controls known to component streams by class
// name. Safe to call more than once.
void registerSmallControlClasses();
