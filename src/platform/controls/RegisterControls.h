#pragma once
// Makes the stand-in controls known to component streams by class name.
// Safe to call more than once.
void registerControlClasses();
