#pragma once
// Registers every class that a stored definition of Quarvel may name (the
// program and the tools that write its files alike).
void RegisterQuarvelStreamClasses();
