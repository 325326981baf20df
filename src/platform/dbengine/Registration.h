#pragma once
// Registers the data-access classes that component streams may create by
// name (TDatabase, TQuery, TTable, TDataSource and the field classes).
void registerDbEngineClasses();
