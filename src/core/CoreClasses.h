#pragma once
// Registers the components of the application core that component streams
// may create by class name. Safe to call repeatedly.
void registerCoreClasses();
