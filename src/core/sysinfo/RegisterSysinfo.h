#pragma once
// Makes the system information component and the link label known to
// component streams by class name. Safe to call more than once.
void registerSysinfoClasses();
